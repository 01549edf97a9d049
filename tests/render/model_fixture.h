// Fixture of the object registry and assignment tests: a registry and an assignment model on
// the test device, host objects to register, and offscreen targets declared by hand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "assignment/EffectAssignmentModel.h"
#include "effect/EffectData.h"
#include "render/render_fixture.h"
#include "scene/ModelData.h"
#include "scene/ObjectRegistry.h"
#include "texture/OffScreenData.h"

class ModelTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    model_ = std::make_unique<EffectAssignmentModel>(Device());
  }
  void TearDown() override {
    registry_.Clear();
    model_.reset();
    declarations_.clear();
    RenderTest::TearDown();
  }

  EffectAssignmentModel& Model() { return *model_; }
  ObjectRegistry& Registry() { return registry_; }

  // A model in the host's list with these bone and morph names.
  void AddHostModel(int id, std::vector<std::string> bones = {}, std::vector<std::string> morphs = {}) {
    auto object = std::make_unique<simhost::HostObject>();
    object->scene.id = id;
    object->boneNames = std::move(bones);
    object->morphNames = std::move(morphs);
    TheHost().models.push_back(std::move(object));
  }

  // Registers an object from `path` with no interfaces, as the host would create it.
  ModelData* Create(int id, const std::string& path, int kind = ObjectKindModel, int subsets = 1) {
    return registry_.Register(Device(), id, path.c_str(), kind, subsets, nullptr, nullptr, *model_);
  }

  // A target declared by `owner`'s main effect with these DefaultEffect rules, and a small render
  // texture (a target without one is left out of the frame).
  OffScreenTarget* Declare(ModelData& owner, const std::string& name, std::vector<DefaultEffectRule> rules = {}) {
    auto declaration = std::make_unique<OffScreenData>();
    declaration->name = name;
    declaration->rules = std::move(rules);
    EXPECT_EQ(Device()->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                      declaration->texture.ReleaseAndGetAddressOf(), nullptr),
              D3D_OK);
    auto target = std::make_unique<OffScreenTarget>();
    target->declaration = declaration.get();
    target->name = name;
    target->ownerId = owner.id;
    declarations_.push_back(std::move(declaration));
    owner.ownedOffScreenTargets.push_back(std::move(target));
    return owner.ownedOffScreenTargets.back().get();
  }

  // The path of an object's effect, "hide" when it has none, "none" for an empty path.
  static std::string Text(const EffectData* effect) {
    if (!effect) return "hide";
    return effect->path.empty() ? "none" : effect->path;
  }

 private:
  std::unique_ptr<EffectAssignmentModel> model_;
  ObjectRegistry registry_;
  std::vector<std::unique_ptr<OffScreenData>> declarations_;
};
