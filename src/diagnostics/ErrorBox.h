// Error message boxes, owned by the host's main window and limited by the error scope.
#pragma once

#include <string>

// Shows `text` with the caption "Fennivar" and the error icon, unless the error scope is open
// and the same text was already shown in it.
void ShowErrorBox(const std::string& text);
