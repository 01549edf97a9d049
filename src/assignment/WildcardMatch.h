// Matching object file names against the patterns of DefaultEffect rules: '*' any run of
// characters, '?' one character, '\' takes the next pattern character literally. Characters are
// code page 932 ones: a double-byte character is one.
#pragma once

#include <string_view>

// A pattern ending in a lone '\' never matches. With `ignoreCase` ASCII letters compare
// without case (bytes of double-byte characters never). Runs in time bounded by text size x
// pattern size, without recursion.
bool WildcardMatch(std::string_view text, std::string_view pattern, bool ignoreCase);
