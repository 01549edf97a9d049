// The log: every message of the plug-in is kept as lines for the plug-in's whole life and
// appended to the log window when it is open.
#pragma once

#include <string>
#include <vector>

// Splits `text` at LF, CR and CR LF, stores the lines, appends them to an open log window and,
// with `showBox`, shows the text (each line ended by CR LF) in an error box.
void WriteLog(const std::string& text, bool showBox = false);

// Every line written since the plug-in was loaded, without line breaks.
const std::vector<std::string>& LogLines();
