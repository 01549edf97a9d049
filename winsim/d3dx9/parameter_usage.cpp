// A walk from a technique's passes through everything they name, collecting identifiers. Names
// wait in a list rather than on the stack, so that long chains of functions cannot exhaust it.
#include "d3dx9/parameter_usage.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <unordered_map>

namespace winsim::d3dx9 {
namespace {

// Variables and functions by name, made once for all techniques.
struct NameIndex {
  explicit NameIndex(const fx::Effect& effect) {
    for (const fx::Variable& variable : effect.parameters) variables.emplace(variable.name, &variable);
    for (const fx::Function& function : effect.functions) functions.emplace(function.name, &function);
  }
  std::unordered_multimap<std::string, const fx::Variable*> variables;
  std::unordered_multimap<std::string, const fx::Function*> functions;
};

class UsageWalk {
 public:
  UsageWalk(const fx::Effect& effect, const NameIndex& index) : effect_(effect), index_(index) {}

  void State(const fx::StateValue& value) {
    switch (value.kind) {
      case fx::StateValueKind::Variable:
        Name(value.name);
        Text(value.index);
        break;
      case fx::StateValueKind::Expression:
        Text(value.text);
        break;
      case fx::StateValueKind::Compile:
        Name(value.shader.function);
        for (const fx::CompileArgument& argument : value.shader.arguments) Text(argument.text);
        break;
      default:
        break;
    }
  }

  // Visits the names found so far and those they lead to.
  void Finish() {
    while (!pending_.empty()) {
      const std::string name = std::move(pending_.back());
      pending_.pop_back();
      for (auto [it, end] = index_.variables.equal_range(name); it != end; ++it) {
        for (const auto& states : it->second->samplerStates)
          for (const fx::StateAssignment& state : states) State(state.value);
        for (const fx::StateValue& shader : it->second->shaders) State(shader);
      }
      for (auto [it, end] = index_.functions.equal_range(name); it != end; ++it) {
        for (const fx::FunctionParameter& parameter : it->second->parameters) Text(parameter.defaultValue);
        Text(it->second->body);
      }
    }
  }

  // Only the parameters among the names reached, not a scan of all of them: an effect of many
  // techniques would cost techniques x parameters.
  std::vector<std::string> Result() const {
    std::vector<const fx::Variable*> reached;
    for (const std::string& name : seen_) {
      for (auto [it, end] = index_.variables.equal_range(name); it != end; ++it) {
        if (!(it->second->storage & fx::kStorageStatic)) reached.push_back(it->second);
      }
    }
    std::sort(reached.begin(), reached.end());  // the parameters' vector holds them in declaration order
    std::vector<std::string> names;
    names.reserve(reached.size());
    for (const fx::Variable* variable : reached) names.push_back(variable->name);
    return names;
  }

 private:
  // Every identifier of a text, in turn.
  void Text(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (std::isalpha(c) || c == '_') {
        size_t end = i;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
        Name(text.substr(i, end - i));
        i = end;
      } else {
        // Skip whole numbers so that suffixes such as the f of 1.0f are not names.
        if (std::isdigit(c)) {
          while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
        } else {
          ++i;
        }
      }
    }
  }

  void Name(const std::string& name) {
    if (!name.empty() && seen_.insert(name).second) pending_.push_back(name);
  }

  const fx::Effect& effect_;
  const NameIndex& index_;
  std::set<std::string> seen_;
  std::vector<std::string> pending_;
};

}  // namespace

std::vector<std::vector<std::string>> UsedParameters(const fx::Effect& effect) {
  const NameIndex index(effect);
  std::vector<std::vector<std::string>> used;
  for (const fx::Technique& technique : effect.techniques) {
    UsageWalk walk(effect, index);
    for (const fx::Pass& pass : technique.passes)
      for (const fx::StateAssignment& state : pass.states) walk.State(state.value);
    walk.Finish();
    used.push_back(walk.Result());
  }
  return used;
}

}  // namespace winsim::d3dx9
