#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// The text of one JSON object as the store writes a document (the JSON library's compact text),
// changed member by member without reading its values into a JSON tree: a list answer made of
// many stored documents, each with a few members set or dropped, is then written from the stored
// texts instead of parsing every document and writing it again. The text it gives is what parsing
// the object, making the same changes and writing it compactly gives, byte for byte.
class StoredObjectText {
 public:
  // None unless `text` is one JSON object. Spaces between its members are not written again
  // (the store writes none); spaces inside a value are.
  static std::optional<StoredObjectText> of(std::string text);

  // As `object[key] = value` does: the member's value becomes `valueText` (JSON text) where the
  // object has the key, else the member is added at the end. `key` is a plain name (no quote,
  // backslash or control character).
  void set(std::string_view key, std::string valueText);
  // As `object.erase(key)` does.
  void erase(std::string_view key);
  // The text of the member's value as stored, or none.
  std::optional<std::string_view> valueOf(std::string_view key) const;
  // The object's text with the changes.
  std::string text() const;

 private:
  struct Member {
    std::size_t keyBegin = 0, keyEnd = 0;  // the key with its quotes
    std::size_t valueBegin = 0, valueEnd = 0;
    std::optional<std::string> newValue;
    std::string newKey;  // the quoted key of a member added by set()
    bool erased = false;
  };
  explicit StoredObjectText(std::string text) : text_(std::move(text)) {}
  Member* find(std::string_view key);
  const Member* find(std::string_view key) const;

  std::string text_;
  std::vector<Member> members_;
};

// The elements of a page of a list of `count`: from `offset`, at most `first` of them (first < 0:
// to the end), as [begin, end).
struct PageBounds {
  std::size_t begin = 0, end = 0;
};
PageBounds pageOf(std::size_t count, long long first, long long offset);

// The JSON array text of `elements` (each a JSON text), the page of them from `offset` (pageOf).
std::string jsonArrayTextOf(const std::vector<std::string>& elements, long long first = -1, long long offset = 0);

}  // namespace standin
