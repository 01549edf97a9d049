// Animated textures in the material walk: advanced to the seek variable's value or the setter's
// animation time, then bound to their parameter.
#include <vector>

#include "render/param_fixture.h"
#include "scene/ParameterDispatch.h"

namespace {

// Plays by remembering the times it is given; its frame is the texture it was made with.
class RecordingAnimation : public CAnimeTex {
 public:
  RecordingAnimation(IDirect3DTexture9* texture, std::vector<double>& times) : texture_(texture), times_(times) {}
  IDirect3DTexture9* CurrentTexture() override { return texture_; }
  void Update(double time) override { times_.push_back(time); }
  void OnDeviceLost() override {}
  HRESULT OnDeviceReset() override { return S_OK; }

 private:
  IDirect3DTexture9* texture_;
  std::vector<double>& times_;
};

class AnimationTimeSetter : public EffectParamSetter {
 public:
  float GetAnimationTime() override { return 6.5f; }
};

class AnimatedTextureParamTest : public ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    ASSERT_EQ(Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, frame_.ReleaseAndGetAddressOf(),
                                      nullptr),
              D3D_OK);
  }
  void TearDown() override {
    frame_.Reset();
    ParamTest::TearDown();
  }

  // An effect whose `anim` parameter plays a RecordingAnimation, with `seek` as its seek
  // variable when `withSeek`.
  EffectData& Load(bool withSeek) {
    EffectData& e = LoadParams("texture anim : MATERIALTEXTURE; float seek = 2.25;\n");
    ParameterEntry& entry = e.parameters.at(Handle(e, "anim"));
    entry.kind = 44;
    entry.animatedTexture = std::make_unique<RecordingAnimation>(frame_.Get(), times_);
    if (withSeek) entry.seekVariable = Handle(e, "seek");
    return e;
  }
  IDirect3DBaseTexture9* Bound(const EffectData& e) {
    IDirect3DBaseTexture9* t = nullptr;
    EXPECT_EQ(e.effect->GetTexture(Handle(e, "anim"), &t), D3D_OK);
    if (t) t->Release();
    return t;
  }

  ComPtr<IDirect3DTexture9> frame_;
  std::vector<double> times_;
};

TEST_F(AnimatedTextureParamTest, PlaysAtTheSettersAnimationTime) {
  EffectData& e = Load(false);
  ASSERT_TRUE(e.effect);
  AnimationTimeSetter setter;
  ApplyMaterialParams(e, setter);
  EXPECT_EQ(times_, (std::vector<double>{6.5}));
  EXPECT_EQ(Bound(e), frame_.Get());
}

TEST_F(AnimatedTextureParamTest, PlaysAtTheSeekVariable) {
  EffectData& e = Load(true);
  ASSERT_TRUE(e.effect);
  AnimationTimeSetter setter;
  ApplyMaterialParams(e, setter);
  e.effect->SetFloat(Handle(e, "seek"), 3.0f);
  ApplyMaterialParams(e, setter);
  EXPECT_EQ(times_, (std::vector<double>{2.25, 3.0}));
  EXPECT_EQ(Bound(e), frame_.Get());
}

TEST_F(AnimatedTextureParamTest, OnlyTheMaterialWalkPlaysIt) {
  EffectData& e = Load(false);
  ASSERT_TRUE(e.effect);
  AnimationTimeSetter setter;
  ApplyFrameParams(e, setter);
  ApplyObjectParams(e, setter);
  EXPECT_TRUE(times_.empty());
  EXPECT_EQ(Bound(e), nullptr);
}

}  // namespace
