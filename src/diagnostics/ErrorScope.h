// The error scope: from the first scene callback of a frame to the end of OnEndScene, each
// distinct error text is shown in a box only once.
#pragma once

#include <set>
#include <string>

// Opens the scope and forgets the texts shown before; does nothing when already open.
void OpenErrorScope();
// Closes the scope and forgets the texts shown in it.
void CloseErrorScope();
bool ErrorScopeIsOpen();
// The texts already shown in a box while the scope has been open.
const std::set<std::string>& ShownErrorTexts();
// Whether a box with `text` may be shown now; inside the scope, remembers the text.
bool AdmitErrorText(const std::string& text);
