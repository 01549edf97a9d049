// Scene tests of render targets: the real plug-in in the simulated host with the device trace
// on, a folder of the test's own for effects and images written by the test, and ways to cut
// the trace into the frame's repetitions.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <winsim/control.h>

#include "scene/scene_fixture.h"

class TargetSceneTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    traceDevice = true;
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("fennivar-targets-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    SceneTest::TearDown();
    winsim::ClearFaults();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Writes `bytes` to `name` in the test's folder; the file's Windows path, for scenes.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return Path(name);
  }
  std::string Path(const std::string& name) const { return winsim::ToWindowsPath((folder_ / name).string()); }
  // A Windows path in JSON: its backslashes doubled.
  std::string Json(const std::string& path) const {
    std::string text;
    for (char c : path) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return text;
  }

  static bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  // The trace lines of the last frame: from the host's Clear before its BeginScene on.
  std::vector<std::string> LastFrameTrace() const {
    const std::vector<std::string> trace = Printed("trace");
    if (trace.empty()) return {};
    auto present = std::find(trace.rbegin() + 1, trace.rend(), "Present");
    return {present == trace.rend() ? trace.begin() : present.base(), trace.end()};
  }

  // The parts of a frame's trace between its BeginScene ... EndScene pairs, in order: the
  // repetitions of the scene (the plug-in ends one scene and begins the next between them).
  static std::vector<std::vector<std::string>> Scenes(const std::vector<std::string>& frame) {
    std::vector<std::vector<std::string>> scenes;
    for (const std::string& line : frame) {
      if (line == "BeginScene") scenes.emplace_back();
      if (!scenes.empty()) scenes.back().push_back(line);
    }
    return scenes;
  }
  // What happened between two scenes: the lines after the EndScene that closes scene `index`
  // up to the next BeginScene.
  static std::vector<std::string> Between(const std::vector<std::string>& frame, size_t index) {
    size_t seen = 0;
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : frame) {
      if (line == "EndScene") {
        if (seen++ == index) {
          inside = true;
          continue;
        }
      }
      if (inside && line == "BeginScene") break;
      if (inside) lines.push_back(line);
    }
    return lines;
  }

  static std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
      if (StartsWith(line, prefix)) found.push_back(line);
    }
    return found;
  }

  // The name of the effect (effect#N) that began `technique` in `trace`, or "".
  static std::string EffectOf(const std::vector<std::string>& trace, const std::string& technique) {
    for (const std::string& line : trace) {
      if (StartsWith(line, "Begin effect#") && Has(line, " technique=" + technique + " "))
        return line.substr(6, line.find(' ', 6) - 6);
    }
    return "";
  }

  // The live Direct3D objects whose description contains `part`.
  static std::vector<std::string> LiveWith(const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& object : winsim::LiveObjects()) {
      if (Has(object, part)) found.push_back(object);
    }
    return found;
  }

  size_t LogCount(const std::string& prefix) const { return Matching(Printed("log"), prefix).size(); }

 private:
  std::filesystem::path folder_;
};
