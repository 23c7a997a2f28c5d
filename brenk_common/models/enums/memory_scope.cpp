#include "brenk_common/models/enums/memory_scope.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using S = MemoryScope;
// The service writes scopes by their names, in lower case.
constexpr std::array<WireEntry<S>, 3> kTable{{
    {S::user, "user", "user"},
    {S::company, "company", "company"},
    {S::assessment, "assessment", "assessment"},
}};

}  // namespace

QString toWire(MemoryScope scope) { return enumToWire(kTable, scope); }

QString toString(MemoryScope scope) { return enumTextForm(kTable, "MemoryScope", scope); }

}  // namespace brenk
