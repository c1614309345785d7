// Parsing a document from someone else's file, from its whole text or from a stream of it, with the
// arrays its reader names taken item by item: each item is built as a small document of its own,
// handed to the reader's checks as soon as the parser has read it, and dropped, so that a recording's
// events (a day's are 26 MB of text) never stand as one JSON document in memory.
//
// nlohmann-json's SAX interface drives it, with a handler that builds the rest of the document as the
// library's own parser would (the same values, objects keyed alike) while it follows each value's
// path: the path names a key given twice and a number too large to be read, and decides where an
// item begins and ends. Each item then goes through the same per-item checks (tools::Field) as an item
// of a whole document, so every refusal reads as before, word for word.
#pragma once

#include <nlohmann/json.hpp>

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "tools/recording/json_field.h"

namespace tools {

// An array of the document, by its keys from the root ({"recorded", "events"}), read item by item.
class ItemReader {
 public:
  explicit ItemReader(std::vector<std::string> keys) : keys_(std::move(keys)) {}
  virtual ~ItemReader() = default;
  ItemReader(const ItemReader&) = delete;
  ItemReader& operator=(const ItemReader&) = delete;

  const std::vector<std::string>& keys() const { return keys_; }
  // Whether the items were taken by Read; the document then holds an empty array in their place.
  bool taken() const { return taken_; }
  // The first item's refusal, thrown where the document's reader comes to the array: the parse goes
  // on to the end (a syntax error or a key given twice anywhere is said first, as in a document
  // parsed whole), and the reader checks what comes before the array in its own order.
  void ThrowRefusal() const {
    if (refusal_) throw *refusal_;
  }

 protected:
  // As the array opens, with the document read so far (the keys before it in the text): whether to
  // take its items one by one, or leave them in the document as any other array's.
  virtual bool Take(const nlohmann::json& soFar) = 0;
  // Each item as soon as it is whole. A FieldError it throws is kept for ThrowRefusal, and the items
  // after it are not built.
  virtual void Read(const Field& item) = 0;

 private:
  friend class DocumentBuilder;
  std::vector<std::string> keys_;
  bool taken_ = false;
  std::optional<FieldError> refusal_;
};

// Parses the text as JSON (comments allowed), the arrays `items` name taken by their readers; throws
// FieldError with field "" and "not JSON: ..." for a syntax error, naming the field for a key given
// twice or a number too large for a double.
nlohmann::json ParseJsonDocument(const std::string& text, const std::vector<ItemReader*>& items = {});
// The same from a stream; what the stream's buffer throws (a file that cannot be read) goes through.
nlohmann::json ParseJsonDocument(std::istream& text, const std::vector<ItemReader*>& items = {});

}  // namespace tools
