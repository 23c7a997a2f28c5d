#pragma once

#include <string>
#include <string_view>

#include "brenk_common/utils/json.h"

namespace brenk::json {

// While it lives, every lookup of a key of `object` on this thread (find() and so every reader
// below) goes through an index of the object's keys made once, rather than walking its members
// for each key: for a record reader that asks one object for dozens of keys, most of them absent.
// The object must not change meanwhile. Scopes nest; lookups in other objects are unaffected.
class IndexedKeys {
 public:
  explicit IndexedKeys(const Json& object);
  ~IndexedKeys();
  IndexedKeys(const IndexedKeys&) = delete;
  IndexedKeys& operator=(const IndexedKeys&) = delete;

  // The innermost live index of `object` on this thread, or nullptr.
  [[gnu::always_inline]] static const IndexedKeys* of(const Json& object) {
    for (const IndexedKeys* keys = innermost_; keys; keys = keys->outer_) {
      if (keys->object_ == &object) return keys->indexed_ ? keys : nullptr;
    }
    return nullptr;
  }
  // The member under `key`, or nullptr when the object has none. Inline: a reader asks for
  // dozens of keys, most of them absent, and a miss is a hash and one empty slot.
  [[gnu::always_inline]] const Json* member(std::string_view key) const {
    for (unsigned slot = slotOf(key); const unsigned position = slots_[slot]; slot = (slot + 1) & (kSlots - 1)) {
      const Member& entry = members_[position - 1];
      if (entry.first.size() == key.size() && std::char_traits<char>::compare(entry.first.data(), key.data(), key.size()) == 0) {
        return &entry.second;
      }
    }
    return nullptr;
  }

 private:
  static constexpr int kSlots = 128;  // a power of two, at least twice the members indexed
  static unsigned slotOf(std::string_view key) {
    // Record keys differ in length and in their first, middle and last letters: enough to spread
    // a few dozen of them, and cheaper than hashing every character.
    if (key.empty()) return 0;
    const auto at = [&key](size_t i) { return static_cast<unsigned char>(key[i]); };
    const unsigned h = static_cast<unsigned>(key.size()) * 41u + at(0) * 7u + at(key.size() / 2) * 3u + at(key.size() - 1);
    return h & (kSlots - 1);
  }

  using Member = Json::object_t::value_type;

  static constinit thread_local const IndexedKeys* innermost_;
  const Json* object_;
  const Member* members_ = nullptr;  // the object's members, in their order
  const IndexedKeys* outer_;
  bool indexed_ = false;  // objects with too many members are walked as before
  unsigned short slots_[kSlots];  // member position + 1, 0 for an empty slot
};

}  // namespace brenk::json
