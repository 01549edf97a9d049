// Creating effects from files and memory: what comes back on success, on compile errors and for
// files that cannot be read; #include through the path mapping or the caller's handler; macros
// and the matrix packing flag.
#include <winsim/d3dx9.h>

#include <map>
#include <string>

#include "winsim/d3dx9/effect_source_fixture.h"

namespace {

// One parameter, two shader functions (VS and PS) and one technique; the description test below
// counts exactly these.
const char kPlain[] =
    "float4x4 WorldViewProj : WORLDVIEWPROJECTION;\n"
    "float4 VS(float4 p : POSITION) : POSITION { return mul(p, WorldViewProj); }\n"
    "float4 PS() : COLOR { return 1; }\n"
    "technique Main { pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }\n";

using EffectFile = EffectSourceTest;

TEST_F(EffectFile, CompilesAFileWithoutMessages) {
  const std::string path = Write("plain.fx", kPlain);
  ID3DXEffect* effect = nullptr;
  // A non-null sentinel shows that a clean compile writes null to the error buffer pointer.
  ID3DXBuffer* errors = reinterpret_cast<ID3DXBuffer*>(1);
  ASSERT_EQ(D3DXCreateEffectFromFileA(device, path.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors), D3D_OK);
  Keep(effect);
  EXPECT_EQ(errors, nullptr);
  D3DXEFFECT_DESC desc{};
  ASSERT_EQ(effect->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Parameters, 1u);
  EXPECT_EQ(desc.Techniques, 1u);
  EXPECT_EQ(desc.Functions, 2u);
  // Without SetTechnique the current technique is the first one.
  EXPECT_EQ(effect->GetCurrentTechnique(), effect->GetTechnique(0));
  IDirect3DDevice9* owner = nullptr;
  // GetDevice returns a counted reference to the creating device, hence the Release.
  ASSERT_EQ(effect->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device);
  owner->Release();
}

TEST_F(EffectFile, ACompileErrorFailsWithTheCompilersLines) {
  const std::string path = Write("bad.fx", "float4 x = ;\nfloat y = 1\n");
  // The sentinel checks that a failed compile nulls the effect pointer.
  ID3DXEffect* effect = reinterpret_cast<ID3DXEffect*>(1);
  ID3DXBuffer* errors = nullptr;
  EXPECT_EQ(D3DXCreateEffectFromFileA(device, path.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors), E_FAIL);
  EXPECT_EQ(effect, nullptr);
  ASSERT_NE(errors, nullptr);
  const DWORD size = errors->GetBufferSize();
  const std::string text = Text(errors);
  // The buffer size counts the terminating zero, so it is one more than the text.
  EXPECT_EQ(size, text.size() + 1) << "the text and its terminator";
  EXPECT_EQ(text, path + "(1,12): error X3000: syntax error: unexpected token ';'\n" + path +
                      "(2,12): error X3000: syntax error: unexpected end of file\n");
}

TEST_F(EffectFile, AFileThatCannotBeReadIsInvalidDataWithoutMessages) {
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  // Write returns the path it created; the suffix names a file beside it that does not exist.
  const std::string missing = Write("x.fx", "") + "-missing";
  // An unreadable file gives D3DXERR_INVALIDDATA and no message buffer, unlike a compile error,
  // which gives E_FAIL with one.
  EXPECT_EQ(D3DXCreateEffectFromFileA(device, missing.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(errors, nullptr);
  EXPECT_EQ(D3DXCreateEffectFromFileA(device, nullptr, nullptr, nullptr, 0, nullptr, &effect, &errors),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateEffectFromFileA(nullptr, missing.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors),
            D3DERR_INVALIDCALL);
  // With the fault armed, a readable, valid file still fails with the injected code and the effect
  // pointer is nulled.
  winsim::InjectFault("D3DXCreateEffectFromFileA", 1, E_OUTOFMEMORY);
  EXPECT_EQ(D3DXCreateEffectFromFileA(device, Write("ok.fx", kPlain).c_str(), nullptr, nullptr, 0, nullptr, &effect,
                                      &errors),
            E_OUTOFMEMORY);
  EXPECT_EQ(effect, nullptr);
}

TEST_F(EffectFile, WarningsComeWithASuccessfulCompile) {
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  const std::string source = std::string(kPlain) + "technique10 Later { pass P { } }\n";
  ASSERT_EQ(D3DXCreateEffect(device, source.data(), UINT(source.size()), nullptr, nullptr, 0, nullptr, &effect,
                             &errors),
            D3D_OK);
  Keep(effect);
  EXPECT_EQ(Text(errors),
            "memory(5,13): warning X3580: technique10 'Later' is not a Direct3D 9 technique and is left out\n");
  D3DXEFFECT_DESC desc{};
  ASSERT_EQ(effect->GetDesc(&desc), D3D_OK);
  // The technique10 is left out, so only Main is counted.
  EXPECT_EQ(desc.Techniques, 1u);
}

TEST_F(EffectFile, IncludesAreFoundFromTheIncludingFileIgnoringCase) {
  Write("Shared/Common.fxh", "#include \"sub\\lighting.fxh\"\nfloat Gain = LIGHT * 2;\n");
  Write("Shared/Sub/Lighting.FXH", "#define LIGHT 0.25\n");
  const std::string path = Write("effects/main.fx", "#include \"../shared/common.fxh\"\nfloat Other = LIGHT;\n");
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  ASSERT_EQ(D3DXCreateEffectFromFileA(device, path.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors), D3D_OK)
      << Text(errors);
  Keep(effect);
  float gain = 0;
  ASSERT_EQ(effect->GetFloat("Gain", &gain), D3D_OK);
  EXPECT_EQ(gain, 0.5f);

  const std::string broken = Write("effects/broken.fx", "#include \"missing.fxh\"\n");
  EXPECT_EQ(D3DXCreateEffectFromFileA(device, broken.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors), E_FAIL);
  EXPECT_EQ(Text(errors), broken + "(1,1): error X3511: cannot open include file 'missing.fxh'\n");
}

// An include handler that serves files from a table and counts what it opened and closed.
class TableInclude : public ID3DXInclude {
 public:
  // Include names mapped to their text; the returned data points into these strings, so entries
  // must not change while an include is open.
  std::map<std::string, std::string> files;
  // Every name asked for, including names not found.
  std::vector<std::string> opened;
  // Opens minus closes; 0 after compiling means each opened include was closed.
  int open = 0;
  HRESULT STDMETHODCALLTYPE Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) override {
    opened.push_back(name);
    auto found = files.find(name);
    // An unknown name is refused before data or bytes are written and before the open count rises.
    if (found == files.end()) return E_FAIL;
    *data = found->second.data();
    *bytes = UINT(found->second.size());
    ++open;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close(LPCVOID) override {
    --open;
    return S_OK;
  }
};

TEST_F(EffectFile, MacrosAndAnIncludeHandler) {
  TableInclude include;
  include.files["values.fxh"] = "float FromHandler = SCALE;\n";
  const std::string source = "#include \"values.fxh\"\nfloat FromMacro = SCALE * 2;\n#ifdef FLAG\nint Flagged;\n#endif\n";
  // FLAG has a null value, so it is defined but empty; the all-null pair ends the list. SCALE is
  // 1.5, so FromMacro is 3.
  const D3DXMACRO macros[] = {{"SCALE", "1.5"}, {"FLAG", nullptr}, {nullptr, nullptr}};
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  ASSERT_EQ(D3DXCreateEffect(device, source.data(), UINT(source.size()), macros, &include, 0, nullptr, &effect, &errors),
            D3D_OK)
      << Text(errors);
  Keep(effect);
  // The handler was asked exactly once, for the name as written in the directive.
  EXPECT_EQ(include.opened, std::vector<std::string>{"values.fxh"});
  EXPECT_EQ(include.open, 0);
  float value = 0;
  ASSERT_EQ(effect->GetFloat("FromHandler", &value), D3D_OK);
  EXPECT_EQ(value, 1.5f);
  ASSERT_EQ(effect->GetFloat("FromMacro", &value), D3D_OK);
  EXPECT_EQ(value, 3.0f);
  // Flagged exists only because FLAG was defined, so #ifdef saw the caller's macro.
  EXPECT_NE(effect->GetParameterByName(nullptr, "Flagged"), nullptr);
}

// Matrices are column-major unless packed otherwise; the flag turns undecorated A into rows, while
// an explicit column_major keeps B in columns.
TEST_F(EffectFile, ThePackingFlagMakesMatricesRowMajor) {
  const char source[] = "float4x4 A; column_major float4x4 B;";
  D3DXPARAMETER_DESC desc{};
  ID3DXEffect* plain = Compile(source);
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(plain->GetParameterDesc("A", &desc), D3D_OK);
  EXPECT_EQ(desc.Class, D3DXPC_MATRIX_COLUMNS);
  ID3DXEffect* packed = Compile(source, nullptr, D3DXSHADER_PACKMATRIX_ROWMAJOR);
  ASSERT_NE(packed, nullptr);
  ASSERT_EQ(packed->GetParameterDesc("A", &desc), D3D_OK);
  EXPECT_EQ(desc.Class, D3DXPC_MATRIX_ROWS);
  ASSERT_EQ(packed->GetParameterDesc("B", &desc), D3D_OK);
  EXPECT_EQ(desc.Class, D3DXPC_MATRIX_COLUMNS);
}

TEST_F(EffectFile, ShadersThatAreNotDirect3D9OnesAreErrors) {
  std::string messages;
  EXPECT_EQ(Fail("float4 PS() : COLOR { return 1; }\n"
                 "technique T { pass P { PixelShader = compile ps_4_0 PS(); } }\n"
                 "technique U { pass P { VertexShader = asm { ps_2_0 }; } }\n",
                 &messages),
            E_FAIL);
  EXPECT_EQ(messages,
            "memory(2,24): error X3520: profile 'ps_4_0' is not a Direct3D 9 pixel shader\n"
            "memory(3,24): error X3520: assembly shader is not a Direct3D 9 vertex shader\n");
}

TEST_F(EffectFile, ParametersOfUnboundedSizeAreErrors) {
  std::string messages;
  EXPECT_EQ(Fail("struct A { float4 x[60000]; };\nA b[60000];\nfloat4x4 fine[60000];\n", &messages), E_FAIL);
  EXPECT_EQ(messages, "memory(2,3): error X3523: 'b' has too many elements and members\n");
}

TEST_F(EffectFile, EmptyTextIsAnInvalidCall) {
  ID3DXEffect* effect = nullptr;
  // Zero-length text is refused before compiling, whereas a source with only a comment compiles to
  // an empty effect.
  EXPECT_EQ(D3DXCreateEffect(device, "", 0, nullptr, nullptr, 0, nullptr, &effect, nullptr), D3DERR_INVALIDCALL);
  ID3DXEffect* empty = Compile("// nothing but a comment\n");
  ASSERT_NE(empty, nullptr);
  D3DXEFFECT_DESC desc{};
  ASSERT_EQ(empty->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Parameters + desc.Techniques + desc.Functions, 0u);
  // With no techniques there is no current technique, so the handle is null.
  EXPECT_EQ(empty->GetCurrentTechnique(), nullptr);
}

}  // namespace
