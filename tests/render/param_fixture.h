// Fixture of the parameter-setter tests: effects loaded from a few declarations, ModelData
// objects beside the simulated host's lists, the frame's globals reset around each test, and
// readers of the values the effect received.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "render/render_fixture.h"
#include "scene/FrameClock.h"
#include "scene/FrameSnapshot.h"
#include "scene/ModelData.h"
#include "scene/MouseState.h"

class ParamTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ResetGlobals();
  }
  void TearDown() override {
    effects_.clear();
    objects_.clear();
    Plugin().hostEffectParams = HostEffectParams{};
    ResetGlobals();
    RenderTest::TearDown();
  }

  // `declarations` before a minimal technique, loaded as the plug-in loads effects; the test
  // stops when it does not load.
  EffectData& LoadParams(const std::string& declarations) {
    int rc = -1;
    effects_.push_back(Load(EffectWith(declarations), rc));
    EffectData& e = *effects_.back();
    EXPECT_EQ(rc, 0) << e.messages;
    EXPECT_TRUE(e.effect) << e.messages;
    return e;
  }

  // A ModelData of `kind` listed by the host at `hostIndex` this frame.
  ModelData& NewObject(int kind, int id, int hostIndex = 0, int drawingOrder = 1, const char* path = "C:\\m\\a.pmd",
                       ID3DXBuffer* materials = nullptr) {
    objects_.push_back(std::make_unique<ModelData>(Device(), id, path, kind, 1, materials, nullptr));
    ModelData& object = *objects_.back();
    object.hostIndex = hostIndex;
    object.drawingOrder = drawingOrder;
    object.shown = true;
    return object;
  }

  simhost::HostObject& AddHostObject(simhost::ObjectKind kind, int id) {
    auto object = std::make_unique<simhost::HostObject>();
    object->scene.kind = kind;
    object->scene.id = id;
    auto& list = kind == simhost::ObjectKind::Model ? TheHost().models : TheHost().accessories;
    list.push_back(std::move(object));
    return *list.back();
  }

  static D3DXHANDLE Handle(const EffectData& e, const char* name) {
    return e.effect->GetParameterByName(nullptr, name);
  }
  static D3DXMATRIX Matrix(const EffectData& e, const char* name) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    EXPECT_EQ(e.effect->GetMatrix(Handle(e, name), &m), D3D_OK) << name;
    return m;
  }
  static std::vector<float> Floats(const EffectData& e, const char* name, int count) {
    std::vector<float> values(static_cast<size_t>(count), -1234.0f);
    EXPECT_EQ(e.effect->GetFloatArray(Handle(e, name), values.data(), static_cast<UINT>(count)), D3D_OK) << name;
    return values;
  }
  static bool Bool(const EffectData& e, const char* name) {
    BOOL value = FALSE;
    EXPECT_EQ(e.effect->GetBool(Handle(e, name), &value), D3D_OK) << name;
    return value != FALSE;
  }

  static std::vector<float> Values(const D3DXMATRIX& m) { return std::vector<float>(&m._11, &m._11 + 16); }
  static D3DXMATRIX Identity() {
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
  }
  // `m` inverted and then transposed as the variant bits of a matrix semantic ask.
  static D3DXMATRIX Variant(D3DXMATRIX m, bool inverse, bool transpose) {
    if (inverse) D3DXMatrixInverse(&m, nullptr, &m);
    if (transpose) D3DXMatrixTranspose(&m, &m);
    return m;
  }
  // A matrix with no two equal entries that has an inverse.
  static D3DXMATRIX Sample(float seed) {
    return D3DXMATRIX(2 + seed, 0.5f, 0.25f, 0, 0.1f, 3 + seed, 0.2f, 0, 0.3f, 0.4f, 4 + seed, 0, 5 + seed, 6, 7, 1);
  }

 private:
  static void ResetGlobals() {
    CurrentFrameSnapshot() = FrameSnapshot{};
    CurrentFrameClock() = FrameClock{};
    CurrentMouseState() = MouseState{};
  }

  std::vector<std::unique_ptr<EffectData>> effects_;
  std::vector<std::unique_ptr<ModelData>> objects_;
};

// Matrices compare per entry with a relative tolerance (inverses are computed in floats).
inline ::testing::AssertionResult NearMatrix(const D3DXMATRIX& actual, const D3DXMATRIX& expected) {
  for (int i = 0; i < 16; ++i) {
    const float a = (&actual._11)[i], b = (&expected._11)[i];
    if (std::fabs(a - b) > 1e-4f * std::max(1.0f, std::fabs(b))) {
      std::string text;
      for (int j = 0; j < 16; ++j)
        text += std::to_string((&actual._11)[j]) + "/" + std::to_string((&expected._11)[j]) + (j % 4 == 3 ? "\n" : " ");
      return ::testing::AssertionFailure() << "entry " << i << " differs (actual/expected):\n" << text;
    }
  }
  return ::testing::AssertionSuccess();
}
