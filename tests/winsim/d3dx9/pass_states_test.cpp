// The render states a pass sets: applied by BeginPass (values written as numbers, as words of the
// state's table, or read from a parameter), again by CommitChanges, and put back by End unless
// Begin was told not to save state; through the state manager when the effect has one.
#include <winsim/d3dx9.h>

#include <cstring>
#include <vector>

#include "winsim/d3dx9/effect_source_fixture.h"

namespace {

// The states in pass P use different value forms: a parenthesised parameter (Blend, Size),
// state-table words in upper and lower case, a static constant (Ref), a hex literal, an OR of
// flags, a float literal and an indexed texture-stage state.
const char kStates[] =
    "bool Blend = true;\n"
    "float Size = 4;\n"
    "static const int Ref = 128;\n"
    "technique T {\n"
    "  pass P {\n"
    "    AlphaBlendEnable = (Blend);\n"
    "    SrcBlend = SRCALPHA; DestBlend = invsrcalpha;\n"
    "    CullMode = CCW; ZFunc = LESSEQUAL; ZWriteEnable = false;\n"
    "    AlphaRef = Ref; StencilRef = 0x10;\n"
    "    ColorWriteEnable = RED | GREEN | ALPHA;\n"
    "    PointSize = (Size); FogStart = 0.5;\n"
    "    ColorOp[0] = MODULATE;\n"
    "  }\n"
    "}\n";

class PassStates : public EffectSourceTest {
 protected:
  // Returns 0xDEADBEEF if GetRenderState fails to write; EXPECT is used instead of ASSERT because
  // gtest's ASSERT macros only work in functions returning void.
  DWORD State(D3DRENDERSTATETYPE state) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(device->GetRenderState(state, &value), D3D_OK);
    return value;
  }
  // Float render states are held as the float's bit pattern in a DWORD, and memcpy copies those
  // bits without aliasing the float.
  static DWORD Bits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
  }
};

// The states before Begin are recorded so the test can show that End restores them.
TEST_F(PassStates, BeginPassSetsThemAndEndPutsThemBack) {
  ID3DXEffect* effect = Compile(kStates);
  ASSERT_NE(effect, nullptr);
  const DWORD cullBefore = State(D3DRS_CULLMODE);
  const DWORD blendBefore = State(D3DRS_ALPHABLENDENABLE);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(State(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
  EXPECT_EQ(State(D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(State(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
  EXPECT_EQ(State(D3DRS_ZFUNC), DWORD(D3DCMP_LESSEQUAL));
  EXPECT_EQ(State(D3DRS_ZWRITEENABLE), 0u);
  // AlphaRef takes the static const Ref's value of 128, and StencilRef's 0x10 is 16.
  EXPECT_EQ(State(D3DRS_ALPHAREF), 128u);
  EXPECT_EQ(State(D3DRS_STENCILREF), 16u);
  // RED | GREEN | ALPHA is 1 | 2 | 8 = 0xB, with BLUE (4) left out.
  EXPECT_EQ(State(D3DRS_COLORWRITEENABLE), 0xBu);
  EXPECT_EQ(State(D3DRS_POINTSIZE), Bits(4.0f));
  EXPECT_EQ(State(D3DRS_FOGSTART), Bits(0.5f));

  // States that follow parameters change with CommitChanges.
  ASSERT_EQ(effect->SetBool("Blend", FALSE), D3D_OK);
  ASSERT_EQ(effect->SetFloat("Size", 2), D3D_OK);
  // SetBool alone does not touch the device: the render state keeps the old TRUE until
  // CommitChanges re-applies the states driven by parameters.
  EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
  ASSERT_EQ(effect->CommitChanges(), D3D_OK);
  EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(State(D3DRS_POINTSIZE), Bits(2.0f));

  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
  EXPECT_EQ(State(D3DRS_CULLMODE), cullBefore);
  EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), blendBefore);
}

// With D3DXFX_DONOTSAVESTATE, End restores nothing, so the pass's CCW culling outlives End.
TEST_F(PassStates, WithoutSavingStateTheyStay) {
  ID3DXEffect* effect = Compile(kStates);
  ASSERT_NE(effect, nullptr);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
  EXPECT_EQ(State(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
}

// A state manager that records the render states it is given.
class RecordingManager : public ID3DXEffectStateManager {
 public:
  // Each SetRenderState call in arrival order; all other state calls are accepted and dropped.
  std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> states;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // refs starts at 1 for the test's own stack object, and AddRef and Release only count, so
  // nothing is freed and the final value shows whether the effect balanced its references.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetLight(DWORD, const D3DLIGHT9*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    states.emplace_back(state, value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD, LPDIRECT3DBASETEXTURE9) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetNPatchMode(FLOAT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetVertexShader(LPDIRECT3DVERTEXSHADER9) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT, const FLOAT*, UINT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT, const INT*, UINT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT, const BOOL*, UINT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetPixelShader(LPDIRECT3DPIXELSHADER9) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT, const FLOAT*, UINT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT, const INT*, UINT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT, const BOOL*, UINT) override { return S_OK; }
  ULONG refs = 1;
};

// With a manager set, BeginPass sends CullMode to the manager instead of the device, and End's
// restore goes through it too: the manager receives NONE and then the value captured before Begin.
TEST_F(PassStates, GoThroughTheStateManager) {
  ID3DXEffect* effect = Compile("technique T { pass P { CullMode = NONE; } }");
  ASSERT_NE(effect, nullptr);
  RecordingManager manager;
  ASSERT_EQ(effect->SetStateManager(&manager), D3D_OK);
  const DWORD cull = State(D3DRS_CULLMODE);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  EXPECT_EQ(State(D3DRS_CULLMODE), cull) << "the device is left to the manager";
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
  const std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> expected = {{D3DRS_CULLMODE, DWORD(D3DCULL_NONE)},
                                                                      {D3DRS_CULLMODE, cull}};
  EXPECT_EQ(manager.states, expected);
  ASSERT_EQ(effect->SetStateManager(nullptr), D3D_OK);
  // The count is back to 1 after the manager is cleared, so every AddRef the effect made was
  // released.
  EXPECT_EQ(manager.refs, 1u);
}

TEST_F(PassStates, ValuesThatAreNotUnderstoodAreLeftOutWithAWarning) {
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  // Column 24 of this one-line source is where SrcBlend begins, and that is the position the
  // warning reports.
  const char source[] = "technique T { pass P { SrcBlend = SIDEWAYS; CullMode = CW; } }";
  // sizeof source - 1 leaves the terminating NUL out of the length.
  ASSERT_EQ(D3DXCreateEffect(device, source, sizeof source - 1, nullptr, nullptr, 0, nullptr, &effect, &errors), D3D_OK);
  Keep(effect);
  EXPECT_EQ(Text(errors), "memory(1,24): warning X3581: value of state 'SrcBlend' is not understood and is left out\n");
  const DWORD blend = State(D3DRS_SRCBLEND);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  // The SrcBlend value that is not understood is left out, so the device keeps its earlier blend,
  // while CullMode = CW in the same pass still applies.
  EXPECT_EQ(State(D3DRS_SRCBLEND), blend);
  EXPECT_EQ(State(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
}

}  // namespace
