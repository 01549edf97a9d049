// The technique and pass script language: "Name=Value;" commands compiled to ScriptCommand
// records. The text is walked by position, one anchored match per command, so the work stays
// linear in the length of the script.
#include "effect/ScriptParser.h"

#include <algorithm>
#include <exception>
#include <string>

#include <boost/regex.hpp>

#include "effect/AsciiCase.h"

namespace {

// An empty name is returned when the description fails, so a context text can still be built.
std::string TechniqueName(ID3DXEffect* fx, D3DXHANDLE technique) {
  D3DXTECHNIQUE_DESC desc{};
  if (FAILED(fx->GetTechniqueDesc(technique, &desc)) || !desc.Name) return {};
  return desc.Name;
}

std::string PassName(ID3DXEffect* fx, D3DXHANDLE pass) {
  D3DXPASS_DESC desc{};
  if (FAILED(fx->GetPassDesc(pass, &desc)) || !desc.Name) return {};
  return desc.Name;
}

// Collapses every run of white space and ";" that holds a ";" into one ";" (what replacing
// \s*(;\s*)+ by ";" does), after appending the final ";", and drops one leading ";".
// Runs are found with a character-class pattern that never backtracks, so this is linear.
std::string NormaliseSeparators(std::string_view script) {
  // For example, "Pass=P0 ;\n Draw=Geometry" becomes "Pass=P0;Draw=Geometry;". White space with no
  // ";" is kept, so "Clear = Color" keeps its spaces for the command pattern to absorb.
  static const boost::regex separatorRun(R"([\s;]+)");
  std::string text(script);
  // The final ";" lets the last command end with the same separator as the others.
  text += ';';
  std::string out;
  out.reserve(text.size());
  auto copied = text.cbegin();
  for (boost::sregex_iterator it(text.cbegin(), text.cend(), separatorRun), end; it != end; ++it) {
    const auto& run = (*it)[0];
    out.append(copied, run.first);
    if (std::find(run.first, run.second, ';') != run.second)
      out += ';';
    else
      out.append(run.first, run.second);
    copied = run.second;
  }
  out.append(copied, text.cend());
  // After collapsing there is at most one leading ";"; for example, "; Pass=a" gives "Pass=a;".
  if (!out.empty() && out.front() == ';') out.erase(0, 1);
  return out;
}

// A generic texture passes either way. A face suffix needs a cube texture, and no suffix needs a
// 2D texture.
bool IsTextureType(D3DXPARAMETER_TYPE type, bool withFace) {
  if (type == D3DXPT_TEXTURE) return true;
  return withFace ? type == D3DXPT_TEXTURECUBE : type == D3DXPT_TEXTURE2D;
}

bool IsNumericType(D3DXPARAMETER_TYPE type) {
  return type == D3DXPT_BOOL || type == D3DXPT_INT || type == D3DXPT_FLOAT;
}

struct TargetWord {
  const char* name;
  int type;
};

// Command names are compared after lower-casing.
constexpr TargetWord kTargetWords[] = {
    {"rendercolortarget", ScriptRenderColorTarget0},
    {"rendercolortarget0", ScriptRenderColorTarget0},
    {"rendercolortarget1", ScriptRenderColorTarget1},
    {"rendercolortarget2", ScriptRenderColorTarget2},
    {"rendercolortarget3", ScriptRenderColorTarget3},
    {"renderdepthstenciltarget", ScriptRenderDepthStencilTarget},
};

// Compiles one command into `command`. Returns true when the command is to be kept; sets
// `failed` on an error. Warnings only drop the command.
class CommandCompiler {
 public:
  CommandCompiler(ID3DXEffect* fx, D3DXHANDLE technique, bool techniqueLevel, std::string& messages,
                  const std::string& context)
      : fx_(fx), technique_(technique), techniqueLevel_(techniqueLevel), messages_(messages),
        context_(context) {}

  // Names are compared in lower case, while values such as pass and parameter names are looked up
  // as written.
  bool Compile(const std::string& commandText, const std::string& name, const std::string& value,
               ScriptCommand& command, bool& failed) {
    const std::string word = ToLowerAscii(name);
    // In a pass script, "pass" falls through to the unsupported-command warning, and so does
    // "draw" in a technique script.
    if (word == "pass" && techniqueLevel_) {
      command.type = ScriptPass;
      command.handle = fx_->GetPassByName(technique_, value.c_str());
      if (command.handle) return true;
      return Fail("Error: unknown pass name: ", value, failed);
    }
    // RenderColorTarget and RenderColorTarget0 both compile to target 0.
    for (const TargetWord& target : kTargetWords) {
      if (word == target.name) return CompileTarget(target.type, value, command, failed);
    }
    if (word == "clearsetcolor" || word == "clearsetdepth") {
      const bool color = word == "clearsetcolor";
      command.type = color ? ScriptClearSetColor : ScriptClearSetDepth;
      D3DXPARAMETER_DESC desc{};
      if (!FindParameter(value, command.handle, desc)) return Fail("Error: unknown parameter name: ", value, failed);
      bool ok = IsNumericType(desc.Type);
      // A clear colour must be a numeric four-column vector, while a clear depth may be any
      // numeric parameter.
      if (color) ok = ok && desc.Class == D3DXPC_VECTOR && desc.Columns == 4;
      if (ok) return true;
      return Fail(color ? "Error: type of clear color must be 'float4': "
                        : "Error: type of clear depth must be 'float': ",
                  value, failed);
    }
    if (word == "clear") {
      const std::string what = ToLowerAscii(value);
      if (what == "color") return Emit(ScriptClearColor, command);
      if (what == "depth") return Emit(ScriptClearDepth, command);
      // An unknown clear type only drops the command; the script still compiles.
      return Warn("Warning: unknown clear type: ", value);
    }
    if (word == "draw" && !techniqueLevel_) {
      const std::string what = ToLowerAscii(value);
      if (what == "geometry") return Emit(ScriptDrawGeometry, command);
      if (what == "buffer") return Emit(ScriptDrawBuffer, command);
      return Warn("Warning: unknown draw type: ", value);
    }
    if (word == "scriptexternal") {
      if (ToLowerAscii(value) == "color") return Emit(ScriptExternalColor, command);
      return Warn("Warning: unknown script external type: ", value);
    }
    if (word == "loopbycount" || word == "loopgetindex") {
      const bool count = word == "loopbycount";
      command.type = count ? ScriptLoopByCount : ScriptLoopGetIndex;
      D3DXPARAMETER_DESC desc{};
      if (!FindParameter(value, command.handle, desc)) return Fail("Error: unknown parameter name: ", value, failed);
      // A loop count or index must be a numeric scalar or a one-column vector.
      if (IsNumericType(desc.Type) && (desc.Class == D3DXPC_SCALAR || desc.Class == D3DXPC_VECTOR) &&
          desc.Columns == 1)
        return true;
      return Fail(count ? "Error: type of loop count must be 'int' or 'bool': "
                        : "Error: type of loop index must be 'int' or 'bool': ",
                  value, failed);
    }
    if (word == "loopend") return Emit(ScriptLoopEnd, command);
    // RenderPort is dropped without a message.
    if (word == "renderport") return false;
    return Warn("Warning: unsupported script command: ", commandText);
  }

 private:
  bool CompileTarget(int type, const std::string& value, ScriptCommand& command, bool& failed) {
    command.type = type;
    command.face = -1;
    // An empty value keeps a null handle and face -1, which means a restore.
    if (value.empty()) return true;  // back to the target the run started with

    // For example, "Cube[3]" names texture "Cube", face 3. "Cube[6]" does not match, so the whole
    // text is looked up as a name.
    static const boost::regex faceSuffix(R"(^(\w+)\[([0-5])\]$)");
    boost::smatch face;
    std::string textureName = value;
    const bool withFace = boost::regex_match(value, face, faceSuffix);
    if (withFace) {
      textureName = face[1].str();
      command.face = face[2].str()[0] - '0';
    }
    D3DXPARAMETER_DESC desc{};
    if (!FindParameter(textureName, command.handle, desc)) return Fail("Error: unknown texture name: ", value, failed);
    if (!IsTextureType(desc.Type, withFace)) return Fail("Error: invalid texture name: ", value, failed);
    // A null semantic counts as "", which matches neither target semantic.
    const std::string_view semantic = desc.Semantic ? desc.Semantic : "";
    if (type == ScriptRenderDepthStencilTarget) {
      if (!EqualsIgnoreCase(semantic, "RENDERDEPTHSTENCILTARGET"))
        return Fail("Error: invalid render depth stencil target: ", value, failed);
    } else if (!EqualsIgnoreCase(semantic, "RENDERCOLORTARGET")) {
      return Fail("Error: invalid render color target: ", value, failed);
    }
    return true;
  }

  bool FindParameter(const std::string& name, D3DXHANDLE& handle, D3DXPARAMETER_DESC& desc) {
    handle = fx_->GetParameterByName(nullptr, name.c_str());
    if (!handle) return false;
    // A zeroed description has type D3DXPT_VOID, which none of the type checks accept.
    if (FAILED(fx_->GetParameterDesc(handle, &desc))) desc = D3DXPARAMETER_DESC{};
    return true;
  }

  static bool Emit(int type, ScriptCommand& command) {
    command.type = type;
    return true;
  }

  // Parsing goes on after an error, so every bad command is reported; `failed` decides the result
  // at the end.
  bool Fail(const char* text, const std::string& quoted, bool& failed) {
    Warn(text, quoted);
    failed = true;
    return false;
  }

  // Messages take the form text + value + two spaces + context, for example "Warning: unknown draw
  // type: Foo  (pass: P0, technique: T0)".
  bool Warn(const char* text, const std::string& quoted) {
    messages_ += text;
    messages_ += quoted;
    messages_ += "  ";
    messages_ += context_;
    messages_ += "\n";
    return false;
  }

  ID3DXEffect* fx_;
  D3DXHANDLE technique_;
  bool techniqueLevel_;
  std::string& messages_;
  const std::string& context_;
};

}  // namespace

int ParseScript(D3DXHANDLE technique, D3DXHANDLE pass, EffectData& e, std::string_view script,
                std::vector<ScriptCommand>& commands) {
  // The commands are cleared first, so the vector never keeps commands from an earlier script.
  commands.clear();
  ID3DXEffect* fx = e.effect.Get();
  if (!fx) return 1;

  std::string context;
  // A null `pass` means a technique script, which allows Pass but not Draw.
  if (pass)
    context = "(pass: " + PassName(fx, pass) + ", technique: " + TechniqueName(fx, technique) + ")";
  else
    context = "(technique: " + TechniqueName(fx, technique) + ")";
  // An empty script compiles to no commands and succeeds.
  if (script.empty()) return 0;

  bool failed = false;
  try {
    const std::string text = NormaliseSeparators(script);
    // One command and the separator after it, matched where the previous one ended.
    static const boost::regex commandPattern(R"(\s*((\w+)\s*=\s*([^=;\s]*))\s*;\s*)");
    CommandCompiler compiler(fx, technique, pass == nullptr, e.messages, context);
    auto position = text.cbegin();
    boost::smatch match;
    while (position != text.cend() &&
           boost::regex_search(position, text.cend(), match, commandPattern, boost::match_continuous)) {
      ScriptCommand command;
      if (compiler.Compile(match[1].str(), match[2].str(), match[3].str(), command, failed))
        commands.push_back(command);
      position = match[0].second;
    }
    if (position != text.cend()) {
      // The error quotes the normalised text up to the next ";". For example,
      // "Draw=Geometry;Pass;" reports "Pass".
      const auto stop = std::find(position, text.cend(), ';');
      e.messages += "Error: script syntax error: " + std::string(position, stop) + "  " + context + "\n";
      return 1;
    }
  } catch (const std::exception&) {
    // The regular-expression engine gave up (memory or its complexity limit).
    e.messages += "Error: script syntax error: " + std::string(script.substr(0, script.find(';'))) + "  " +
                  context + "\n";
    return 1;
  }
  // Warnings alone keep the result 0; any Fail gives 1.
  return failed ? 1 : 0;
}
