// Following effect parameters in the device trace: writes of the named parameters, and their
// values after each draw inside a pass of their effect. Nothing is followed unless asked for.
#include <gtest/gtest.h>
#include <winsim/control.h>

#include <string>
#include <vector>

#include "winsim/d3dx9/effect_source_fixture.h"

namespace {

// Three parameters are declared in the order Placement, Tint, Other, with one technique T holding
// a single empty pass P. The first test expects traced values in this declaration order, and Other
// is the one parameter it leaves unnamed.
constexpr char kSource[] = R"(
float4x4 Placement;
float4 Tint;
float Other;
technique T { pass P { } }
)";

// Each test compiles its source with the inherited Compile and drives the inherited device. The
// trace settings outlive a single test, so TearDown resets them.
class TracedParameters : public EffectSourceTest {
 protected:
  void TearDown() override {
    // Clears the followed names, turns tracing off and drains what is left, all before the base
    // fixture's own teardown runs.
    winsim::SetTracedParameters({});
    winsim::SetTraceEnabled(false);
    winsim::TakeTrace();
    EffectSourceTest::TearDown();
  }

  // One triangle from user memory inside pass 0 of `effect`.
  void DrawInPass(ID3DXEffect* effect) {
    // Three XYZ positions. The stride of 12 passed below is three 4-byte floats, which matches
    // D3DFVF_XYZ.
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZ), D3D_OK);
    UINT passes = 0;
    // passes is filled in but not checked here; the trace shows it as passes=1 for kSource.
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 12), D3D_OK);
    ASSERT_EQ(effect->EndPass(), D3D_OK);
    ASSERT_EQ(effect->End(), D3D_OK);
  }

  // Writes Tint, Other and Placement in that order. When Tint and Placement are followed, the
  // trace shows their SetParameter lines in call order and has no line for Other.
  void SetValues(ID3DXEffect* effect) {
    const D3DXVECTOR4 tint(1, 0.5f, 0, 1);
    ASSERT_EQ(effect->SetVector("Tint", &tint), D3D_OK);
    ASSERT_EQ(effect->SetFloat("Other", 2), D3D_OK);
    D3DXMATRIX placement;
    // A translation by (1, 2, 3) puts those numbers in the fourth row, so the row-by-row trace
    // ends 1,2,3,1.
    D3DXMatrixTranslation(&placement, 1, 2, 3);
    ASSERT_EQ(effect->SetMatrix("Placement", &placement), D3D_OK);
  }
};

TEST_F(TracedParameters, WritesAndDrawnValuesOfTheNamedParameters) {
  ID3DXEffect* effect = Compile(kSource);
  ASSERT_NE(effect, nullptr);
  winsim::SetTracedParameters({"Placement", "Tint"});
  winsim::SetTraceEnabled(true);
  // Drops the lines recorded so far, so the expected trace starts with the first write.
  winsim::TakeTrace();
  SetValues(effect);
  DrawInPass(effect);
  // Values follow the declaration order; a matrix reads row by row whatever its storage.
  EXPECT_EQ(winsim::TakeTrace(),
            (std::vector<std::string>{"SetParameter effect#1 Tint", "SetParameter effect#1 Placement",
                                      "Begin effect#1 technique=T passes=1", "BeginPass effect#1 technique=T pass=P",
                                      "DrawPrimitiveUP TRIANGLELIST count=1 stride=12 effect#1 technique=T pass=P",
                                      "Parameter effect#1 Placement=1,0,0,0,0,1,0,0,0,0,1,0,1,2,3,1",
                                      "Parameter effect#1 Tint=1,0.5,0,1", "EndPass effect#1", "End effect#1"}));
}

// A texture parameter shows the texture it holds with its size, format, pool and levels, for
// each of the three kinds, and "null" while it holds none.
TEST_F(TracedParameters, TexturesShowTheirSizeAndFormat) {
  // Empty is never given a texture, so its value is traced as null.
  ID3DXEffect* effect = Compile("texture Flat; texture Cube; texture Volume; texture Empty;\ntechnique T { pass P { } }\n");
  ASSERT_NE(effect, nullptr);
  IDirect3DTexture9* flat = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &flat, nullptr), D3D_OK);
  IDirect3DCubeTexture9* cube = nullptr;
  // The cube texture is traced with its single edge length, 16, where the others show a width and
  // height.
  ASSERT_EQ(device->CreateCubeTexture(16, 2, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, &cube, nullptr),
            D3D_OK);
  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(device->CreateVolumeTexture(8, 4, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
  ASSERT_EQ(effect->SetTexture("Flat", flat), D3D_OK);
  ASSERT_EQ(effect->SetTexture("Cube", cube), D3D_OK);
  ASSERT_EQ(effect->SetTexture("Volume", volume), D3D_OK);
  // The textures were set before tracing began, so they produce no SetParameter lines; only the
  // values after the draw are checked.
  winsim::SetTracedParameters({"Flat", "Cube", "Volume", "Empty"});
  winsim::SetTraceEnabled(true);
  winsim::TakeTrace();
  DrawInPass(effect);
  std::vector<std::string> values;
  // rfind at position 0 matches only at the start of a line. This keeps the lines beginning
  // "Parameter " and skips the SetParameter, Begin and draw lines.
  for (const std::string& line : winsim::TakeTrace())
    if (line.rfind("Parameter ", 0) == 0) values.push_back(line);
  EXPECT_EQ(values, (std::vector<std::string>{
                        "Parameter effect#1 Flat=texture#1 64x32 A8R8G8B8 MANAGED levels=1",
                        "Parameter effect#1 Cube=cubetexture#1 16 R32F DEFAULT levels=2",
                        "Parameter effect#1 Volume=volumetexture#1 8x4x2 X8R8G8B8 MANAGED levels=1",
                        "Parameter effect#1 Empty=null"}));
  // Unbinds each texture before releasing it, so no parameter still names a texture this test has
  // released.
  effect->SetTexture("Flat", nullptr);
  effect->SetTexture("Cube", nullptr);
  effect->SetTexture("Volume", nullptr);
  flat->Release();
  cube->Release();
  volume->Release();
}

TEST_F(TracedParameters, NothingIsFollowedByDefaultNorOutsideAPass) {
  ID3DXEffect* effect = Compile(kSource);
  ASSERT_NE(effect, nullptr);
  // Tracing is on but no names were given, so neither writes nor drawn values may appear.
  winsim::SetTraceEnabled(true);
  winsim::TakeTrace();
  SetValues(effect);
  DrawInPass(effect);
  // find("Parameter") also matches SetParameter lines, so this one check rules out both kinds.
  for (const std::string& line : winsim::TakeTrace()) EXPECT_EQ(line.find("Parameter"), std::string::npos) << line;

  // A name is followed now, yet a draw with no pass begun shows no values. Its line also carries
  // no effect, technique or pass.
  winsim::SetTracedParameters({"Tint"});
  const float triangle[9] = {};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 12), D3D_OK);
  EXPECT_EQ(winsim::TakeTrace(), (std::vector<std::string>{"DrawPrimitiveUP TRIANGLELIST count=1 stride=12"}));
}

}  // namespace
