// Source files through winsim's path mapping.
#include "d3dx9/source_file.h"

#include "com/host_file.h"
#include "winsim/control.h"

namespace winsim::d3dx9 {

bool ReadSourceFile(const std::string& windowsPath, std::string& text) {
  return ReadHostFile(ToHostPath(windowsPath), text) == HostFileRead::Ok;
}

}  // namespace winsim::d3dx9
