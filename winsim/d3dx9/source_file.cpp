// Source files through winsim's path mapping.
#include "d3dx9/source_file.h"

#include <fstream>
#include <sstream>

#include "winsim/control.h"

namespace winsim::d3dx9 {

bool ReadSourceFile(const std::string& windowsPath, std::string& text) {
  const std::string host = ToHostPath(windowsPath);
  if (host.empty()) return false;
  std::ifstream file(host, std::ios::binary);
  if (!file) return false;
  std::ostringstream contents;
  contents << file.rdbuf();
  text = contents.str();
  return !file.bad();
}

}  // namespace winsim::d3dx9
