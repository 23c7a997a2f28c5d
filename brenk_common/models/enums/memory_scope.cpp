#include "brenk_common/models/enums/memory_scope.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

// The service writes scopes by their names, in lower case.
constexpr std::array<WireEntry<MemoryScope>, 3> kMemoryScopeTable{{
    {MemoryScope::user, "user", "user"},
    {MemoryScope::company, "company", "company"},
    {MemoryScope::assessment, "assessment", "assessment"},
}};

}  // namespace

QString toWire(MemoryScope scope) { return enumToWire(kMemoryScopeTable, scope); }

QString toString(MemoryScope scope) { return enumTextForm(kMemoryScopeTable, "MemoryScope", scope); }

}  // namespace brenk
