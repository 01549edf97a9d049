// A JSON value together with its path in the document ("models[1].subsets[0]"), so that every
// complaint about a scene file can say where the problem is. Used only while reading a scene.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace simhost {

// Thrown inside the reader only; ReadScene* turn it into a returned message.
class JsonPathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsonNode {
 public:
  JsonNode(const nlohmann::json& value, std::string path) : value_(value), path_(std::move(path)) {}

  const nlohmann::json& Value() const { return value_; }
  const std::string& Path() const { return path_; }

  [[noreturn]] void Fail(std::string_view message) const;

  // Checks that this is an object whose keys are all in `known` (a typo is an error, not a no-op).
  void ExpectObject(std::initializer_list<std::string_view> known) const;
  void ExpectArray() const;
  bool Has(std::string_view key) const;
  JsonNode operator[](std::string_view key) const;  // the member; it must exist
  JsonNode At(size_t index) const;
  size_t Size() const;

  bool IsString() const { return value_.is_string(); }
  bool IsNumber() const { return value_.is_number(); }
  bool IsObject() const { return value_.is_object(); }
  bool IsArray() const { return value_.is_array(); }

  bool Bool() const;
  int Int() const;
  uint32_t Unsigned() const;
  float Float() const;
  std::string String() const;

  // Optional members: the fallback when the key is absent.
  bool Bool(std::string_view key, bool fallback) const;
  int Int(std::string_view key, int fallback) const;
  uint32_t Unsigned(std::string_view key, uint32_t fallback) const;
  float Float(std::string_view key, float fallback) const;
  std::string String(std::string_view key, const std::string& fallback) const;

  // An array of exactly `count` numbers into `out`.
  void Floats(float* out, size_t count) const;

 private:
  const nlohmann::json& value_;
  std::string path_;
};

}  // namespace simhost
