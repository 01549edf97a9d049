// The plug-in's name and version as the log and the about box show them.
#pragma once

constexpr const char kVersionText[] = "Fennivar  ver.0.22";  // two blanks before "ver"
