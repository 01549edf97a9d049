// Naming call sites through addr2line, and the table of failures the user must hear of.
#include "simhost/fault_expectations.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace simhost {
namespace {

struct Frame {
  std::string function;
  std::string line;  // "File.cpp:42"
};

// "ns::Class::Method(int, char const*) const" -> "ns::Class::Method".
std::string WithoutArguments(std::string name) {
  const size_t clone = name.find(" [clone ");
  if (clone != std::string::npos) name.resize(clone);
  if (name.size() > 6 && name.compare(name.size() - 6, 6, " const") == 0) name.resize(name.size() - 6);
  if (name.empty() || name.back() != ')') return name;
  int depth = 0;
  for (size_t i = name.size(); i-- > 0;) {
    if (name[i] == ')') ++depth;
    if (name[i] == '(' && --depth == 0) return name.substr(0, i);
  }
  return name;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The frames (inlined ones first) of each offset, from the plug-in's debug information.
std::map<uintptr_t, std::vector<Frame>> Symbolize(const std::string& pluginPath, const std::vector<uintptr_t>& offsets) {
  std::map<uintptr_t, std::vector<Frame>> frames;
  constexpr size_t kBatch = 2000;  // addresses per command line
  for (size_t first = 0; first < offsets.size(); first += kBatch) {
    std::string command = "addr2line -a -f -C -i -s -e " + Quoted(pluginPath);
    char hex[24];
    for (size_t i = first; i < offsets.size() && i < first + kBatch; ++i) {
      std::snprintf(hex, sizeof hex, " 0x%zx", static_cast<size_t>(offsets[i]));
      command += hex;
    }
    command += " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return frames;
    std::string text;
    char buffer[8192];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    std::istringstream lines(text);
    std::string line;
    std::vector<Frame>* current = nullptr;
    while (std::getline(lines, line)) {
      if (line.rfind("0x", 0) == 0) {
        current = &frames[static_cast<uintptr_t>(std::strtoull(line.c_str(), nullptr, 16))];
        continue;
      }
      if (!current) continue;
      Frame frame{WithoutArguments(line), ""};
      if (std::getline(lines, line)) frame.line = line.substr(0, line.find(' '));
      if (frame.function != "??") current->push_back(std::move(frame));
    }
  }
  return frames;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The function's own name without its qualification and template arguments:
// "fennivar::RunPass<fennivar::X::{lambda(bool)#1}>" -> "RunPass".
std::string_view ShortName(std::string_view name) {
  int depth = 0;
  size_t start = 0, end = name.size();
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<' || c == '(' || c == '{') {
      if (depth == 0 && c == '<' && end == name.size()) end = i;
      ++depth;
    } else if ((c == '>' || c == ')' || c == '}') && depth > 0) {
      --depth;
    } else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      start = i + 2;
      end = name.size();
      ++i;
    }
  }
  return name.substr(start, end > start ? end - start : 0);
}

bool OnStack(const SiteDescription& site, std::string_view function) {
  for (const std::string& name : site.functions) {
    if (ShortName(name) == function) return true;
  }
  return false;
}

}  // namespace

std::vector<SiteDescription> DescribeFaultSites(const std::string& pluginPath, const std::vector<FaultSite>& sites) {
  std::vector<uintptr_t> offsets;
  for (const FaultSite& site : sites) offsets.insert(offsets.end(), site.chain.begin(), site.chain.end());
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  const std::map<uintptr_t, std::vector<Frame>> frames = Symbolize(pluginPath, offsets);

  std::vector<SiteDescription> descriptions;
  for (const FaultSite& site : sites) {
    SiteDescription description;
    std::string firstLine;
    for (uintptr_t offset : site.chain) {
      auto found = frames.find(offset);
      if (found == frames.end() || found->second.empty()) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "+0x%zx", static_cast<size_t>(offset));
        description.functions.push_back(hex);
        continue;
      }
      for (const Frame& frame : found->second) {
        if (firstLine.empty()) firstLine = frame.line;
        description.functions.push_back(frame.function);
      }
    }
    // The innermost function with its line, then the callers up to the callback.
    constexpr size_t kShown = 6;
    for (size_t i = 0; i < description.functions.size() && i < kShown; ++i) {
      if (i) description.where += " < ";
      description.where += std::string(ShortName(description.functions[i]));
      if (i == 0 && !firstLine.empty()) description.where += " (" + firstLine + ")";
    }
    if (description.functions.size() > kShown) description.where += " < ...";
    descriptions.push_back(std::move(description));
  }
  return descriptions;
}

bool MessageNeeded(std::string_view method, const SiteDescription& site) {
  // Failures the user is told of: whatever stops an effect, a texture, a target or an animation
  // from being made, a file from being read, or the plug-in from starting or being reset.
  const bool creation =
      StartsWith(method, "IDirect3DDevice9::Create") || StartsWith(method, "D3DXCreate") ||
      StartsWith(method, "D3DXCompileShader") || StartsWith(method, "D3DXFill") ||
      StartsWith(method, "D3DXGetImageInfo") || method == "ID3DXEffect::CloneEffect" ||
      method == "ID3DXEffect::OnResetDevice" || method == "ReadFile" || method == "fopen_s" ||
      StartsWith(method, "GdipLoadImage") || method == "GdipCreateBitmapFromScan0" ||
      method == "GdipImageGetFrameDimensionsList" || method == "CreateStreamOnHGlobal" ||
      method == "LoadMenuA" || method == "InsertMenuItemA";
  // A draw of an effect's script that fails ends the script with the script's error box.
  const bool scriptDraw = (OnStack(site, "RunPass") || OnStack(site, "RunTechnique")) &&
                          (method == "ID3DXEffect::Begin" || method == "ID3DXEffect::BeginPass" ||
                           method == "ID3DXEffect::CommitChanges" || StartsWith(method, "IDirect3DDevice9::Draw"));
  // Around the host's edge draws the plug-in puts the host's own effect pass back; that pass is
  // the host's, and a failure of it is the host's to see.
  const bool hostPass = !site.functions.empty() && ShortName(site.functions.front()) == "DrawGeometry" &&
                        (method == "ID3DXEffect::BeginPass" || method == "ID3DXEffect::EndPass");
  if (scriptDraw && !hostPass) return true;
  if (!creation) return false;
  // A frame of an animation is drawn into its texture through a bitmap over the locked level;
  // like a lock that fails there, a bitmap that cannot be made leaves that frame undrawn.
  if (method == "GdipCreateBitmapFromScan0" && (OnStack(site, "RenderFrame") || OnStack(site, "DrawActiveFrame")))
    return false;
  // A state block that cannot be made leaves a draw without its saved state; the draw goes on.
  if (method == "IDirect3DDevice9::CreateStateBlock") return false;
  // Start-up makes the effect pool and the small target without a word: effects then compile
  // without a pool, and scripts that need the target fail with their own message.
  if (OnStack(site, "InitializePlugin") &&
      (method == "D3DXCreateEffectPool" || method == "IDirect3DDevice9::CreateRenderTarget"))
    return false;
  return true;
}

}  // namespace simhost
