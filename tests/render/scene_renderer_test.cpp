// SceneRenderer against the simulated host's state: the viewport it tracks from frame to frame
// with the remapped screen quads that depend on it, and the offscreen repetitions of a target
// declared by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "assignment/EffectAssignmentModel.h"
#include "render/render_fixture.h"
#include "scene/ModelData.h"
#include "scene/OffScreenTarget.h"
#include "scene/SceneEffects.h"
#include "scene/SceneRenderer.h"
#include "texture/OffScreenData.h"

namespace {

using ::testing::ElementsAre;

struct ScreenVertex {
  float x, y, z, rhw;
  DWORD color;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

class SceneRendererTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    assignments_ = std::make_unique<EffectAssignmentModel>(Device());
    renderer_ = std::make_unique<SceneRenderer>(Device());
  }
  void TearDown() override {
    renderer_.reset();
    assignments_.reset();
    winsim::SetTraceEnabled(false);
    winsim::TakeTrace();
    RenderTest::TearDown();
  }

  void SetViewport(DWORD x, DWORD y, DWORD width, DWORD height) {
    D3DVIEWPORT9 viewport{x, y, width, height, 0.0f, 1.0f};
    ASSERT_EQ(Device()->SetViewport(&viewport), D3D_OK);
  }

  // The host's background: two triangles in screen space over a 640 x 480 view.
  ComPtr<IDirect3DVertexBuffer9> Background() {
    const ScreenVertex vertices[6] = {{0, 0, 0, 1, 0},     {640, 0, 0, 1, 0},   {0, 480, 0, 1, 0},
                                      {640, 0, 0, 1, 0},   {640, 480, 0, 1, 0}, {0, 480, 0, 1, 0}};
    ComPtr<IDirect3DVertexBuffer9> buffer;
    EXPECT_EQ(Device()->CreateVertexBuffer(sizeof vertices, 0, kScreenFvf, D3DPOOL_MANAGED,
                                           buffer.ReleaseAndGetAddressOf(), nullptr),
              D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices, sizeof vertices);
    buffer->Unlock();
    return buffer;
  }

  static ScreenVertex VertexOf(IDirect3DVertexBuffer9* buffer, int index) {
    void* data = nullptr;
    ScreenVertex vertex{};
    if (SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY))) {
      std::memcpy(&vertex, static_cast<const ScreenVertex*>(data) + index, sizeof vertex);
      buffer->Unlock();
    }
    return vertex;
  }

  std::unique_ptr<EffectAssignmentModel> assignments_;
  std::unique_ptr<SceneRenderer> renderer_;
};

TEST_F(SceneRendererTest, AViewportChangeIsNoticedOnceAndTheQuadFollowsIt) {
  SetViewport(0, 0, 640, 480);
  renderer_->BeginFrame(*assignments_);
  EXPECT_TRUE(renderer_->ViewportChanged()) << "a new renderer has seen no viewport";
  EXPECT_EQ(renderer_->LastViewport().Width, 640u);

  // The quad is drawn into a target half the size: rebuilt on two replays, then reused.
  ComPtr<IDirect3DVertexBuffer9> background = Background();
  const D3DVIEWPORT9 half{0, 0, 320, 240, 0.0f, 1.0f};
  IDirect3DVertexBuffer9* first = RemappedQuadFor(*renderer_, background.Get(), kScreenFvf, sizeof(ScreenVertex), 2, half);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(renderer_->ViewportChanged());
  IDirect3DVertexBuffer9* second = RemappedQuadFor(*renderer_, background.Get(), kScreenFvf, sizeof(ScreenVertex), 2, half);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(renderer_->ViewportChanged());
  EXPECT_EQ(RemappedQuadFor(*renderer_, background.Get(), kScreenFvf, sizeof(ScreenVertex), 2, half), second);
  const ScreenVertex corner = VertexOf(second, 4);
  EXPECT_FLOAT_EQ(corner.x, 320.0f);
  EXPECT_FLOAT_EQ(corner.y, 240.0f);
  EXPECT_FLOAT_EQ(corner.rhw, 1.0f);
  EXPECT_FLOAT_EQ(VertexOf(background.Get(), 4).x, 640.0f) << "the host's buffer stays as it is";

  renderer_->BeginFrame(*assignments_);
  EXPECT_FALSE(renderer_->ViewportChanged()) << "the same viewport again";

  SetViewport(0, 0, 400, 300);
  renderer_->BeginFrame(*assignments_);
  EXPECT_TRUE(renderer_->ViewportChanged());
  EXPECT_EQ(renderer_->LastViewport().Height, 300u);
}

TEST_F(SceneRendererTest, PostEffectsRunByDrawingOrderAndOfTwoWithTheSameOrderTheLaterOne) {
  // Models listed with their drawing orders (the sign does not count); every one carries a
  // post-processing effect. The file does not exist; the order is what the frame reads.
  struct Listed {
    int id;
    int order;
    bool shown;
  };
  const Listed listed[] = {{1, 3, true}, {2, -1, true}, {3, 3, true}, {4, 2, false}, {5, 2, true}};
  std::vector<ModelData*> objects;
  for (const Listed& l : listed) {
    auto hostObject = std::make_unique<simhost::HostObject>();
    hostObject->scene.id = l.id;
    hostObject->scene.order = l.order;
    hostObject->scene.shown = l.shown;
    TheHost().models.push_back(std::move(hostObject));
    objects.push_back(renderer_->RegisterObject(l.id, "C:\\nowhere\\thing.pmd", ObjectKindModel, 1, nullptr,
                                                nullptr, *assignments_));
    ASSERT_NE(objects.back(), nullptr);
  }
  renderer_->BeginFrame(*assignments_);
  for (ModelData* object : objects) {
    ASSERT_NE(object->mainEffect, nullptr);
    object->mainEffect->scriptOrder = ScriptOrderPostprocess;
  }

  // Two frames: the second lists into the room the first left.
  for (int frame = 0; frame < 2; ++frame) {
    renderer_->BeginFrame(*assignments_);
    EXPECT_THAT(renderer_->PostEffectObjects(), ElementsAre(objects[1], objects[4], objects[2])) << frame;
    EXPECT_TRUE(renderer_->PreEffectObjects().empty());
    ASSERT_EQ(renderer_->ObjectsByName().count("thing.pmd"), 1u);
    EXPECT_EQ(renderer_->ObjectsByName().at("thing.pmd").size(), 5u) << "hidden ones are listed by name too";
  }
}

TEST_F(SceneRendererTest, AnOffscreenTargetIsDrawnInTheFirstRepetition) {
  // One registered, listed model; its effect file does not exist, so it draws without one.
  auto hostObject = std::make_unique<simhost::HostObject>();
  hostObject->scene.id = 1;
  TheHost().models.push_back(std::move(hostObject));
  ModelData* object =
      renderer_->RegisterObject(1, "C:\\nowhere\\thing.pmd", ObjectKindModel, 1, nullptr, nullptr, *assignments_);
  ASSERT_NE(object, nullptr);
  renderer_->BeginFrame(*assignments_);
  ASSERT_NE(object->mainEffect, nullptr);
  EXPECT_TRUE(renderer_->ActiveOffScreenTargets().empty());

  // A declaration made by hand, as a texture parameter will make it.
  OffScreenData declaration;
  declaration.name = "Mirror";
  declaration.hasClearColor = true;
  declaration.clearColor = 0xFF102030;
  ASSERT_EQ(Device()->CreateTexture(128, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    declaration.texture.ReleaseAndGetAddressOf(), nullptr),
            D3D_OK);
  ASSERT_EQ(Device()->CreateDepthStencilSurface(128, 64, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                declaration.depthSurface.ReleaseAndGetAddressOf(), nullptr),
            D3D_OK);
  auto target = std::make_unique<OffScreenTarget>();
  target->declaration = &declaration;
  target->name = "Mirror";
  target->ownerId = 1;
  object->ownedOffScreenTargets.push_back(std::move(target));

  TheHost().calls.SetEnabled(true);
  renderer_->BeginFrame(*assignments_);
  EXPECT_THAT(TheHost().calls.Only({"ExpSetRenderRepeatCount"}), ElementsAre("ExpSetRenderRepeatCount(2)"));
  ASSERT_EQ(renderer_->ActiveOffScreenTargets().size(), 1u);
  EXPECT_EQ(object->offScreenEffects.count(renderer_->ActiveOffScreenTargets()[0]), 1u)
      << "every object gets the target's default effect";

  ASSERT_EQ(Device()->BeginScene(), D3D_OK);  // as the host has begun its scene
  winsim::SetTraceEnabled(true);
  winsim::TakeTrace();
  ASSERT_EQ(Device()->SetFVF(kScreenFvf), D3D_OK);
  renderer_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);  // first repetition: dropped
  EXPECT_EQ(renderer_->CurrentOffScreenTarget(), renderer_->ActiveOffScreenTargets()[0]);
  TheHost().repeatRemaining = 0;
  renderer_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);  // the frame itself: deferred
  EXPECT_EQ(renderer_->CurrentOffScreenTarget(), nullptr);
  EXPECT_THAT(winsim::TakeTrace(),
              ElementsAre("EndScene", "SetRenderTarget 0 texture#1/0", "SetDepthStencilSurface surface#1",
                          "SetViewport 0,0 128x64 z=0..1", "Clear TARGET|STENCIL color=FF102030 z=1 stencil=0",
                          "BeginScene", "EndScene", "GenerateMipSubLevels texture#1", "SetRenderTarget 0 backbuffer",
                          "SetDepthStencilSurface autodepthstencil", "SetViewport 0,0 640x480 z=0..1",
                          "BeginScene"));

  // Disabled effects ask for no repetitions from the next frame on.
  renderer_->SetEffectsEnabled(false);
  TheHost().calls.Clear();
  renderer_->BeginFrame(*assignments_);
  EXPECT_TRUE(TheHost().calls.Only({"ExpSetRenderRepeatCount"}).empty());
  EXPECT_EQ(renderer_->RepetitionsRemaining(), 1);
  Device()->EndScene();
  renderer_.reset();  // the object and its target go before the declaration
}

}  // namespace
