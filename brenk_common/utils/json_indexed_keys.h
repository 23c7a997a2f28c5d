#pragma once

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
  static const IndexedKeys* of(const Json& object);
  // The member under `key`, or nullptr when the object has none.
  const Json* member(std::string_view key) const;

 private:
  static constexpr int kSlots = 128;  // a power of two, at least twice the members indexed
  static unsigned slotOf(std::string_view key);

  const Json* object_;
  const IndexedKeys* outer_;
  bool indexed_ = false;  // objects with too many members are walked as before
  unsigned short slots_[kSlots];  // member position + 1, 0 for an empty slot
};

}  // namespace brenk::json
