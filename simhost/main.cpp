// fennivar-sim: runs the plug-in in the simulated host on one scene file and prints what a user
// would see (log window, message boxes) and a line per frame; docs/scene-format.md has the forms.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <winsim/control.h>

#include "simhost/bindings_report.h"
#include "simhost/check_command.h"
#include "simhost/fault_sweep.h"
#include "simhost/output.h"
#include "simhost/preview_command.h"
#include "simhost/scene_checks.h"
#include "simhost/scene_reader.h"
#include "simhost/simulation.h"

namespace {

// Exit statuses.
constexpr int kOk = 0;
constexpr int kLeaks = 1;       // live Direct3D objects after Cleanup
constexpr int kBadInput = 2;    // usage or a malformed scene
constexpr int kNoHost = 3;      // the plug-in, the windows or the device could not be set up

// Printed to stdout for --help and to stderr for every usage error.
void Usage(std::ostream& out) {
  out << "usage: fennivar-sim [--trace] [--parameter NAME]... [--plugin PATH] [--bindings]\n"
         "                   [--dump DIR [--dump-frames LIST]] SCENE.json\n"
         "       fennivar-sim --check FILE.fx [--describe] [--bindings] [--watch]\n"
         "       fennivar-sim --preview FILE.fx [--out PNG] [--size WxH] [--plugin PATH]\n"
         "       fennivar-sim --fault-sweep SCENE.json [--fault-sweep-sample K] [--fault-sweep-jobs N]\n"
         "                    [--fault-sweep-timeout SECONDS] [--fault-sweep-list] [--plugin PATH]\n"
         "  --trace        print the device trace (\"trace\" lines)\n"
         "  --parameter NAME  also trace the effect parameter NAME: its writes and its value after each\n"
         "                 draw through its effect (implies --trace; may be repeated)\n"
         "  --plugin PATH  the plug-in to load (default: libfennivar.so beside fennivar-sim)\n"
         "  --dump DIR     draw the frames and write each one's back buffer as DIR/frame-NNNN.png and\n"
         "                 the render targets effects hold as DIR/frame-NNNN-EFFECT-PARAMETER.png\n"
         "                 (\"picture\" lines give the paths)\n"
         "  --dump-frames LIST  only these frames, e.g. 1,3,5-8\n"
         "  --bindings     after the run, print what feeds each parameter of every effect it loaded\n"
         "  --check FILE   load one effect file as the plug-in does and print its log lines and error\n"
         "                 box (exit status 1 when it fails); --describe also prints its parameters\n"
         "                 and techniques, --bindings what feeds each parameter; --watch checks\n"
         "                 again whenever the file or a file it includes changes, until interrupted\n"
         "  --preview FILE draw the effect on a lit sphere and a floor and write the picture (default\n"
         "                 FILE's name with .png; --size default 320x240)\n"
         "  --fault-sweep SCENE  play the scene once to count the plug-in's fallible calls, then once per\n"
         "                 call site failing its first call; a line per finding and a summary\n"
         "                 (exit status 4 with findings)\n"
         "  --fault-sweep-sample K  fail K of the sites, picked with a fixed seed\n"
         "  --fault-sweep-jobs N    runs at a time (default: the number of processors)\n"
         "  --fault-sweep-timeout SECONDS  time limit of a run (default: from the counting run)\n"
         "  --fault-sweep-list  print the call sites the sweep would fail, and fail none\n"
         "exit status: 0 done, 1 live Direct3D objects after Cleanup, 2 usage or malformed\n"
         "scene, 3 the host could not start (plug-in, windows or device)\n";
}

std::string DefaultPluginPath() {
  char self[PATH_MAX];
  // readlink does not terminate the text, so only `length` bytes are used. If the link cannot be
  // read, the bare library name is returned.
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "libfennivar.so";
  std::string path(self, static_cast<size_t>(length));
  // Keeps everything up to the last slash. "/opt/sim/fennivar-sim" becomes
  // "/opt/sim/libfennivar.so". With no slash, npos + 1 wraps to 0 and the bare name results.
  return path.substr(0, path.find_last_of('/') + 1) + "libfennivar.so";
}

// A whole number above 0, for the sweep's options.
bool PositiveNumber(const char* text) {
  char* end = nullptr;
  // The whole text must parse as a number above zero. "4" passes, while "4x", "0" and "" fail, and
  // the option is then treated as a usage error.
  const double value = std::strtod(text, &end);
  return end != text && *end == 0 && value > 0;
}

}  // namespace

int main(int argc, char** argv) {
  // These two commands are recognised before the loop below. That loop would reject their options
  // (e.g. --check) as usage errors.
  if (simhost::IsCheckCommand(argc, argv)) return simhost::RunCheckCommand(argc, argv, std::cout, std::cerr);
  if (simhost::IsPreviewCommand(argc, argv))
    return simhost::RunPreviewCommand(argc, argv, DefaultPluginPath(), std::cout, std::cerr);
  simhost::SimulationOptions options;
  options.pluginPath = DefaultPluginPath();
  std::string scenePath;
  std::vector<std::string> parameters;
  bool bindings = false;
  simhost::FaultSweepOptions sweep;
  bool sweeping = false;
  // Options that take a value only match when one follows. For example, a trailing "--plugin"
  // falls through to the final branch and exits with status 2.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--fault-sweep" && i + 1 < argc) {
      sweeping = true;
      // The sweep's scene comes from this option's value, not from the positional argument.
      sweep.scenePath = argv[++i];
    } else if (arg == "--fault-sweep-sample" && i + 1 < argc && PositiveNumber(argv[i + 1])) {
      sweep.sample = std::atoi(argv[++i]);
    } else if (arg == "--fault-sweep-jobs" && i + 1 < argc && PositiveNumber(argv[i + 1])) {
      sweep.jobs = std::atoi(argv[++i]);
    } else if (arg == "--fault-sweep-timeout" && i + 1 < argc && PositiveNumber(argv[i + 1])) {
      sweep.timeoutSeconds = std::atof(argv[++i]);
    } else if (arg == "--fault-sweep-list") {
      sweep.listOnly = true;
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--parameter" && i + 1 < argc) {
      // Tracing a parameter needs the device trace, so --parameter also turns on --trace.
      options.trace = true;
      parameters.push_back(argv[++i]);
    } else if (arg == "--plugin" && i + 1 < argc) {
      // Made absolute: dlopen would look a bare name up in the library path, not here.
      std::error_code ignored;
      options.pluginPath = std::filesystem::absolute(argv[++i], ignored).lexically_normal().string();
    } else if (arg == "--bindings") {
      bindings = true;
    } else if (arg == "--dump" && i + 1 < argc) {
      options.pictures.directory = argv[++i];
    } else if (arg == "--dump-frames" && i + 1 < argc) {
      std::string error;
      if (!simhost::ParseFrameList(argv[++i], options.pictures.frames, error)) {
        std::cerr << "fennivar-sim: " << error << "\n";
        return kBadInput;
      }
    } else if (arg == "--help" || arg == "-h") {
      Usage(std::cout);
      return kOk;
    } else if (!arg.empty() && arg[0] != '-' && scenePath.empty()) {
      scenePath = arg;
    } else {
      Usage(std::cerr);
      return kBadInput;
    }
  }
  if (sweeping) {
    // A sweep takes its scene from --fault-sweep, so an extra positional scene is refused.
    if (!scenePath.empty()) {
      Usage(std::cerr);
      return kBadInput;
    }
    sweep.pluginPath = options.pluginPath;
    // sysconf returns -1 when the count is unknown, and max keeps at least one job.
    if (sweep.jobs == 0) sweep.jobs = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    return simhost::RunFaultSweep(sweep, std::cout, std::cerr);
  }
  if (scenePath.empty()) {
    Usage(std::cerr);
    return kBadInput;
  }

  simhost::Scene scene;
  std::string error;
  // The scene is read and checked before any host setup, so a malformed file exits with status 2
  // without loading the plug-in.
  if (!simhost::ReadSceneFile(scenePath, scene, error, simhost::SimulatedHostChecks())) {
    std::cerr << "fennivar-sim: " << error << "\n";
    return kBadInput;
  }

  // The folder is made before the run, so a bad path fails early with status 2. Rendering is
  // switched on only when pictures are wanted.
  if (!options.pictures.directory.empty()) {
    std::error_code failed;
    std::filesystem::create_directories(options.pictures.directory, failed);
    if (failed) {
      std::cerr << "fennivar-sim: cannot make the folder " << options.pictures.directory << ": " << failed.message() << "\n";
      return kBadInput;
    }
    winsim::SetRendering(true);
  }
  winsim::SetTracedParameters(parameters);
  simhost::Output output(&std::cout);
  simhost::Simulation simulation(std::move(scene), output, options);
  if (!simulation.Start(error)) {
    // Finish is called on this failure path as well as after the timeline.
    simulation.Finish();
    std::cerr << "fennivar-sim: " << error << "\n";
    return kNoHost;
  }
  simulation.RunTimeline();
  // A non-empty result from Finish means Direct3D objects outlived Cleanup, which gives exit
  // status 1 below.
  const bool leaked = !simulation.Finish().empty();
  // Bindings are printed after Finish from the log lines Output kept. A non-zero result exits with
  // status 3 and takes precedence over the leak status.
  if (bindings && simhost::PrintRunBindings(simulation.SceneData(), output.LinesOf("log"), std::cout) != 0) {
    std::cerr << "fennivar-sim: no Direct3D device for --bindings\n";
    return kNoHost;
  }
  return leaked ? kLeaks : kOk;
}
