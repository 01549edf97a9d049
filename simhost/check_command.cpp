// The checker for effect authors: loads one effect file as the plug-in loads an effect assigned
// to an object with one subset, and prints what the log window and the error box would show.
// Output, UTF-8, one item per line: "log LINE" and "box ..." as scenes print them, then with
// --describe after a successful load
//   param NAME semantic=SEM class=CLASS type=TYPE rows=R cols=C elements=E flags=0xF
//   annotation PARAM.NAME type=TYPE value=V          after its parameter
//   technique NAME passes=N annotations=A
//   annotation TECH.NAME type=TYPE value=V           after its technique
//   pass TECH.PASS vs=0xVVVV ps=0xPPPP               after its technique's annotations
//   annotation TECH.PASS.NAME type=TYPE value=V      after its pass
// and with --bindings one "binding ..." line per parameter (simhost/bindings_report.h), and a
// "leak ..." line for every Direct3D object left alive at the end. --watch checks again whenever
// the effect file or a file it included changes.
// CLASS and TYPE are the D3DX enumerators without D3DXPC_ / D3DXPT_. Values: numbers separated
// by ",", floats with %g, bools as true/false, strings in double quotes (escaped as log lines are).
#include "simhost/check_command.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <winsim/control.h>
#include <winsim/d3dx9.h>

#include "diagnostics/LogStore.h"
#include "effect/EffectData.h"
#include "effect/EffectUpdate.h"
#include "effect/FileWriteTime.h"
#include "simhost/bindings_report.h"
#include "simhost/check_device.h"
#include "simhost/output.h"

namespace simhost {
namespace {

const char* ClassName(D3DXPARAMETER_CLASS c) {
  static const char* const kNames[] = {"SCALAR", "VECTOR", "MATRIX_ROWS", "MATRIX_COLUMNS", "OBJECT", "STRUCT"};
  return unsigned(c) < 6 ? kNames[c] : "?";
}

const char* TypeName(D3DXPARAMETER_TYPE t) {
  static const char* const kNames[] = {"VOID",      "BOOL",      "INT",           "FLOAT",          "STRING",
                                       "TEXTURE",   "TEXTURE1D", "TEXTURE2D",     "TEXTURE3D",      "TEXTURECUBE",
                                       "SAMPLER",   "SAMPLER1D", "SAMPLER2D",     "SAMPLER3D",      "SAMPLERCUBE",
                                       "PIXELSHADER", "VERTEXSHADER", "PIXELFRAGMENT", "VERTEXFRAGMENT", "UNSUPPORTED"};
  return unsigned(t) < 20 ? kNames[t] : "?";
}

std::string Utf8(const char* ansi) { return ansi ? winsim::AnsiToUtf8(ansi) : std::string(); }

// The value an annotation holds, read through the getter of its type.
std::string Value(ID3DXEffect* effect, D3DXHANDLE handle, const D3DXPARAMETER_DESC& desc) {
  if (desc.Type == D3DXPT_STRING) {
    LPCSTR text = nullptr;
    if (FAILED(effect->GetString(handle, &text)) || !text) return "?";
    return "\"" + EscapeText(Utf8(text), true) + "\"";
  }
  const UINT count = desc.Rows * desc.Columns * (desc.Elements ? desc.Elements : 1);
  if (count == 0 || desc.Class == D3DXPC_STRUCT || desc.Class == D3DXPC_OBJECT) return "";
  std::string text;
  auto add = [&text](const std::string& item) { text += (text.empty() ? "" : ",") + item; };
  if (desc.Type == D3DXPT_BOOL) {
    std::vector<BOOL> values(count);
    if (FAILED(effect->GetBoolArray(handle, values.data(), count))) return "?";
    for (BOOL b : values) add(b ? "true" : "false");
  } else if (desc.Type == D3DXPT_INT) {
    std::vector<INT> values(count);
    if (FAILED(effect->GetIntArray(handle, values.data(), count))) return "?";
    for (INT i : values) add(std::to_string(i));
  } else {
    std::vector<FLOAT> values(count);
    if (FAILED(effect->GetFloatArray(handle, values.data(), count))) return "?";
    for (FLOAT f : values) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%g", double(f));
      add(buffer);
    }
  }
  return text;
}

void Annotations(ID3DXEffect* effect, D3DXHANDLE object, UINT count, const std::string& owner, std::ostream& out) {
  for (UINT i = 0; i < count; ++i) {
    D3DXHANDLE annotation = effect->GetAnnotation(object, i);
    D3DXPARAMETER_DESC desc{};
    if (!annotation || FAILED(effect->GetParameterDesc(annotation, &desc))) continue;
    out << "annotation " << owner << "." << Utf8(desc.Name) << " type=" << TypeName(desc.Type)
        << " value=" << Value(effect, annotation, desc) << "\n";
  }
}

void Describe(ID3DXEffect* effect, std::ostream& out) {
  D3DXEFFECT_DESC effectDesc{};
  if (FAILED(effect->GetDesc(&effectDesc))) return;
  for (UINT i = 0; i < effectDesc.Parameters; ++i) {
    D3DXHANDLE parameter = effect->GetParameter(nullptr, i);
    D3DXPARAMETER_DESC desc{};
    if (!parameter || FAILED(effect->GetParameterDesc(parameter, &desc))) continue;
    const std::string name = Utf8(desc.Name);
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%X", unsigned(desc.Flags));
    out << "param " << name << " semantic=" << Utf8(desc.Semantic) << " class=" << ClassName(desc.Class)
        << " type=" << TypeName(desc.Type) << " rows=" << desc.Rows << " cols=" << desc.Columns
        << " elements=" << desc.Elements << " flags=" << flags << "\n";
    Annotations(effect, parameter, desc.Annotations, name, out);
  }
  for (UINT i = 0; i < effectDesc.Techniques; ++i) {
    D3DXHANDLE technique = effect->GetTechnique(i);
    D3DXTECHNIQUE_DESC desc{};
    if (!technique || FAILED(effect->GetTechniqueDesc(technique, &desc))) continue;
    const std::string name = Utf8(desc.Name);
    out << "technique " << name << " passes=" << desc.Passes << " annotations=" << desc.Annotations << "\n";
    Annotations(effect, technique, desc.Annotations, name, out);
    for (UINT p = 0; p < desc.Passes; ++p) {
      D3DXHANDLE pass = effect->GetPass(technique, p);
      D3DXPASS_DESC passDesc{};
      if (!pass || FAILED(effect->GetPassDesc(pass, &passDesc))) continue;
      const std::string passName = name + "." + Utf8(passDesc.Name);
      char versions[40];
      std::snprintf(versions, sizeof versions, "vs=0x%04X ps=0x%04X",
                    unsigned(D3DXGetShaderVersion(passDesc.pVertexShaderFunction) & 0xFFFF),
                    unsigned(D3DXGetShaderVersion(passDesc.pPixelShaderFunction) & 0xFFFF));
      out << "pass " << passName << " " << versions << "\n";
      Annotations(effect, pass, passDesc.Annotations, passName, out);
    }
  }
}

struct CheckOptions {
  bool describe = false;
  bool bindings = false;
};

// The file's full path, as the plug-in always gets one: resources beside the effect are found
// from its folder, whatever the current folder was.
std::string AbsolutePath(const std::string& argument) {
  std::error_code ignored;
  return std::filesystem::absolute(argument, ignored).lexically_normal().string();
}

// A file and its write time when the check read it (0: missing).
using WatchedFiles = std::vector<std::pair<std::string, uint64_t>>;

// One load of `file` with its output; `watched` receives the effect file and every file its
// compile included, with the times of the versions it read. Returns the exit status of one check.
int CheckOnce(const std::string& file, const CheckOptions& options, std::ostream& out, std::ostream& err,
              WatchedFiles& watched) {
  const std::string path = AbsolutePath(file);
  watched.assign(1, {winsim::ToWindowsPath(path), 0});
  // A regular file only: a folder is no effect file, and opening a pipe would wait for a writer.
  std::error_code notThere;
  if (!std::filesystem::is_regular_file(path, notThere) || !std::ifstream(path, std::ios::binary)) {
    err << "fennivar-sim: cannot read " << file;
    if (path != file) err << " (looked for " << path << ")";
    err << "\n";
    return 1;
  }

  // The plug-in's code runs linked in: its device, and the pool it reads from its global state.
  CheckDevice device;
  if (!device.Create()) {
    err << "fennivar-sim: no Direct3D device\n";
    return 3;
  }

  // Log lines are printed as they are written, so that a box comes after the lines before it.
  Output output(&out);
  size_t printed = LogLines().size();
  auto printLog = [&output, &printed] {
    const auto& lines = LogLines();
    for (; printed < lines.size(); ++printed) output.Log(lines[printed]);
  };
  output.SetBeforeItem(printLog);
  winsim::SetMessageBoxHandler([&output](const winsim::MessageBoxRecord& box) {
    // The plug-in has no host window here, so its boxes have no owner.
    output.Box(box.owner ? "window" : "none", box.caption, box.style, box.text);
    return IDOK;
  });

  int rc = 0;
  {
    EffectData e(device.Get(), winsim::ToWindowsPath(path), false);
    bool changed = false;
    rc = UpdateEffect(e, 1, changed);
    printLog();
    if (rc == 0 && e.effect && options.describe) Describe(e.effect.Get(), out);
    if (rc == 0 && e.effect && options.bindings) PrintBindings(e, nullptr, out);
    watched[0].second = e.fileWriteTime;
    for (const IncludedFile& include : e.includes) watched.emplace_back(include.file->path, include.writeTime);
  }  // the unload line that follows is not part of loading

  device.Release();
  winsim::SetMessageBoxHandler(nullptr);
  output.SetBeforeItem(nullptr);
  const std::vector<std::string> leaks = winsim::LiveObjects();
  for (const std::string& live : leaks) output.Leak(live);
  return rc != 0 || !leaks.empty() ? 1 : 0;
}

bool AnyChanged(const WatchedFiles& watched) {
  for (const auto& [path, time] : watched) {
    if (GetFileWriteTime(path) != time) return true;
  }
  return false;
}

}  // namespace

int WatchEffect(const std::string& file, bool describe, bool bindings, std::ostream& out, std::ostream& err,
                const std::function<bool()>& wait) {
  const CheckOptions options{describe, bindings};
  WatchedFiles watched;
  for (;;) {
    const int rc = CheckOnce(file, options, out, err, watched);
    out.flush();
    if (rc == 3) return rc;
    do {
      if (!wait()) return rc;
    } while (!AnyChanged(watched));
  }
}

bool IsCheckCommand(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--check") == 0) return true;
  return false;
}

int RunCheckCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
  std::string file;
  CheckOptions options;
  bool watch = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--describe") {
      options.describe = true;
    } else if (arg == "--bindings") {
      options.bindings = true;
    } else if (arg == "--watch") {
      watch = true;
    } else if (arg != "--check" && !arg.empty() && arg[0] != '-' && file.empty()) {
      file = arg;
    } else if (arg != "--check") {
      file.clear();
      break;
    }
  }
  if (file.empty()) {
    err << "usage: fennivar-sim --check FILE.fx [--describe] [--bindings] [--watch]\n";
    return 2;
  }
  if (watch) {
    // Until interrupted: the files are looked at ten times a second.
    return WatchEffect(file, options.describe, options.bindings, out, err, [] {
      usleep(100 * 1000);
      return true;
    });
  }
  WatchedFiles watched;
  return CheckOnce(file, options, out, err, watched);
}

}  // namespace simhost
