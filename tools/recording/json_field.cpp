// The checked JSON accessors: every type and range error names the field's path.
#include "tools/recording/json_field.h"

#include <algorithm>
#include <cmath>

namespace tools {

using nlohmann::json;

namespace {

constexpr const char* kHexDigits = "0123456789abcdefABCDEF";

// A binary value is a whole number too long for 64 bits, kept as its digits, so messages must call
// it a number.
std::string TypeNameOf(const json& value) { return value.is_binary() ? "number" : value.type_name(); }

// The value must be binary, as get_binary throws the library's own type error otherwise, not a
// FieldError.
std::string WholeNumberText(const json& value) {
  const json::binary_t& digits = value.get_binary();
  return std::string(digits.begin(), digits.end());
}

}  // namespace

json WholeNumberJson(const std::string& token) {
  return json::binary(json::binary_t::container_type(token.begin(), token.end()));
}

std::string Field::TypeName() const { return TypeNameOf(value_); }

// dump() would not write a binary value as the number in the file, so its kept digits are returned
// instead.
std::string Field::Text() const { return value_.is_binary() ? WholeNumberText(value_) : value_.dump(); }

void Field::Object(const std::vector<const char*>& keys) const {
  if (!value_.is_object()) Fail("expected an object, found " + TypeName());
  for (auto it = value_.begin(); it != value_.end(); ++it) {
    if (std::none_of(keys.begin(), keys.end(), [&](const char* key) { return it.key() == key; })) {
      // The failure is raised on a Field made for the unknown key, so the path in the error leads
      // to that key and not to the object around it. Keys that are missing are not noticed here;
      // Required does that.
      Field(it.value(), Child(it.key())).Fail("unknown key " + QuotedText(it.key()));
    }
  }
}

Field Field::Required(const char* key) const {
  // Tested first because at() would throw the library's exception, which carries no path. A value
  // that is not an object contains no key and so fails here as well.
  if (!Has(key)) Fail("missing key \"" + std::string(key) + "\"");
  return (*this)[key];
}

FieldArray Field::Array() const {
  if (!value_.is_array()) Fail("expected an array, found " + TypeName());
  // The FieldArray refers to the value without copying it, so the document must outlive it.
  return FieldArray(value_, path_);
}

std::string Field::String() const {
  if (!value_.is_string()) Fail("expected a string, found " + TypeName());
  return value_.get<std::string>();
}

bool Field::Bool() const {
  if (!value_.is_boolean()) Fail("expected true or false, found " + TypeName());
  return value_.get<bool>();
}

std::int64_t Field::Integer(std::int64_t low, std::int64_t high) const {
  std::int64_t number = 0;
  if (value_.is_number_unsigned()) {
    // Above the signed range an unsigned number would wrap: compare it as it is.
    if (value_.get<std::uint64_t>() > static_cast<std::uint64_t>(std::max<std::int64_t>(high, 0))) {
      // With a negative `high` the limit above is 0, so 5 is refused here, while 0 passes and is
      // refused by the range check at the end.
      Fail(OutOfRange(low, high));
    }
    number = static_cast<std::int64_t>(value_.get<std::uint64_t>());
  } else if (value_.is_number_integer()) {
    number = value_.get<std::int64_t>();
  } else if (value_.is_binary()) {
    const std::string text = WholeNumberText(value_);
    // The number did not fit 64 bits, so it lies outside any range the parameters can express; its
    // sign tells on which side.
    Fail("value " + text + " is too " + (text[0] == '-' ? "small" : "large") + " for the range " + std::to_string(low) +
         ".." + std::to_string(high));
  } else if (value_.is_string() && value_.get<std::string>().rfind("0x", 0) == 0) {
    // Eight digits at most give no more than 4294967295, so stoull cannot overflow and the cast
    // keeps the value: "0x1F" becomes 31. The prefix must be a lower-case "0x"; "0X1F" ends as
    // "expected an integer, found string".
    const std::string digits = value_.get<std::string>().substr(2);
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of(kHexDigits) != std::string::npos) {
      Fail("expected a hexadecimal number such as \"0x1F\", found " + QuotedText(value_.get<std::string>()));
    }
    number = static_cast<std::int64_t>(std::stoull(digits, nullptr, 16));
  } else {
    Fail("expected an integer, found " + TypeName());
  }
  if (number < low || number > high) Fail(OutOfRange(low, high));
  return number;
}

double Field::Time(double highestMs) const {
  // The cast drops any fraction of the limit in the message, while the comparison below uses the
  // exact limit.
  const std::string outside = " ms is outside 0.." + std::to_string(static_cast<long long>(highestMs));
  if (value_.is_binary()) Fail("time " + Text() + outside);
  if (!value_.is_number()) Fail("expected a time in ms, found " + TypeName());
  const double ms = value_.get<double>();
  if (!std::isfinite(ms) || ms < 0 || ms > highestMs) Fail("time " + value_.dump() + outside);
  return ms;
}

std::vector<std::uint8_t> Field::HexBytes(std::size_t longest) const {
  const std::string text = String();
  std::vector<std::uint8_t> bytes;
  // Each round takes two digits and steps over one space. In "E0 10" the rounds start at 0 and 3,
  // and 6 ends the loop. The last condition refuses another separator and a trailing space, so "E0
  // " fails; an empty string gives no bytes.
  for (std::size_t at = 0; at < text.size();) {
    if (text.size() - at < 2 || std::string(kHexDigits).find(text[at]) == std::string::npos ||
        std::string(kHexDigits).find(text[at + 1]) == std::string::npos ||
        (at + 2 < text.size() && (text[at + 2] != ' ' || at + 3 == text.size()))) {
      Fail("expected hexadecimal bytes such as \"E0 10 38 F0\", found " + QuotedText(text.substr(0, 40)));
    }
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(at, 2), nullptr, 16)));
    at += 3;
  }
  // The count is checked after the whole text is read, so a malformed pair is reported before an
  // excess of bytes.
  if (bytes.size() > longest) {
    Fail(std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(longest) + " a request holds");
  }
  return bytes;
}

std::string Field::OutOfRange(std::int64_t low, std::int64_t high) const {
  return "value " + value_.dump() + " is out of range " + std::to_string(low) + ".." + std::to_string(high);
}

}  // namespace tools
