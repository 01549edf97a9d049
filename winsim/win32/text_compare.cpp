// Small text helpers of the win32 layer: case-insensitive names, class-name arguments.
#include <string>

#include "desktop.h"

namespace winsim::detail {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

std::string ClassNameArgument(LPCSTR className) {
  if (!className) return {};
  if (IS_INTRESOURCE(className))
    return "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(className)));
  return className;
}

}  // namespace winsim::detail
