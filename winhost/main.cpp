// fennivar-host: plays a scene file on the real Win32 and Direct3D 9 (Windows, or Wine) with the
// real Fennivar.dll, printing the same lines as fennivar-sim (docs/scene-format.md, docs/wine.md).
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "session.h"
#include "simhost/output.h"
#include "simhost/scene_reader.h"

namespace {

constexpr int kOk = 0;
constexpr int kLeaks = 1;
constexpr int kBadInput = 2;
constexpr int kNoHost = 3;

void Usage(std::ostream& out) {
  out << "usage: fennivar-host [--plugin PATH] [--dump DIR] [--probe X,Y]... [--menus] SCENE.json\n"
         "  --plugin PATH  the plug-in to load (default: Fennivar.dll beside fennivar-host)\n"
         "  --dump DIR     write the back buffer of every frame as DIR\\frame-NNNN.png, and the\n"
         "                 mapping dialog at every \"show\" step as DIR\\dialog-NN.png\n"
         "  --probe X,Y    print the back buffer's pixel X,Y after every frame (\"pixel\" lines)\n"
         "  --menus        print the menu bar after start-up and every command (\"menu\" lines)\n"
         "exit status: 0 done, 1 something outlived Cleanup and FreeLibrary, 2 usage or malformed\n"
         "scene, 3 the host could not start (plug-in, windows or device)\n";
}

std::string DefaultPluginPath() {
  char self[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  std::string path(self, length);
  return path.substr(0, path.find_last_of("\\/") + 1) + "Fennivar.dll";
}

}  // namespace

int main(int argc, char** argv) {
  winhost::SessionOptions options;
  options.pluginPath = DefaultPluginPath();
  std::string scenePath;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--plugin" && i + 1 < argc) {
      options.pluginPath = argv[++i];
    } else if (arg == "--dump" && i + 1 < argc) {
      options.dumpFolder = argv[++i];
    } else if (arg == "--probe" && i + 1 < argc) {
      winhost::PixelProbe probe;
      if (std::sscanf(argv[++i], "%d,%d", &probe.x, &probe.y) != 2) {
        Usage(std::cerr);
        return kBadInput;
      }
      options.probes.push_back(probe);
    } else if (arg == "--menus") {
      options.menus = true;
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
  if (scenePath.empty()) {
    Usage(std::cerr);
    return kBadInput;
  }
  simhost::Scene scene;
  std::string error;
  if (!simhost::ReadSceneFile(scenePath, scene, error)) {
    std::cerr << "fennivar-host: " << error << "\n";
    return kBadInput;
  }
  simhost::Output output(&std::cout);
  winhost::Session session(std::move(scene), output, options);
  if (!session.Start(error)) {
    session.Finish();
    std::cerr << "fennivar-host: " << error << "\n";
    return kNoHost;
  }
  session.RunTimeline();
  const int status = session.Finish() ? kOk : kLeaks;
  // Everything is released and checked; the process ends here rather than in the runtime's
  // teardown, where under Wine a thread left behind (GDI+'s) now and then got the process
  // killed instead of ending with its status.
  std::cout.flush();
  std::cerr.flush();
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  return status;
}
