// Every message of texture parameters and offscreen target declarations, byte for byte, each
// provoked by a small effect; a failed parameter is not registered and fails the load.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/LogStore.h"
#include "texture/texture_parameter_fixture.h"

namespace {

// Pairs one declaration with the whole message buffer the load must leave; comparisons are exact,
// so doubled spaces, the trailing newline and whether the name is quoted ('T' or T) all count.
struct MessageCase {
  const char* declaration;  // declares the parameter T
  const char* messages;
};

// Every case declares only T and must fail the load with a nonzero code, register no texture
// record for T and keep no offscreen target, not even for the OFFSCREENRENDERTARGET case.
TEST_F(TextureParameterTest, AnnotationErrorsFailTheLoad) {
  // The value of ResourceType is echoed upper-cased ("4d" becomes "4D"); a typed declaration such
  // as texture2D meeting another ResourceType conflicts, while a plain texture whose semantic
  // cannot take the type is an invalid type; Levels is reported under the name 'Miplevels'; and a
  // Format name is shown after its prefix is stripped.
  const MessageCase cases[] = {
      {"texture T : RENDERCOLORTARGET < string ResourceType = \"4d\"; >;",
       "Error: value of annotation 'ResourceType' is invalid: 4D  (parameter: T)\n"},
      {"texture2D T < string ResourceType = \"3D\"; string Function = \"F\"; >;",
       "Error: annotation 'ResourceType' conflicts with type of parameter.  (parameter: T)\n"},
      {"texture T : RENDERCOLORTARGET < string ResourceType = \"3d\"; >;",
       "Error: invalid texture type.  (parameter: T)\n"},
      {"texture T : RENDERDEPTHSTENCILTARGET < string ResourceType = \"CUBE\"; >;",
       "Error: invalid texture type.  (parameter: T)\n"},
      {"texture2D T : RENDERDEPTHSTENCILTARGET < string ResourceType = \"3D\"; >;",
       "Error: annotation 'ResourceType' conflicts with type of parameter.  (parameter: T)\n"},
      {"texture T : OFFSCREENRENDERTARGET < string ResourceType = \"Cube\"; >;",
       "Error: invalid texture type.  (parameter: T)\n"},
      {"texture T : RENDERCOLORTARGET < float2 ViewportRatio = {1, 1}; int Height = 4; >;",
       "Error: annotations 'ViewportRatio', 'Dimensions' and ('Width','Height','Depth') are mutually exclusive.  "
       "(parameter: 'T')\n"},
      {"texture T : RENDERCOLORTARGET < int2 Dimensions = {4, 4}; int Depth = 4; >;",
       "Error: annotations 'ViewportRatio', 'Dimensions' and ('Width','Height','Depth') are mutually exclusive.  "
       "(parameter: 'T')\n"},
      {"texture T : RENDERCOLORTARGET < string ViewportRatio = \"half\"; >;",
       "Error: failed to get 'ViewportRatio' (parameter: 'T')\n"},
      {"texture T : RENDERCOLORTARGET < int4 Dimensions = {1, 2, 3, 4}; >;",
       "Error: failed to get 'Dimensions' (parameter: 'T')\n"},
      {"texture T : RENDERCOLORTARGET < string Dimensions = \"4x4\"; >;",
       "Error: failed to get 'Dimensions' (parameter: 'T')\n"},
      {"texture T : RENDERCOLORTARGET < string Height = \"tall\"; >;", "Error: failed to get 'Height' (parameter: 'T')\n"},
      {"texture T : RENDERCOLORTARGET < string Levels = \"all\"; >;",
       "Error: failed to get 'Miplevels' (parameter: 'T')\n"},
      {"texture T : RENDERCOLORTARGET < string Format = \"D3DFMT_FOO\"; >;",
       "Error: unknown texture format: FOO  (parameter: 'T')\n"},
      {"texture T < string ResourceName = \"missing.png\"; >;",
       "Error: failed to open file: missing.png (parameter: T)\n"},
      // The render-target kinds read ResourceName too, and fail on a missing file.
      {"texture T : RENDERCOLORTARGET < string ResourceName = \"missing.png\"; >;",
       "Error: failed to open file: missing.png (parameter: T)\n"},
  };
  // SCOPED_TRACE labels any failing expectation with the declaration, so one bad case among many
  // is easy to find.
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.declaration);
    int rc = -1;
    auto e = Load(EffectWith(c.declaration), rc);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(e->messages, c.messages);
    // Data is null both when no entry exists and when the entry has no texture record, so this
    // checks that a failed parameter was not registered.
    EXPECT_EQ(Data(*e, "T"), nullptr);
    EXPECT_TRUE(e->offscreenTargets.empty());
  }
}

// DefaultEffect is split into ';'-separated entries with spaces around them ignored: an entry
// without '=' is a syntax error quoting only that entry ("junk", not the whole string), and a
// named effect file that does not exist fails like a missing image. ClearColor, ClearDepth and
// AntiAlias given as strings are type errors.
TEST_F(TextureParameterTest, OffScreenDeclarationErrorsFailTheLoad) {
  const MessageCase cases[] = {
      {"texture T : OFFSCREENRENDERTARGET < string DefaultEffect = \"self = hide; * = missing.fx\"; >;",
       "Error: failed to open file: missing.fx (parameter: T)\n"},
      {"texture T : OFFSCREENRENDERTARGET < string DefaultEffect = \"abc\"; >;",
       "Error: 'DefaultEffect' syntax error: abc  (parameter: T)\n"},
      {"texture T : OFFSCREENRENDERTARGET < string DefaultEffect = \"x=hide;junk;y=none\"; >;",
       "Error: 'DefaultEffect' syntax error: junk  (parameter: T)\n"},
      {"texture T : OFFSCREENRENDERTARGET < string ClearColor = \"red\"; >;",
       "Error: type of annotation 'ClearColor' is invalid. (parameter: T)\n"},
      {"texture T : OFFSCREENRENDERTARGET < string ClearDepth = \"far\"; >;",
       "Error: type of annotation 'ClearDepth' is invalid. (parameter: T)\n"},
      {"texture T : OFFSCREENRENDERTARGET < string AntiAlias = \"yes\"; >;",
       "Error: type of annotation 'AntiAlias' is invalid. (parameter: T)\n"},
  };
  // NewLog is read once per case, so each case must announce its own target before failing.
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.declaration);
    int rc = -1;
    auto e = Load(EffectWith(c.declaration), rc);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(e->messages, c.messages);
    EXPECT_EQ(Data(*e, "T"), nullptr);
    EXPECT_TRUE(e->offscreenTargets.empty());
    // The declaration was announced before it failed.
    EXPECT_THAT(NewLog(), ::testing::Contains("Info: new OffScreen RenderTarget: T"));
  }
}

// The description of a failed Direct3D call as the DirectX error library words it.
std::string Described(HRESULT hr, const char* code) { return std::string(DXGetErrorDescription9A(hr)) + " [" + code + "]"; }

// Each case makes one named Direct3D or D3DX call fail once and checks which message follows:
// D3DERR_NOTAVAILABLE is worded "unsupported parameter", other codes use the error library's
// description and the code in hex; failures while building or filling from Function say "fill",
// but a failed D3DXCreateTexture says "create" even for a Function texture.
TEST_F(TextureParameterTest, CreationFailuresNameTheParameter) {
  // The file has to exist so the parameter passes the open check and reaches the injected
  // D3DXCreateTextureFromFileExA failure.
  Write("image.png", "");  // exists; its content never matters here
  struct Case {
    const char* declaration;
    const char* method;
    HRESULT hr;
    // A std::string because most expected texts are built at run time from Described.
    std::string messages;
  };
  // The OFFSCREENRENDERTARGET case fails through CreateDepthStencilSurface, so an offscreen target
  // also creates a depth surface of its own.
  const Case cases[] = {
      {"texture T : RENDERCOLORTARGET < int Width = 8; int Height = 8; >;", "D3DXCreateTexture", D3DERR_NOTAVAILABLE,
       "Error: failed to create texture (parameter: 'T'): unsupported parameter\n"},
      {"texture T : RENDERCOLORTARGET < int Width = 8; int Height = 8; >;", "D3DXCreateTexture", E_OUTOFMEMORY,
       "Error: failed to create texture (parameter: 'T'): " + Described(E_OUTOFMEMORY, "8007000E") + "\n"},
      {"texture T : RENDERCOLORTARGET < int Miplevels = 0; >;", "IDirect3DDevice9::CreateTexture",
       D3DERR_OUTOFVIDEOMEMORY,
       "Error: failed to create texture (parameter: 'T'): " + Described(D3DERR_OUTOFVIDEOMEMORY, "8876017C") + "\n"},
      {"texture T : RENDERDEPTHSTENCILTARGET;", "IDirect3DDevice9::CreateDepthStencilSurface", E_FAIL,
       "Error: failed to create texture (parameter: 'T'): " + Described(E_FAIL, "80004005") + "\n"},
      {"texture T : OFFSCREENRENDERTARGET;", "IDirect3DDevice9::CreateDepthStencilSurface", D3DERR_NOTAVAILABLE,
       "Error: failed to create texture (parameter: 'T'): unsupported parameter\n"},
      {"texture T < string ResourceName = \"image.png\"; >;", "D3DXCreateTextureFromFileExA", D3DXERR_INVALIDDATA,
       "Error: failed to create texture (parameter: 'T'): " + Described(D3DXERR_INVALIDDATA, "88760B59") + "\n"},
      {"texture T < string Function = \"Fill\"; >;", "D3DXCreateTextureShader", E_FAIL,
       "Error: failed to fill texture (parameter: 'T'): " + Described(E_FAIL, "80004005") + "\n"},
      {"texture T < string Function = \"Fill\"; >;", "D3DXCreateTexture", E_OUTOFMEMORY,
       "Error: failed to create texture (parameter: 'T'): " + Described(E_OUTOFMEMORY, "8007000E") + "\n"},
      {"texture T < string Function = \"Fill\"; >;", "D3DXFillTextureTX", E_FAIL,
       "Error: failed to fill texture (parameter: 'T'): " + Described(E_FAIL, "80004005") + "\n"},
      {"texture T < string Function = \"Fill\"; >;", "D3DXCompileShaderFromFileA", E_OUTOFMEMORY,
       "Error: failed to fill texture (parameter: 'T'): " + Described(E_OUTOFMEMORY, "8007000E") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.declaration) + " / " + c.method);
    // Fill is appended to every source so the Function cases have a function to compile; the other
    // declarations never name it.
    const std::string source =
        EffectWith(std::string(c.declaration) + "\nfloat4 Fill(float2 uv : POSITION) : COLOR { return float4(uv, 0, 1); }");
    // The fault is armed for a single call and cleared right after Load, before the checks, so it
    // cannot reach the next case or the fixture's teardown.
    winsim::InjectFault(c.method, 1, c.hr);
    int rc = -1;
    auto e = Load(source, rc);
    winsim::ClearFaults();
    EXPECT_NE(rc, 0);
    EXPECT_EQ(e->messages, c.messages);
    EXPECT_EQ(Data(*e, "T"), nullptr);
  }
}

// Compiles the absent entry point directly with D3DX under the tx_1_0 profile to capture the
// compiler's own error text, then expects the effect's message to carry that text verbatim instead
// of a described HRESULT.
TEST_F(TextureParameterTest, ACompilerFailureOfTheTextureShaderGivesTheCompilersText) {
  const std::string path = Write("shader.fx", EffectWith("texture T < string Function = \"Absent\"; >;"));
  ComPtr<ID3DXBuffer> code;
  ComPtr<ID3DXBuffer> errors;
  ASSERT_TRUE(FAILED(D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, "Absent", "tx_1_0", 0,
                                                code.ReleaseAndGetAddressOf(), errors.ReleaseAndGetAddressOf(),
                                                nullptr)));
  ASSERT_TRUE(errors);
  const std::string compiler(static_cast<const char*>(errors->GetBufferPointer()));
  ASSERT_FALSE(compiler.empty());

  // The effect is loaded from the same written file, so both compilations read identical source
  // and the error texts can be compared exactly.
  auto e = NewEffect(path);
  EXPECT_NE(LoadEffect(*e, 1), 0);
  EXPECT_EQ(e->messages, "Error: failed to fill texture (parameter: 'T'): " + compiler + "\n");
}

// Spin never ends for positive x, since x only grows; the interpreter gives up after 65536
// iterations for one texel and names the function holding the loop, Spin, not the entry point
// Fill.
TEST_F(TextureParameterTest, ATextureShaderStoppedByTheInterpretersLoopLimitSaysWhereAndWhy) {
  const std::string source = EffectWith(
      "texture T < string Function = \"Fill\"; int Width = 2; int Height = 2; >;\n"
      "float Spin(float x) { while (x > 0) x += 1; return x; }\n"
      "float4 Fill(float2 uv : POSITION) : COLOR { return Spin(uv.x); }");
  int rc = -1;
  auto e = Load(source, rc);
  EXPECT_NE(rc, 0);
  EXPECT_EQ(e->messages,
            "Error: failed to fill texture (parameter: 'T'): The texture shader stopped: loops ran more than 65536 "
            "times for one texel in function 'Spin' (the interpreter's loop limit). [88760B86]\n");
}

}  // namespace
