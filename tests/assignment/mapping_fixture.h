// Fixture of the mapping-file tests: a registry of real objects and an assignment model on the
// test device, the host's folder set to the test folder, and the queued requests as text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "assignment/BaseDirectory.h"
#include "assignment/EffectTables.h"
#include "assignment/MappingFile.h"
#include "assignment/file_fixture.h"
#include "render/model_fixture.h"

class MappingFileTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    base_ = Path("x");
    base_.pop_back();
    SetBaseDirectory(base_);
  }
  void TearDown() override {
    // A test that played the plug-in's scene leaves nothing of it behind.
    Plugin().assignmentModel.reset();
    Plugin().sceneRenderer.reset();
    SetBaseDirectory("");
    UseLanguage(false);
    if (window_) DestroyWindow(window_);
    ModelTest::TearDown();
  }

  // The host's folder (the test folder) with its trailing backslash.
  const std::string& Base() const { return base_; }
  MappingScene Scene(MappingUndo* undo = nullptr) { return MappingScene{Registry(), Model(), nullptr, undo}; }

  // An object as the host creates it, at drawing order `order`.
  ModelData* Add(int id, const std::string& path, int kind, int order, int subsets = 1) {
    ModelData* object = Create(id, path, kind, subsets);
    object->drawingOrder = order;
    return object;
  }
  // Gives `object` a main effect that runs as post-processing.
  void MakeCarrier(ModelData& object, const std::string& path) {
    object.mainEffect = NewEffect(path);
    object.mainEffect->scriptClass = ScriptClassScene;
    object.mainEffect->scriptOrder = ScriptOrderPostprocess;
  }

  bool Load(const std::string& path, HWND owner = nullptr, MappingUndo* undo = nullptr) {
    MappingScene scene = Scene(undo);
    return LoadMappingFile(path, owner, scene);
  }

  // The queued main-target requests as "id:subset=value".
  std::vector<std::string> MainQueue() {
    std::vector<std::string> queue;
    for (const MainAssignment& a : Model().MainAssignments()) {
      queue.push_back(std::to_string(a.objectId) + ":" + std::to_string(a.subset) + "=" + a.value);
    }
    return queue;
  }
  // The queued offscreen requests as "owner/target id:subset=value".
  std::vector<std::string> OffScreenQueue() {
    std::vector<std::string> queue;
    for (const OffScreenAssignment& a : Model().OffScreenAssignments()) {
      queue.push_back(std::to_string(a.ownerId) + "/" + a.targetName + " " + std::to_string(a.objectId) + ":" +
                      std::to_string(a.subset) + "=" + a.value);
    }
    return queue;
  }

  // A window to own the loader's boxes.
  HWND Owner() {
    if (!window_) {
      WNDCLASSA windowClass{};
      windowClass.lpfnWndProc = DefWindowProcA;
      windowClass.lpszClassName = "FvmTestDialog";
      RegisterClassA(&windowClass);
      window_ = CreateWindowExA(0, "FvmTestDialog", "Mapping", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
    }
    return window_;
  }

 private:
  std::string base_;
  HWND window_ = nullptr;
};
