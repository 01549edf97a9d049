// OffScreenRenderTarget declarations: the DefaultEffect rules, the clear values, the description
// and the surfaces that go with the target.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "texture/OffScreenData.h"
#include "texture/texture_parameter_fixture.h"

namespace {

using Rules = std::vector<std::pair<std::string, std::string>>;

// Flattens the rules into pattern and value pairs in their order, so one EXPECT_EQ compares a
// whole list and a failure prints both lists.
Rules RulesOf(const OffScreenData& o) {
  Rules rules;
  for (const DefaultEffectRule& rule : o.rules) rules.emplace_back(rule.pattern, rule.value);
  return rules;
}

// Keeps the last loaded effect in effect_, so the OffScreenData pointer from Declare stays valid
// only until the next Declare or TearDown.
class OffScreenDeclarationTest : public TextureParameterTest {
 protected:
  void TearDown() override {
    // Frees the last effect before the base fixture's own teardown runs, so nothing the effect
    // holds outlives it.
    effect_.reset();
    TextureParameterTest::TearDown();
  }

  // Loads a target T with `annotations` (as a probe unless `create`) and returns its declaration.
  const OffScreenData* Declare(const std::string& annotations, bool create = false) {
    int rc = -1;
    // Load's last argument asks for a probe, so create=false reads the annotations without
    // creating surfaces; assigning effect_ frees the previous effect.
    effect_ = Load(EffectWith("texture T : OFFSCREENRENDERTARGET < " + annotations + " >;"), rc, !create);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(effect_->messages, "");
    // Returns null instead of indexing when the count is not exactly one; callers stop on it with
    // ASSERT_NE.
    if (effect_->offscreenTargets.size() != 1) return nullptr;
    return effect_->offscreenTargets[0];
  }
  std::unique_ptr<EffectData> effect_;
};

TEST_F(OffScreenDeclarationTest, DefaultEffectRules) {
  Write("glow.fx", "");
  Write("c", "");  // in "a=b=c" the value after the last '=' is the file name
  Write("myeffect.fx", "");
  struct Case {
    const char* text;
    Rules rules;
  };
  // Patterns are lowercased, hide and none are matched ignoring case, an empty value means none,
  // any other value has its spaces dropped and resolves to a file path, and empty entries are
  // skipped.
  const Case cases[] = {
      {"self = hide ; * = none", {{"self", "hide"}, {"*", "none"}}},
      {"Mirror*.x = hide;;;", {{"mirror*.x", "hide"}}},
      {"a.pmd = HIDE; b.pmd = None; model.pmd=", {{"a.pmd", "hide"}, {"b.pmd", "none"}, {"model.pmd", "none"}}},
      {";Stage*.x = glow.fx", {{"stage*.x", Path("glow.fx")}}},
      {"a=b=c", {{"a=b", Path("c")}}},
      {"* = my effect.fx", {{"*", Path("myeffect.fx")}}},
      {"", {}},
      {" ; ", {}},
      // By characters: the second byte of ア (0x83 0x41) is no capital A.
      {"アB*.x = hide", {{"アb*.x", "hide"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const OffScreenData* o = Declare(std::string("string DefaultEffect = \"") + c.text + "\";");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(RulesOf(*o), c.rules);
  }
}

TEST_F(OffScreenDeclarationTest, ClearValuesAndAntiAlias) {
  struct Case {
    const char* annotations;
    bool hasColor;
    D3DCOLOR color;
    bool hasDepth;
    float depth;
    bool antiAlias;
  };
  // ClearColor is clamped to 0..1 and scaled into ARGB with alpha last in the vector: {2, -1, 0.5,
  // 1} gives alpha FF, red FF, green 00 and blue 0x7F (127.5 truncated). A float3 gets alpha FF,
  // ClearDepth is kept unclamped, and any nonzero int turns AntiAlias on.
  const Case cases[] = {
      {"", false, 0, false, 1.0f, false},
      {"float4 ClearColor = {2, -1, 0.5, 1};", true, 0xFFFF007F, false, 1.0f, false},
      {"float3 clearcolor = {0, 0.5, 1};", true, 0xFF007FFF, false, 1.0f, false},
      {"float ClearDepth = 1.5; bool AntiAlias = true;", false, 0, true, 1.5f, true},
      {"float ClearDepth = 0; bool AntiAlias = false;", false, 0, true, 0.0f, false},
      {"int AntiAlias = 2;", false, 0, false, 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.annotations);
    const OffScreenData* o = Declare(c.annotations);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->hasClearColor, c.hasColor);
    if (c.hasColor) {
      EXPECT_EQ(o->clearColor, c.color);
    }
    EXPECT_EQ(o->hasClearDepth, c.hasDepth);
    if (c.hasDepth) {
      EXPECT_EQ(o->clearDepth, c.depth);
    }
    EXPECT_EQ(o->antiAlias, c.antiAlias);
  }
}

TEST_F(OffScreenDeclarationTest, DescriptionAndAnnouncement) {
  const OffScreenData* given = Declare("string Description = \"Glow of the scene\";");
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(given->name, "T");
  EXPECT_EQ(given->description, "Glow of the scene");
  // Each declared target is announced once in the log under its name.
  EXPECT_THAT(NewLog(), ::testing::Contains("Info: new OffScreen RenderTarget: T"));

  // Without one: the name and the effect file's name after its last backslash.
  const OffScreenData* derived = Declare("");
  ASSERT_NE(derived, nullptr);
  // rfind returns npos when the path has no backslash, and npos + 1 wraps to 0, so the whole path
  // is used.
  const std::string path = effect_->path;
  EXPECT_EQ(derived->description, "T in " + path.substr(path.rfind('\\') + 1));
}

TEST_F(OffScreenDeclarationTest, TargetTextureAndDepthSurface) {
  // Created this time; Miplevels 0 asks for a full chain, which shows as AUTOGENMIPMAP usage
  // below.
  const OffScreenData* o = Declare("int Width = 128; int Height = 64; int Miplevels = 0;", true);
  ASSERT_NE(o, nullptr);
  ASSERT_NE(o->texture, nullptr);
  // The declaration shares the parameter's TextureData, and its texture is the one handed to the
  // effect.
  EXPECT_EQ(o->textureData, Data(*effect_, "T"));
  EXPECT_EQ(Held(*effect_, "T").Get(), static_cast<IDirect3DBaseTexture9*>(o->texture.Get()));
  EXPECT_EQ(LevelDesc(o->texture.Get()).Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP));
  // Without AntiAlias there is no separate multisampled surface; the depth surface matches the
  // target's size.
  EXPECT_EQ(o->multisampledColorSurface, nullptr);
  const D3DSURFACE_DESC depth = SurfaceDesc(o->depthSurface.Get());
  EXPECT_EQ(depth.Width, 128u);
  EXPECT_EQ(depth.Height, 64u);
  EXPECT_EQ(depth.Format, D3DFMT_D24S8);
  EXPECT_EQ(depth.MultiSampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(OffScreenDeclarationTest, AnAntialiasedTargetTakesTheMultisamplingOfTheCurrentTarget) {
  ComPtr<IDirect3DSurface9> original;
  Device()->GetRenderTarget(0, original.ReleaseAndGetAddressOf());
  ComPtr<IDirect3DSurface9> multisampled;
  ASSERT_EQ(Device()->CreateRenderTarget(64, 64, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, FALSE,
                                         multisampled.ReleaseAndGetAddressOf(), nullptr),
            D3D_OK);
  // The multisample type is read from render target 0 at creation, so the 4-sample target must be
  // current while declaring.
  Device()->SetRenderTarget(0, multisampled.Get());
  const OffScreenData* o = Declare("int Width = 32; int Height = 16; bool AntiAlias = true;", true);
  // Restored before any ASSERT, so a failed check cannot leave the device drawing into the test's
  // surface.
  Device()->SetRenderTarget(0, original.Get());
  multisampled.Reset();
  ASSERT_NE(o, nullptr);

  const D3DSURFACE_DESC color = SurfaceDesc(o->multisampledColorSurface.Get());
  EXPECT_EQ(color.Width, 32u);
  EXPECT_EQ(color.Height, 16u);
  // Only the sample count comes from the current target; the format stays A8R8G8B8, not its
  // X8R8G8B8.
  EXPECT_EQ(color.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(color.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
  const D3DSURFACE_DESC depth = SurfaceDesc(o->depthSurface.Get());
  EXPECT_EQ(depth.Width, 32u);
  EXPECT_EQ(depth.Format, D3DFMT_D24S8);
  EXPECT_EQ(depth.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
}

}  // namespace
