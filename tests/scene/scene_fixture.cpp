// The scene tests' fixture.
#include "scene/scene_fixture.h"

#include <winsim/control.h>

#include "simhost/scene_checks.h"
#include "simhost/scene_reader.h"
#include "support/live_objects.h"

// Clears the simulated desktop first, so windows, menus and message boxes left by an earlier test
// cannot show up in this one.
void SceneTest::SetUp() { winsim::ResetDesktop(); }

// A test that started a scene but never called FinishWithoutLeaks is marked failed, and Finish
// still runs so the plug-in's Cleanup happens before the simulation is destroyed.
void SceneTest::TearDown() {
  if (sim && !finished_) {
    ADD_FAILURE() << "a scene test must end with FinishWithoutLeaks()";
    sim->Finish();
  }
  // The simulation is destroyed before the desktop is reset, so the reset happens only after the
  // simulation is gone.
  sim.reset();
  winsim::ResetDesktop();
  // Start may have turned rendering on for pictures, so it is turned off here for the next test.
  winsim::SetRendering(false);
}

std::string SceneTest::PluginPath() { return FENNIVAR_BINARY_DIR "/bin/libfennivar.so"; }

simhost::Simulation& SceneTest::Start(const std::string& json, const std::string& pluginPath,
                                      const std::string& folder) {
  simhost::Scene scene;
  std::string error;
  // EXPECT rather than ASSERT: a scene that fails to read is reported, and the scene as it stands
  // is still started.
  EXPECT_TRUE(simhost::ReadSceneText(json, folder, scene, error,
                                     simhost::SimulatedHostChecks()))
      << error;
  return Start(std::move(scene), pluginPath);
}

simhost::Simulation& SceneTest::Start(simhost::Scene scene, const std::string& pluginPath) {
  // Cleared on every Start, so TearDown checks the scene started last.
  finished_ = false;
  std::string error;
  simhost::SimulationOptions options;
  options.pluginPath = pluginPath;
  options.recordCalls = true;
  options.trace = traceDevice;
  options.pictures = pictures;
  // Frames are drawn only when a picture directory is set; an empty directory keeps rendering off.
  winsim::SetRendering(!pictures.directory.empty());
  sim = std::make_unique<simhost::Simulation>(std::move(scene), output, options);
  EXPECT_TRUE(sim->Start(error)) << error;
  return *sim;
}

void SceneTest::FinishWithoutLeaks() {
  ASSERT_TRUE(sim) << "no scene was started";
  const std::vector<std::string> leaks = sim->Finish();
  // Set right after Finish and before the checks, so a failing expectation below does not make
  // TearDown call Finish a second time.
  finished_ = true;
  EXPECT_TRUE(leaks.empty()) << "leaks printed after Cleanup";
  EXPECT_TRUE(NoLiveDirect3DObjects());
  // A module that stays loaded would carry its log and flags into the next scene.
  EXPECT_TRUE(sim->Unloaded()) << "dlclose left the plug-in loaded";
}

// The driver line matches the reader's default driverVersion, 1.2.3.4.
std::vector<std::string> StartUpLog() {
  return {"Fennivar  ver.0.22", "", "Device: HAL: winsim Software Adapter (driver: 1.2.3.4)",
          "ShaderVersion: vs_3_0, ps_3_0", "", ""};
}
