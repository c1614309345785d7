// Reading JSON documents that come from someone else's file (scenarios, recordings): a value with
// the path that leads to it ("device.pins[0].direction"), whose accessors check type and range and
// throw a FieldError naming that path and the reason.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/system_text/quoted_text.h"

namespace tools {

// A field that cannot be used: which one (its path, "" for the document itself) and why.
class FieldError : public std::runtime_error {
 public:
  FieldError(std::string field, const std::string& reason) : std::runtime_error(reason), field_(std::move(field)) {}
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

// An integer too large for 64 bits, which the parser would give as a double (18446744073709551616 as
// 1.8446744073709552e+19), kept as written: a binary value, which JSON text never gives, so that
// Field names it as written and refuses it as too large where an integer is expected.
nlohmann::json WholeNumberJson(const std::string& token);

class Field;

// An array's items as Fields, each made as it is reached: a document of millions of items keeps no
// path string for each (their paths are made for the one whose error is reported).
class FieldArray {
 public:
  FieldArray(const nlohmann::json& value, std::string path) : value_(value), path_(std::move(path)) {}
  class Iterator {
   public:
    Iterator(const FieldArray& array, std::size_t at) : array_(array), at_(at) {}
    Field operator*() const;
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const FieldArray& array_;
    std::size_t at_;
  };
  std::size_t size() const { return value_.size(); }
  bool empty() const { return value_.empty(); }
  Field operator[](std::size_t at) const;
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, size()); }

 private:
  const nlohmann::json& value_;
  std::string path_;
};

class Field {
 public:
  Field(const nlohmann::json& value, std::string path) : value_(value), path_(std::move(path)) {}

  [[noreturn]] void Fail(const std::string& reason) const { throw FieldError(path_, reason); }
  const std::string& path() const { return path_; }
  const nlohmann::json& value() const { return value_; }

  // Checks that this is an object with no keys but these.
  void Object(const std::vector<const char*>& keys) const;
  bool Has(const char* key) const { return value_.contains(key); }
  Field operator[](const char* key) const { return Field(value_.at(key), Child(key)); }
  // The key, which must be there: "missing key ..." otherwise.
  Field Required(const char* key) const;

  FieldArray Array() const;
  std::string String() const;
  bool IsString() const { return value_.is_string(); }
  // The value as the file writes it, and its type's name ("number", "string", ...), for a sentence.
  std::string Text() const;
  std::string TypeName() const;
  bool Bool() const;
  // An integer, given as a number or as a "0x..." string (at most 8 digits), within [low, high].
  std::int64_t Integer(std::int64_t low, std::int64_t high) const;
  // A time in ms within [0, highestMs].
  double Time(double highestMs) const;
  // Bytes written as hexadecimal pairs separated by spaces ("E0 10 38 F0"), at most `longest`.
  std::vector<std::uint8_t> HexBytes(std::size_t longest) const;
  template <class T>
  T Named(std::optional<T> (*lookup)(const std::string&), const char* what) const {
    const std::string name = String();
    std::optional<T> found = lookup(name);
    if (!found) Fail("unknown " + std::string(what) + " " + QuotedText(name));
    return *found;
  }

 private:
  std::string Child(const std::string& key) const {
    return path_.empty() ? EscapedText(key) : path_ + "." + EscapedText(key);
  }
  std::string OutOfRange(std::int64_t low, std::int64_t high) const;

  const nlohmann::json& value_;
  std::string path_;
};

inline Field FieldArray::operator[](std::size_t at) const {
  return Field(value_[at], path_ + "[" + std::to_string(at) + "]");
}
inline Field FieldArray::Iterator::operator*() const { return array_[at_]; }

}  // namespace tools
