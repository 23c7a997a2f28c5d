/*
 * Edits a JSON object held as text without building a value tree. Parsing records where each
 * top-level key and value begins and ends, lookups and edits work on that member list, and writing
 * out copies untouched spans from the original text and puts edits in their place. Untouched
 * values therefore keep their exact spelling, such as 1.0 or their inner spacing. Two helpers at
 * the end cut a page from a list of ready JSON texts and join it into an array.
 */
#include "tools/standin/stored_object_text.h"

#include <algorithm>

namespace standin {

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipJsonSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && isJsonSpace(text[at])) ++at;
  return at;
}

// The position just past the string that opens at `at` (a '"'), or npos.
std::size_t endOfJsonString(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    // Skips the escaped character, so an escaped quote does not end the string: in "a\"b" the
    // quote at offset 3 is passed over and the result is 6.
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// The position just past the value that begins at `at`, or npos.
std::size_t endOfJsonValue(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::string_view::npos;
  if (text[at] == '"') return endOfJsonString(text, at);
  if (text[at] == '{' || text[at] == '[') {
    // Braces and brackets share one depth, since only the extent of the value is wanted here; its
    // inner syntax is not checked.
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') {
        // Strings are jumped over whole, so a bracket inside one does not change the depth. The
        // step back cancels the loop's own increment.
        i = endOfJsonString(text, i);
        if (i == std::string_view::npos) return i;
        --i;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return i + 1;
      }
    }
    return std::string_view::npos;
  }
  // A number, true, false or null.
  std::size_t i = at;
  while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && !isJsonSpace(text[i])) ++i;
  // Nothing consumed means the value is absent, as in {"a":}.
  return i == at ? std::string_view::npos : i;
}

// Adds the quotes but escapes nothing, so the key must come spelled as it would be inside JSON
// text.
std::string quotedKey(std::string_view key) {
  std::string quoted = "\"";
  quoted += key;
  quoted += '"';
  return quoted;
}

}  // namespace

// Gives nullopt unless the whole text is one object with nothing but whitespace around it. A
// trailing comma fails too, because a quote must follow every comma.
std::optional<StoredObjectText> StoredObjectText::of(std::string text) {
  StoredObjectText object(std::move(text));
  // Views the object's own copy, as the parameter has been moved from. Members keep offsets rather
  // than views, so they still hold once the object is copied or moved out.
  const std::string_view t = object.text_;
  std::size_t at = skipJsonSpace(t, 0);
  if (at >= t.size() || t[at] != '{') return std::nullopt;
  at = skipJsonSpace(t, at + 1);
  if (at < t.size() && t[at] == '}') return skipJsonSpace(t, at + 1) == t.size() ? std::optional(object) : std::nullopt;
  while (true) {
    Member member;
    if (at >= t.size() || t[at] != '"') return std::nullopt;
    member.keyBegin = at;
    member.keyEnd = endOfJsonString(t, at);
    if (member.keyEnd == std::string_view::npos) return std::nullopt;
    at = skipJsonSpace(t, member.keyEnd);
    if (at >= t.size() || t[at] != ':') return std::nullopt;
    member.valueBegin = skipJsonSpace(t, at + 1);
    member.valueEnd = endOfJsonValue(t, member.valueBegin);
    if (member.valueEnd == std::string_view::npos) return std::nullopt;
    object.members_.push_back(std::move(member));
    at = skipJsonSpace(t, object.members_.back().valueEnd);
    if (at < t.size() && t[at] == ',') {
      at = skipJsonSpace(t, at + 1);
      continue;
    }
    if (at < t.size() && t[at] == '}' && skipJsonSpace(t, at + 1) == t.size()) return object;
    return std::nullopt;
  }
}

StoredObjectText::Member* StoredObjectText::find(std::string_view key) {
  return const_cast<Member*>(static_cast<const StoredObjectText*>(this)->find(key));
}

// Compares keys as written, without decoding escapes. Among duplicates the first one not erased
// wins, so erasing it uncovers the next.
const StoredObjectText::Member* StoredObjectText::find(std::string_view key) const {
  const std::string quoted = quotedKey(key);
  for (const Member& member : members_) {
    if (member.erased) continue;
    const std::string_view written =
        member.newKey.empty() ? std::string_view(text_).substr(member.keyBegin, member.keyEnd - member.keyBegin)
                              : std::string_view(member.newKey);
    if (written == quoted) return &member;
  }
  return nullptr;
}

// The value must already be JSON text, as it is written out unchanged. An existing key keeps its
// place; a new or previously erased one goes to the end.
void StoredObjectText::set(std::string_view key, std::string valueText) {
  if (Member* member = find(key)) {
    member->newValue = std::move(valueText);
    return;
  }
  Member added;
  added.newKey = quotedKey(key);
  added.newValue = std::move(valueText);
  members_.push_back(std::move(added));
}

void StoredObjectText::erase(std::string_view key) {
  if (Member* member = find(key)) member->erased = true;
}

// The view points into this object, so a later set can invalidate it.
std::optional<std::string_view> StoredObjectText::valueOf(std::string_view key) const {
  const Member* member = find(key);
  if (!member) return std::nullopt;
  if (member->newValue) return std::string_view(*member->newValue);
  return std::string_view(text_).substr(member->valueBegin, member->valueEnd - member->valueBegin);
}

std::string StoredObjectText::text() const {
  const std::string_view t = text_;
  std::string out = "{";
  out.reserve(text_.size() + 16);
  bool first = true;
  for (const Member& member : members_) {
    if (member.erased) continue;
    if (!first) out += ',';
    first = false;
    if (member.newKey.empty()) {
      out += t.substr(member.keyBegin, member.keyEnd - member.keyBegin);
    } else {
      out += member.newKey;
    }
    out += ':';
    if (member.newValue) {
      out += *member.newValue;
    } else {
      out += t.substr(member.valueBegin, member.valueEnd - member.valueBegin);
    }
  }
  out += '}';
  return out;
}

// A negative offset counts as 0 and a negative first means up to the end. With count 10, first 4
// and offset 8 the page is 8 to 10; offset 12 gives the empty page 10 to 10.
PageBounds pageOf(std::size_t count, long long first, long long offset) {
  const long long size = static_cast<long long>(count);
  const long long begin = std::min(offset < 0 ? 0 : offset, size);
  // Capping first at size before adding keeps a huge first from overflowing the sum.
  const long long end = first < 0 ? size : std::min(size, begin + std::min(first, size));
  return {static_cast<std::size_t>(begin), static_cast<std::size_t>(end)};
}

std::string jsonArrayTextOf(const std::vector<std::string>& elements, long long first, long long offset) {
  std::string out = "[";
  const PageBounds page = pageOf(elements.size(), first, offset);
  for (std::size_t i = page.begin; i < page.end; ++i) {
    // Compares with the page's start, not 0, so a later page does not open with a comma.
    if (i > page.begin) out += ',';
    out += elements[i];
  }
  out += ']';
  return out;
}

}  // namespace standin
