// The document built from the parser's events in one pass: the values in place as nlohmann's own
// parser places them, the path of each followed on the way. A key given twice in one object is
// refused there, naming it (the library's parser would keep the last one silently); a syntax error
// names its place in the text; a number too large for a double names the field that holds it. The
// first of them in the text is the one said, as when the text is parsed whole.
#include "tools/recording/json_document.h"

#include <set>

namespace tools {

using nlohmann::json;

namespace {

// nlohmann's code for a number that overflows a double while it is parsed.
constexpr int kNumberOverflow = 406;

// An integer written in the text (a sign and digits only) that the parser gave as a double: it did
// not fit 64 bits.
bool IsWholeNumberText(const std::string& token) {
  const std::size_t digits = token.rfind('-', 0) == 0 ? 1 : 0;
  return token.size() > digits && token.find_first_not_of("0123456789", digits) == std::string::npos;
}

}  // namespace

class DocumentBuilder final : public nlohmann::json_sax<json> {
 public:
  explicit DocumentBuilder(const std::vector<ItemReader*>& items) : items_(items) {}

  bool null() override { return Value(json(nullptr)); }
  bool boolean(bool value) override { return Value(json(value)); }
  bool number_integer(number_integer_t value) override { return Value(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Value(json(value)); }
  bool number_float(number_float_t value, const string_t& token) override {
    return Value(IsWholeNumberText(token) ? WholeNumberJson(token) : json(value));
  }
  bool string(string_t& value) override { return Value(json(std::move(value))); }
  bool binary(binary_t&) override { return Value(json()); }  // JSON text has none
  bool start_object(std::size_t) override { return Open(json::object(), false); }
  bool key(string_t& name) override {
    Frame& frame = frames_.back();
    frame.key = name;
    if (!frame.keys.insert(name).second) {
      failure_ = FieldError(Path(), "the key " + QuotedText(name) + " is given twice");
      return false;
    }
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(json::array(), true); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& error) override {
    Count();  // the value that could not be read takes its place in an array all the same
    if (error.id == kNumberOverflow) {
      failure_ = FieldError(Path(), "the number " + token + " is too large to be read");
    } else {
      std::string reason = error.what();
      // nlohmann prefixes its messages with "[json.exception.parse_error.101] "; the rest is the reason.
      const std::size_t end = reason.find("] ");
      if (end != std::string::npos) reason = reason.substr(end + 2);
      failure_ = FieldError("", "not JSON: " + reason);
    }
    return false;
  }

  json Document() {
    if (failure_) throw *failure_;
    return std::move(document_);
  }

 private:
  struct Frame {
    json* value = nullptr;  // the object or array being built; null inside an item not built
    bool array = false;
    std::size_t next = 0;         // an array's: the place of its next value
    std::string key;              // an object's: the key of its current value
    std::set<std::string> keys;   // an object's: every key so far
    ItemReader* items = nullptr;  // an array whose items go to their reader, each as a document
  };

  void Count() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().next;
  }

  // Puts the value in its place: the document's root, its container's, or, in an array whose items
  // are taken, the item's own document. Null where nothing is built.
  json* Place(json value) {
    Count();
    if (frames_.empty()) {
      document_ = std::move(value);
      return &document_;
    }
    Frame& frame = frames_.back();
    if (frame.items != nullptr) {
      if (frame.items->refusal_) return nullptr;  // what follows a refused item is not read
      item_ = std::move(value);
      return &item_;
    }
    if (frame.value == nullptr) return nullptr;
    if (frame.array) {
      frame.value->push_back(std::move(value));
      return &frame.value->back();
    }
    json& slot = (*frame.value)[frame.key];
    slot = std::move(value);
    return &slot;
  }

  bool Value(json value) {
    const bool built = Place(std::move(value)) != nullptr;
    // (A document may be a lone value, with no container around it.)
    if (built && !frames_.empty() && frames_.back().items != nullptr) Deliver();
    return true;
  }

  bool Open(json value, bool array) {
    ItemReader* items = array ? TakenHere() : nullptr;
    json* placed = Place(std::move(value));
    frames_.push_back({placed, array, 0, "", {}, items});
    return true;
  }

  bool Close() {
    const bool built = frames_.back().value != nullptr;
    frames_.pop_back();
    if (built && !frames_.empty() && frames_.back().items != nullptr) Deliver();
    return true;
  }

  // The reader of the array opening here, if its keys lead here and it takes the items.
  ItemReader* TakenHere() {
    for (ItemReader* reader : items_) {
      const std::vector<std::string>& keys = reader->keys();
      if (keys.size() != frames_.size()) continue;
      bool here = true;
      for (std::size_t i = 0; i < keys.size() && here; ++i) {
        here = !frames_[i].array && frames_[i].value != nullptr && frames_[i].key == keys[i];
      }
      if (!here || !reader->Take(document_)) continue;
      reader->taken_ = true;
      return reader;
    }
    return nullptr;
  }

  // The item just completed, to its reader; then dropped.
  void Deliver() {
    ItemReader& reader = *frames_.back().items;
    try {
      reader.Read(Field(item_, Path()));
    } catch (const FieldError& refusal) {
      reader.refusal_ = refusal;
    }
    item_ = json();
  }

  // The path of the current value ("host.actions[0].time", as Field spells it).
  std::string Path() const {
    std::string path;
    for (const Frame& frame : frames_) {
      if (frame.array) {
        path += "[" + std::to_string(frame.next - 1) + "]";
      } else {
        path += (path.empty() ? "" : ".") + EscapedText(frame.key);
      }
    }
    return path;
  }

  const std::vector<ItemReader*>& items_;
  std::vector<Frame> frames_;
  json document_;
  json item_;
  std::optional<FieldError> failure_;
};

namespace {

template <class Input>
json Parse(Input&& input, const std::vector<ItemReader*>& items) {
  DocumentBuilder builder(items);
  json::sax_parse(std::forward<Input>(input), &builder, json::input_format_t::json, /*strict=*/true,
                  /*ignore_comments=*/true);
  return builder.Document();
}

}  // namespace

json ParseJsonDocument(const std::string& text, const std::vector<ItemReader*>& items) { return Parse(text, items); }

json ParseJsonDocument(std::istream& text, const std::vector<ItemReader*>& items) { return Parse(text, items); }

}  // namespace tools
