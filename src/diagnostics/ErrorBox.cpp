// The modal error box.
#include "diagnostics/ErrorBox.h"

#include "diagnostics/ErrorScope.h"
#include "diagnostics/WindowOwner.h"
#include "platform/api.h"

// Inside an open error scope, a text already shown returns here, so each distinct text is boxed
// once.
void ShowErrorBox(const std::string& text) {
  if (!AdmitErrorText(text)) return;
  MessageBoxA(Owner().hostMainWindow, text.c_str(), "Fennivar", MB_OK | MB_ICONERROR);
}
