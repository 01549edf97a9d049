// Matching object file names against the patterns of DefaultEffect rules: '*' any run of
// bytes, '?' one byte, '\' takes the next pattern byte literally.
#pragma once

#include <string_view>

// A pattern ending in a lone '\' never matches. With `ignoreCase` ASCII letters compare
// without case. Runs in time bounded by text size x pattern size, without recursion.
bool WildcardMatch(std::string_view text, std::string_view pattern, bool ignoreCase);
