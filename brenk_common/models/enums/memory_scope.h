#pragma once

#include <QString>

namespace brenk {

// Where an assistant memory belongs: the user, the user's company, or one assessment.
enum class MemoryScope { user, company, assessment };

// The value's name: "user", "company", "assessment".
QString toWire(MemoryScope scope);
// "MemoryScope.company"
QString toString(MemoryScope scope);

}  // namespace brenk
