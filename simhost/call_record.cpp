// The recorded order of calls between host and plug-in.
#include "simhost/call_record.h"

namespace simhost {

void CallRecord::Add(std::string_view name, int argument) {
  if (!enabled_) return;
  // Entries are formatted as "Name(1)" or "Name(1,2)", which is the shape Only splits on. While
  // recording is disabled, calls are dropped.
  calls_.push_back(std::string(name) + "(" + std::to_string(argument) + ")");
}

void CallRecord::Add(std::string_view name, int first, int second) {
  if (!enabled_) return;
  calls_.push_back(std::string(name) + "(" + std::to_string(first) + "," + std::to_string(second) + ")");
}

std::vector<std::string> CallRecord::Only(std::initializer_list<std::string_view> names) const {
  std::vector<std::string> found;
  for (const std::string& call : calls_) {
    std::string_view name(call);
    // An entry without "(" makes find return npos, so the whole entry is its name.
    name = name.substr(0, name.find('('));
    for (std::string_view wanted : names) {
      if (name == wanted) {
        found.push_back(call);
        break;
      }
    }
  }
  return found;
}

std::vector<std::string> CallRecord::Between(std::string_view from, std::string_view to) const {
  std::vector<std::string> found;
  bool inside = false;
  for (const std::string& call : calls_) {
    if (!inside && call == from) inside = true;
    if (!inside) continue;
    found.push_back(call);
    // The size check keeps the `from` entry itself from closing the range when `from` equals `to`.
    // For example, Between("A", "A") over A, B, A returns all three entries.
    if (found.size() > 1 && call == to) break;
  }
  return found;
}

}  // namespace simhost
