// What the annotations of texture parameters ask for: type, size, levels, format, source and
// texture shader. Loaded as probes, so nothing is created and only the reading is seen.
#include <gtest/gtest.h>

#include <string>

#include "effect/SemanticId.h"
#include "texture/texture_parameter_fixture.h"

namespace {

struct Expected {
  D3DXPARAMETER_TYPE type;
  int width, height, depth;
  bool viewportRelative;
  float ratioX, ratioY;
  int levels;
  DWORD format;
};

struct AnnotationCase {
  const char* declaration;  // declares the parameter T
  int kind;
  Expected expected;
};

constexpr DWORD kA8R8G8B8 = 21;
constexpr DWORD kD24S8 = 75;

TEST_F(TextureParameterTest, AnnotationsGiveTypeSizeLevelsAndFormat) {
  // Targets are declared as texture or texture2D (their semantics take no other type); the
  // ResourceType annotation makes a cube of one.
  const AnnotationCase cases[] = {
      // A target without a size follows the viewport; a cube one is 256 wide.
      {"texture T : RENDERCOLORTARGET;", SemanticId::RenderColorTarget,
       {D3DXPT_TEXTURE, -1, -1, -1, true, 1.0f, 1.0f, 1, kA8R8G8B8}},
      {"texture T : RENDERCOLORTARGET < string ResourceType = \"cube\"; >;", SemanticId::RenderColorTarget,
       {D3DXPT_TEXTURECUBE, 256, -1, -1, false, 1.0f, 1.0f, 1, kA8R8G8B8}},
      {"texture T : RENDERCOLORTARGET < string ResourceType = \"CUBE\"; int Height = 64; >;",
       SemanticId::RenderColorTarget,
       {D3DXPT_TEXTURECUBE, 256, 64, -1, false, 1.0f, 1.0f, 1, kA8R8G8B8}},
      {"texture2D T : RENDERCOLORTARGET < string ResourceType = \"2d\"; >;", SemanticId::RenderColorTarget,
       {D3DXPT_TEXTURE2D, -1, -1, -1, true, 1.0f, 1.0f, 1, kA8R8G8B8}},
      // Dimensions as a scalar sets the width only; as a vector width, height and depth.
      {"texture T : RENDERCOLORTARGET < int Dimensions = 128; >;", SemanticId::RenderColorTarget,
       {D3DXPT_TEXTURE, 128, -1, -1, false, 1.0f, 1.0f, 1, kA8R8G8B8}},
      {"texture T : RENDERCOLORTARGET < int2 Dimensions = {256, 128}; >;", SemanticId::RenderColorTarget,
       {D3DXPT_TEXTURE, 256, 128, -1, false, 1.0f, 1.0f, 1, kA8R8G8B8}},
      {"texture3D T < int3 Dimensions = {8, -4, 2}; string Function = \"F\"; >;", SemanticId::PlainTexture,
       {D3DXPT_TEXTURE3D, 8, -1, 2, false, 1.0f, 1.0f, -1, kA8R8G8B8}},
      // Negative sizes and levels mean "not given".
      {"texture T : RENDERCOLORTARGET < int Width = -5; int Height = 32; int Miplevels = -2; >;",
       SemanticId::RenderColorTarget, {D3DXPT_TEXTURE, -1, 32, -1, false, 1.0f, 1.0f, -1, kA8R8G8B8}},
      {"texture T : RENDERCOLORTARGET < float2 ViewportRatio = {0.5, 0.25}; int Levels = 0; >;",
       SemanticId::RenderColorTarget, {D3DXPT_TEXTURE, -1, -1, -1, true, 0.5f, 0.25f, 0, kA8R8G8B8}},
      // Miplevels wins over Levels; names are matched ignoring case.
      {"texture T : RENDERCOLORTARGET < int LEVELS = 2; int MipLevels = 3; int WIDTH = 16; >;",
       SemanticId::RenderColorTarget, {D3DXPT_TEXTURE, 16, -1, -1, false, 1.0f, 1.0f, 3, kA8R8G8B8}},
      {"texture T : RENDERCOLORTARGET < string Format = \"d3dfmt_a16b16g16r16f\"; >;", SemanticId::RenderColorTarget,
       {D3DXPT_TEXTURE, -1, -1, -1, true, 1.0f, 1.0f, 1, 113}},
      {"texture T : RENDERCOLORTARGET < string Format = \"FMT_A16B16G16R16F\"; >;", SemanticId::RenderColorTarget,
       {D3DXPT_TEXTURE, -1, -1, -1, true, 1.0f, 1.0f, 1, 113}},
      // A depth-stencil target takes the format of the device's depth buffer.
      {"texture T : RENDERDEPTHSTENCILTARGET < int Width = 64; int Height = 32; >;",
       SemanticId::RenderDepthStencilTarget, {D3DXPT_TEXTURE, 64, 32, -1, false, 1.0f, 1.0f, 1, kD24S8}},
      {"texture T : OFFSCREENRENDERTARGET < float ViewportRatio = 0.5; >;", SemanticId::OffScreenRenderTarget,
       {D3DXPT_TEXTURE, -1, -1, -1, true, 0.5f, 1.0f, 1, kA8R8G8B8}},
      // Plain textures default to every level and to the file's size.
      {"texture T < string Function = \"F\"; >;", SemanticId::PlainTexture,
       {D3DXPT_TEXTURE, -1, -1, -1, false, 1.0f, 1.0f, -1, kA8R8G8B8}},
  };
  for (const AnnotationCase& c : cases) {
    SCOPED_TRACE(c.declaration);
    int rc = -1;
    auto e = Load(EffectWith(c.declaration), rc, /*probeOnly=*/true);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(e->messages, "");
    const ParameterEntry* entry = Entry(*e, "T");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, c.kind);
    const TextureData* t = entry->textureData.get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->type, c.expected.type);
    EXPECT_EQ(t->width, c.expected.width);
    EXPECT_EQ(t->height, c.expected.height);
    EXPECT_EQ(t->depth, c.expected.depth);
    EXPECT_EQ(t->viewportRelative, c.expected.viewportRelative);
    EXPECT_EQ(t->ratioX, c.expected.ratioX);
    EXPECT_EQ(t->ratioY, c.expected.ratioY);
    EXPECT_EQ(t->levels, c.expected.levels);
    EXPECT_EQ(static_cast<DWORD>(t->format), c.expected.format);
    // A probe creates nothing and hands the effect a null texture.
    EXPECT_EQ(t->texture, nullptr);
    EXPECT_EQ(Held(*e, "T"), nullptr);
  }
}

TEST_F(TextureParameterTest, DepthStencilFormatFollowsTheDeviceDepthBuffer) {
  ComPtr<IDirect3DSurface9> d16;
  ASSERT_EQ(Device()->CreateDepthStencilSurface(32, 32, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                d16.ReleaseAndGetAddressOf(), nullptr),
            D3D_OK);
  ComPtr<IDirect3DSurface9> original;
  Device()->GetDepthStencilSurface(original.ReleaseAndGetAddressOf());
  const std::string source = EffectWith("texture T : RENDERDEPTHSTENCILTARGET;");

  struct Case {
    IDirect3DSurface9* depth;
    D3DFORMAT expected;
  };
  for (const Case& c : {Case{d16.Get(), D3DFMT_D16}, Case{nullptr, D3DFMT_D24S8}}) {
    SCOPED_TRACE(c.expected);
    Device()->SetDepthStencilSurface(c.depth);
    int rc = -1;
    auto e = Load(source, rc, true);
    EXPECT_EQ(rc, 0);
    ASSERT_NE(Data(*e, "T"), nullptr);
    EXPECT_EQ(Data(*e, "T")->format, c.expected);
  }
  Device()->SetDepthStencilSurface(original.Get());
}

TEST_F(TextureParameterTest, SourcesOfPlainTextures) {
  Write("image.png", "not read in a probe");
  int rc = -1;
  auto e = Load(EffectWith("texture A < string ResourceName = \"image.png\"; string Function = \"F\"; >;\n"
                           "texture B < string Function = \"F\"; >;\n"
                           "texture C < string Function = \"F\"; string Target = \"tx_1_1\"; >;\n"
                           "texture D < string Target = \"tx_1_1\"; string ResourceName = \"IMAGE.PNG\"; >;"),
                rc, true);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(e->messages, "");
  ASSERT_NE(Data(*e, "A"), nullptr);
  EXPECT_EQ(Data(*e, "A")->resourcePath, Path("image.png"));
  EXPECT_EQ(Data(*e, "A")->function, "F");
  EXPECT_EQ(Data(*e, "B")->function, "F");
  EXPECT_EQ(Data(*e, "B")->target, "tx_1_0");
  EXPECT_EQ(Data(*e, "B")->resourcePath, "");
  EXPECT_EQ(Data(*e, "C")->target, "tx_1_1");
  // Target is only read with Function.
  EXPECT_EQ(Data(*e, "D")->target, "");
  EXPECT_EQ(Data(*e, "D")->function, "");
}

TEST_F(TextureParameterTest, ParametersWithoutASourceOrShared) {
  struct Case {
    const char* declaration;
    const char* messages;
  };
  const Case cases[] = {
      {"texture T;", "Warning: texture 'T' is not available.\n"},
      {"texture2D T < string UIName = \"x\"; >;", "Warning: texture 'T' is not available.\n"},
      {"shared texture T < string UIName = \"x\"; >;", ""},
      {"shared texture T;", ""},
      // A shared target without annotations belongs to the effect that declared it first.
      {"shared texture T : RENDERCOLORTARGET;", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    int rc = -1;
    auto e = Load(EffectWith(c.declaration), rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(e->messages, c.messages);
    EXPECT_EQ(Entry(*e, "T"), nullptr);
  }
}

}  // namespace
