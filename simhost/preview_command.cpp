// The preview: a scene made for the effect file, one frame drawn, its back buffer kept.
#include "simhost/preview_command.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>
#include <winsim/control.h>

#include "simhost/output.h"
#include "simhost/scene_reader.h"
#include "simhost/simulation.h"

namespace simhost {
namespace {

// kUsage also covers a missing effect file and a preview scene the reader refuses, not only bad
// arguments.
constexpr int kOk = 0, kFailed = 1, kUsage = 2, kNoHost = 3;

void Usage(std::ostream& err) {
  err << "usage: fennivar-sim --preview FILE.fx [--out PNG] [--size WxH] [--plugin PATH]\n"
         "  draws the effect on a lit sphere and a floor, as the plug-in draws it for an object, and\n"
         "  writes the picture to PNG (default: the effect's name with .png, in the current folder)\n";
}

// A sphere model and a floor accessory named after the effect, so that both take it as the
// plug-in finds an object's effect: by the object's file name.
std::string PreviewScene(const std::string& stem, int width, int height) {
  // Only the sphere's subset gets this material; the floor keeps the reader's default material.
  nlohmann::json material = {{"diffuse", {0.9, 0.85, 0.8, 1}}, {"specular", {0.4, 0.4, 0.4, 1}}, {"power", 20}};
  // The window and the back buffer get the same size, and the timeline is a single frame, so
  // exactly one picture is drawn. Both files are relative names that the reader resolves against
  // the folder passed with the scene text.
  nlohmann::json scene = {
      {"window", {{"language", "english"}, {"size", {width, height}}}},
      {"device", {{"backBuffer", {width, height}}}},
      {"camera", {{"eye", {0, 7, -17}}, {"at", {0, 2.5, 0}}, {"fov", 30}}},
      {"light", {{"direction", {-0.5, -1, 0.5}}}},
      {"models",
       {{{"id", 1},
         {"file", stem + ".pmd"},
         {"mesh", {{"shape", "sphere"}, {"radius", 2.5}, {"position", {0, 2.5, 0}}}},
         {"subsets", {{{"material", material}, {"draws", {"object"}}, {"toon", true}}}}}}},
      {"accessories",
       {{{"id", 2},
         {"file", stem + ".x"},
         {"mesh", {{"shape", "plane"}, {"size", {16, 16}}}},
         {"subsets", {{{"draws", {"shadow", "object"}}}}}}}},
      {"timeline", {{{"frames", 1}}}}};
  // The scene travels as JSON text and goes through ReadSceneText, so it gets the same defaults
  // and checks as a scene file.
  return scene.dump();
}

}  // namespace

// Only the first argument is looked at; --preview elsewhere is not a preview command.
bool IsPreviewCommand(int argc, char** argv) { return argc >= 2 && std::string(argv[1]) == "--preview"; }

int RunPreviewCommand(int argc, char** argv, const std::string& pluginPath, std::ostream& out, std::ostream& err) {
  std::string effectPath, outPath;
  SimulationOptions options;
  options.pluginPath = pluginPath;
  int width = 320, height = 240;
  // An option whose value is missing, a second positional argument or any unknown dash option ends
  // in the usage text.
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      outPath = argv[++i];
    } else if (arg == "--size" && i + 1 < argc) {
      const std::string size = argv[++i];
      int used = 0;
      // %n records how many characters were consumed without counting as a conversion, so
      // "320x240" gives 2 with used 7, while "320x240px" gives used 7 against a length of 9 and is
      // refused.
      if (std::sscanf(size.c_str(), "%dx%d%n", &width, &height, &used) != 2 || used != int(size.size()) || width < 16 ||
          height < 16 || width > 4096 || height > 4096) {
        err << "fennivar-sim: bad size \"" << size << "\" (expected WxH from 16x16 to 4096x4096)\n";
        return kUsage;
      }
    } else if (arg == "--plugin" && i + 1 < argc) {
      options.pluginPath = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && effectPath.empty()) {
      effectPath = arg;
    } else {
      Usage(err);
      return kUsage;
    }
  }
  if (effectPath.empty()) {
    Usage(err);
    return kUsage;
  }
  // The absolute path gives a real parent folder even for a bare "fx.fx", and the scene's relative
  // file names then resolve beside the effect.
  const std::filesystem::path effect = std::filesystem::absolute(effectPath);
  if (!std::filesystem::is_regular_file(effect)) {
    err << "fennivar-sim: " << effectPath << ": no such file\n";
    return kUsage;
  }
  const std::string stem = effect.stem().string();
  // The stem is also the name of both scene objects, e.g. "glow.fx" gives glow.pmd, glow.x and by
  // default glow.png in the current folder.
  if (outPath.empty()) outPath = stem + ".png";

  Scene scene;
  std::string error;
  if (!ReadSceneText(PreviewScene(stem, width, height), effect.parent_path().string(), scene, error)) {
    err << "fennivar-sim: " << error << "\n";
    return kUsage;
  }
  // The process id keeps simultaneous previews from writing into the same picture folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("fennivar-preview-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  options.pictures.directory = folder.string();
  winsim::SetRendering(true);

  Output output;
  int status = kOk;
  {
    // The block ends the simulation's lifetime before its output is read and the picture is
    // copied.
    Simulation simulation(std::move(scene), output, options);
    if (!simulation.Start(error)) {
      // Finish is called even when Start fails, and its result is ignored on that path.
      simulation.Finish();
      err << "fennivar-sim: " << error << "\n";
      status = kNoHost;
    } else {
      simulation.RunTimeline();
      // A non-empty result from Finish sets status 1, yet the picture is still copied below.
      if (!simulation.Finish().empty()) status = kFailed;
    }
  }
  // What the effect caused: the log between the plug-in's start-up report and its shutdown, boxes,
  // skipped draws.
  bool inFrames = false;
  // The ShaderVersion and Terminating lines only switch the filter and are never printed; a bare
  // "log " is dropped; box, render and leak lines are printed wherever they appear.
  for (const std::string& line : output.Lines()) {
    if (line.rfind("log ShaderVersion: ", 0) == 0) inFrames = true;
    else if (line.rfind("log Terminating ", 0) == 0) inFrames = false;
    else if ((line.rfind("log ", 0) == 0 && inFrames && line != "log ") || line.rfind("box ", 0) == 0 ||
             line.rfind("render ", 0) == 0 || line.rfind("leak ", 0) == 0)
      out << line << "\n";
  }
  std::error_code failed;
  if (status != kNoHost) {
    // The single frame's picture is expected as frame-0001.png in the pictures folder; it is
    // copied for statuses 0 and 1.
    std::filesystem::copy_file(folder / "frame-0001.png", outPath, std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) {
      err << "fennivar-sim: cannot write " << outPath << ": " << failed.message() << "\n";
      status = kFailed;
    } else {
      out << "picture " << outPath << "\n";
    }
  }
  // The error code is reused here so a failed removal neither throws nor changes the status.
  std::filesystem::remove_all(folder, failed);
  return status;
}

}  // namespace simhost
