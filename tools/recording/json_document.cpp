// Parsing a document from someone else's file. A first pass follows the document's keys and array
// places without building it: a key given twice in one object is refused there, naming it (the
// parser would keep the last one silently). A syntax error names its place in the text; a number
// too large for a double names the field that holds it, from the place where the first pass stopped.
#include <nlohmann/json.hpp>

#include <set>
#include <vector>

#include "tools/recording/json_field.h"

namespace tools {

using nlohmann::json;

namespace {

// nlohmann's code for a number that overflows a double while it is parsed.
constexpr int kNumberOverflow = 406;

// Follows the parser through the document and keeps the path ("host.actions[0].time", as Field
// spells it) of the value where it failed, or of a key given twice.
class PathFinder final : public nlohmann::json_sax<json> {
 public:
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(false); }
  bool key(string_t& name) override {
    Frame& frame = frames_.back();
    frame.key = name;
    if (!frame.keys.insert(name).second) {
      duplicate_ = name;
      path_ = Path();
      return false;
    }
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception&) override {
    Value();  // the value that could not be read takes its place in an array all the same
    token_ = token;
    path_ = Path();
    return false;
  }

  const std::string& path() const { return path_; }
  const std::string& token() const { return token_; }
  const std::string& duplicate() const { return duplicate_; }

 private:
  struct Frame {
    bool array = false;
    std::size_t next = 0;        // an array's: the place of its next value
    std::string key;             // an object's: the key of its current value
    std::set<std::string> keys;  // an object's: every key so far
  };

  bool Value() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().next;
    return true;
  }
  bool Open(bool array) {
    Value();
    frames_.push_back({array, 0, "", {}});
    return true;
  }
  bool Close() {
    frames_.pop_back();
    return true;
  }
  std::string Path() const {
    std::string path;
    for (const Frame& frame : frames_) {
      if (frame.array) {
        path += "[" + std::to_string(frame.next - 1) + "]";
      } else {
        path += (path.empty() ? "" : ".") + frame.key;
      }
    }
    return path;
  }

  std::vector<Frame> frames_;
  std::string path_;
  std::string token_;
  std::string duplicate_;
};

}  // namespace

json ParseJsonDocument(const std::string& text) {
  PathFinder finder;
  if (!json::sax_parse(text, &finder, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true) &&
      !finder.duplicate().empty()) {
    throw FieldError(finder.path(), "the key \"" + finder.duplicate() + "\" is given twice");
  }
  try {
    return json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const json::parse_error& error) {
    std::string reason = error.what();
    // nlohmann prefixes its messages with "[json.exception.parse_error.101] "; the rest is the reason.
    const std::size_t end = reason.find("] ");
    if (end != std::string::npos) reason = reason.substr(end + 2);
    throw FieldError("", "not JSON: " + reason);
  } catch (const json::out_of_range& error) {
    if (error.id != kNumberOverflow) throw;
    throw FieldError(finder.path(), "the number " + finder.token() + " is too large to be read");
  }
}

}  // namespace tools
