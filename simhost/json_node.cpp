// JSON access with paths, for the scene reader.
#include "simhost/json_node.h"

#include <cmath>
#include <limits>

namespace simhost {

namespace {

std::string TypeName(const nlohmann::json& value) { return value.type_name(); }

}  // namespace

// Builds "path: message", with "(top level)" standing in for an empty path, and always ends by
// throwing JsonPathError. Callers can therefore treat any code after a failed check as
// unreachable.
void JsonNode::Fail(std::string_view message) const {
  std::string text = path_.empty() ? std::string("(top level)") : path_;
  text += ": ";
  text += message;
  throw JsonPathError(text);
}

void JsonNode::ExpectObject(std::initializer_list<std::string_view> known) const {
  if (!value_.is_object()) Fail("expected an object, found " + TypeName(value_));
  // Every key of the object is compared with all the known names. The first key outside the list
  // fails under its own child path, e.g. "camera.fov: unknown key (known here: position, target)".
  for (const auto& item : value_.items()) {
    bool found = false;
    for (std::string_view name : known) found = found || item.key() == name;
    if (!found) {
      std::string list;
      for (std::string_view name : known) list += (list.empty() ? "" : ", ") + std::string(name);
      operator[](item.key()).Fail("unknown key (known here: " + list + ")");
    }
  }
}

void JsonNode::ExpectArray() const {
  if (!value_.is_array()) Fail("expected an array, found " + TypeName(value_));
}

bool JsonNode::Has(std::string_view key) const {
  return value_.is_object() && value_.contains(key);
}

JsonNode JsonNode::operator[](std::string_view key) const {
  // A top-level key gets no leading dot. Key "models" under "" gives "models", and "subsets" under
  // that gives "models.subsets".
  std::string path = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
  if (!Has(key)) {
    // A missing key is reported at the path it would have had. The temporary node refers to a
    // static null, so its reference outlives the call.
    static const nlohmann::json kNull;
    JsonNode(kNull, path).Fail("missing");
  }
  return JsonNode(value_.find(key).value(), std::move(path));
}

JsonNode JsonNode::At(size_t index) const {
  ExpectArray();
  // The index is not range-checked here, so callers keep it below Size(). For example, At(2) on
  // "models" is named "models[2]".
  return JsonNode(value_.at(index), path_ + "[" + std::to_string(index) + "]");
}

size_t JsonNode::Size() const {
  ExpectArray();
  return value_.size();
}

bool JsonNode::Bool() const {
  if (!value_.is_boolean()) Fail("expected true or false, found " + TypeName(value_));
  return value_.get<bool>();
}

int JsonNode::Int() const {
  if (!value_.is_number_integer()) Fail("expected an integer, found " + TypeName(value_));
  // Values stored as unsigned cannot be negative, so only INT_MAX is checked for them. Signed
  // values are checked at both ends. For example, 3000000000 is read as unsigned and fails as too
  // large, while -5 passes.
  if (value_.is_number_unsigned()) {
    if (value_.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())) Fail("integer too large");
  } else {
    int64_t v = value_.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
      Fail("integer out of range");
    }
  }
  return static_cast<int>(value_.get<int64_t>());
}

uint32_t JsonNode::Unsigned() const {
  // Negative values fail before the upper bound is tested, so the uint64 read below only sees
  // non-negative integers. 4294967295 passes and 4294967296 fails as too large.
  if (!value_.is_number_integer() || value_.get<int64_t>() < 0) {
    Fail("expected a non-negative integer, found " + TypeName(value_));
  }
  if (value_.get<uint64_t>() > std::numeric_limits<uint32_t>::max()) Fail("integer too large");
  return static_cast<uint32_t>(value_.get<uint64_t>());
}

float JsonNode::Float() const {
  if (!value_.is_number()) Fail("expected a number, found " + TypeName(value_));
  // Integers are accepted too and converted through double. Any non-finite value fails.
  double v = value_.get<double>();
  if (!std::isfinite(v)) Fail("expected a finite number");
  return static_cast<float>(v);
}

std::string JsonNode::String() const {
  if (!value_.is_string()) Fail("expected a string, found " + TypeName(value_));
  return value_.get<std::string>();
}

bool JsonNode::Bool(std::string_view key, bool fallback) const {
  // The fallback applies only when the key is absent, or when this node is not an object (Has is
  // then false). A present key of the wrong type still fails.
  return Has(key) ? operator[](key).Bool() : fallback;
}

int JsonNode::Int(std::string_view key, int fallback) const {
  return Has(key) ? operator[](key).Int() : fallback;
}

uint32_t JsonNode::Unsigned(std::string_view key, uint32_t fallback) const {
  return Has(key) ? operator[](key).Unsigned() : fallback;
}

float JsonNode::Float(std::string_view key, float fallback) const {
  return Has(key) ? operator[](key).Float() : fallback;
}

std::string JsonNode::String(std::string_view key, const std::string& fallback) const {
  return Has(key) ? operator[](key).String() : fallback;
}

void JsonNode::Floats(float* out, size_t count) const {
  // The length must match exactly. With count 3, both [1,2] and [1,2,3,4] fail. Each element then
  // goes through Float under its indexed path, e.g. "position[1]".
  if (!value_.is_array() || value_.size() != count) {
    Fail("expected an array of " + std::to_string(count) + " numbers");
  }
  for (size_t i = 0; i < count; ++i) out[i] = At(i).Float();
}

}  // namespace simhost
