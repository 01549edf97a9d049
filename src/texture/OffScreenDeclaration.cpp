// OffScreenRenderTarget annotations. DefaultEffect is normalised like the effect-level script
// (no white space at all, single separators) and then read one "pattern=value;" at a time.
#include "texture/OffScreenDeclaration.h"

#include <algorithm>

#include <boost/regex.hpp>

#include "diagnostics/LogStore.h"
#include "effect/Annotation.h"
#include "effect/AsciiCase.h"
#include "effect/CodePage932.h"
#include "effect/ResourcePath.h"

namespace {

const boost::regex& WhiteSpace() {
  static const boost::regex re(R"(\s+)");
  return re;
}
const boost::regex& RepeatedSeparators() {
  static const boost::regex re(";;+");
  return re;
}
// One rule at the current position; the greedy pattern makes the last '=' of a segment the
// separator, so "a=b=c" is the pattern "a=b".
const boost::regex& Rule() {
  static const boost::regex re("(([^;]+)=([^;]*));");
  return re;
}

// The effect file's name: after its last backslash, else after its last slash, else all of it.
std::string EffectFileName(const std::string& path) {
  size_t cut = path.rfind('\\');
  if (cut == std::string::npos) cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A colour channel: clamped to [0, 1], times 255, truncated; NaN gives 0.
DWORD Channel(float value) {
  if (!(value > 0.0f)) return 0;
  if (value > 1.0f) value = 1.0f;
  return static_cast<DWORD>(value * 255.0f);
}

std::string InvalidType(const char* annotation, const std::string& name) {
  return "Error: type of annotation '" + std::string(annotation) + "' is invalid. (parameter: " + name + ")\n";
}

}  // namespace

int ParseDefaultEffectRules(EffectData& e, D3DXHANDLE handle, const std::string& name, std::string_view source,
                            std::vector<DefaultEffectRule>& rules) {
  std::string text(source);
  text += ';';
  text = boost::regex_replace(text, WhiteSpace(), "");
  text = boost::regex_replace(text, RepeatedSeparators(), ";");
  if (!text.empty() && text.front() == ';') text.erase(0, 1);

  auto position = text.cbegin();
  const auto end = text.cend();
  boost::match_results<std::string::const_iterator> match;
  while (position != end && boost::regex_search(position, end, match, Rule(), boost::match_continuous)) {
    DefaultEffectRule rule;
    // By characters: the second byte of a double-byte character may look like a capital.
    rule.pattern = ToLowerCharacters(match[2].str());
    const std::string value = match[3].str();
    const std::string lower = ToLowerAscii(value);
    if (lower == "hide") {
      rule.value = "hide";
    } else if (lower.empty() || lower == "none") {
      rule.value = "none";
    } else {
      ResolveResourcePath(value, handle, e, rule.value);
      if (rule.value.empty()) return 1;
    }
    rules.push_back(std::move(rule));
    position = match[0].second;
  }
  if (position != end) {
    e.messages += "Error: 'DefaultEffect' syntax error: " + std::string(position, std::find(position, end, ';')) +
                  "  (parameter: " + name + ")\n";
    return 1;
  }
  return 0;
}

int BuildOffScreenData(EffectData& e, D3DXHANDLE handle, const std::string& name, OffScreenData& o) {
  WriteLog("Info: new OffScreen RenderTarget: " + name, false);
  ID3DXEffect* effect = e.effect.Get();
  o.name = name;

  if (GetStringAnnotation("Description", e, handle, AnnotationRequirement::Optional, o.description) == nullptr)
    o.description = name + " in " + EffectFileName(e.path);

  std::string rules;
  if (GetStringAnnotation("DefaultEffect", e, handle, AnnotationRequirement::Optional, rules) != nullptr) {
    if (const int rc = ParseDefaultEffectRules(e, handle, name, rules, o.rules); rc != 0) return rc;
  }

  if (D3DXHANDLE annotation = FindAnnotation(effect, handle, "ClearColor")) {
    o.hasClearColor = true;
    float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (const HRESULT hr = effect->GetFloatArray(annotation, rgba, 4); FAILED(hr)) {
      e.messages += InvalidType("ClearColor", name);
      return hr;
    }
    o.clearColor = Channel(rgba[3]) << 24 | Channel(rgba[0]) << 16 | Channel(rgba[1]) << 8 | Channel(rgba[2]);
  }

  if (D3DXHANDLE annotation = FindAnnotation(effect, handle, "ClearDepth")) {
    o.hasClearDepth = true;
    if (const HRESULT hr = effect->GetFloatArray(annotation, &o.clearDepth, 1); FAILED(hr)) {
      e.messages += InvalidType("ClearDepth", name);
      return hr;
    }
  }

  if (D3DXHANDLE annotation = FindAnnotation(effect, handle, "AntiAlias")) {
    BOOL value = FALSE;
    if (const HRESULT hr = effect->GetBool(annotation, &value); FAILED(hr)) {
      e.messages += InvalidType("AntiAlias", name);
      return hr;
    }
    o.antiAlias = value != FALSE;
  }
  return 0;
}
