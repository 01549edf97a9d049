// The pixel formats a Format annotation can name: the Direct3D 9 formats by their names without
// the "D3DFMT_" prefix, looked up ignoring case.
#pragma once

#include <string>
#include <string_view>

#include "platform/api.h"

// Strips a leading "FMT_" or, failing that, "D3DFMT_" (ignoring case) from a Format text.
std::string_view StripFormatPrefix(std::string_view text);

// The format named `name` (no prefix; the first name of the table equal to it ignoring case
// wins); false when no name matches.
bool FindTextureFormat(std::string_view name, D3DFORMAT& format);
