// The fixture of the scene tests: the real plug-in in a simulated host built from a scene given
// as JSON text, with every call between them recorded. Every test ends with FinishWithoutLeaks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "simhost/output.h"
#include "simhost/simulation.h"

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Reads the scene and starts it: the plug-in is loaded and Initialize has run. File names in
  // the scene are relative to `folder`.
  simhost::Simulation& Start(const std::string& json, const std::string& pluginPath = PluginPath(),
                             const std::string& folder = FENNIVAR_SOURCE_DIR "/tests/scene");
  // The same for a scene read already (or changed after reading).
  simhost::Simulation& Start(simhost::Scene scene, const std::string& pluginPath = PluginPath());
  // Shutdown, then no live Direct3D object may remain.
  void FinishWithoutLeaks();

  static std::string PluginPath();

  // What was printed so far, by kind, without the kind ("log", "box", "event", "frame").
  std::vector<std::string> Printed(const char* kind) const { return output.LinesOf(kind); }
  // The calls recorded between host and plug-in.
  const simhost::CallRecord& Calls() const { return simhost::HostNow().calls; }

  simhost::Output output;
  std::unique_ptr<simhost::Simulation> sim;
  // Set before Start: the device trace is printed as "trace" lines.
  bool traceDevice = false;
  // Set before Start: the frames are drawn and written as PNG files ("picture" lines).
  simhost::PictureOptions pictures;

 private:
  bool finished_ = false;
};

// The banner and the device report that start the log of a default HAL device.
std::vector<std::string> StartUpLog();
