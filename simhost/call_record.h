// The order in which the plug-in and the host called each other: callbacks, host functions and
// hook-library queries, one entry each ("Initialize", "ExpGetPmdID(0)"). Tests assert on it;
// recording is off unless asked for, so long runs do not grow it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace simhost {

class CallRecord {
 public:
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }

  void Add(std::string_view name) {
    if (enabled_) calls_.emplace_back(name);
  }
  void Add(std::string_view name, int argument);
  void Add(std::string_view name, int first, int second);

  const std::vector<std::string>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }

  // The entries whose name (the part before "(") is one of `names`, in order.
  std::vector<std::string> Only(std::initializer_list<std::string_view> names) const;
  // The entries from the first one equal to `from` up to and including the first later one
  // equal to `to` (to the end when `to` does not follow).
  std::vector<std::string> Between(std::string_view from, std::string_view to) const;

 private:
  bool enabled_ = false;
  std::vector<std::string> calls_;
};

}  // namespace simhost
