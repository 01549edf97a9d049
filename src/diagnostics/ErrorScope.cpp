// The error scope flag and the texts shown while it is open.
#include "diagnostics/ErrorScope.h"

namespace {

bool scopeOpen = false;

std::set<std::string>& MutableShownTexts() {
  static std::set<std::string> texts;
  return texts;
}

}  // namespace

void OpenErrorScope() {
  if (scopeOpen) return;  // nested openings keep what was shown
  MutableShownTexts().clear();
  scopeOpen = true;
}

void CloseErrorScope() {
  if (!scopeOpen) return;
  scopeOpen = false;
  MutableShownTexts().clear();
}

bool ErrorScopeIsOpen() { return scopeOpen; }

const std::set<std::string>& ShownErrorTexts() { return MutableShownTexts(); }

bool AdmitErrorText(const std::string& text) {
  if (!scopeOpen) return true;
  return MutableShownTexts().insert(text).second;
}
