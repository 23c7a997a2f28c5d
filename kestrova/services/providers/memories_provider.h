#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/models/memory.h"
#include "brenk_common/providers/providers.h"

namespace kestrova {

// Whose memories: the user's own, the user's company's, or one assessment's.
enum class MemoryScope { user, company, assessment };
// "user", "company", "assessment".
QString memoryScopeWireName(MemoryScope scope);

// One memory list: an assessment id (none and "" are different keys) and a scope.
struct MemoriesKey {
  std::optional<QString> assessmentId;
  MemoryScope scope = MemoryScope::user;
  QString toString() const;
  friend bool operator==(const MemoriesKey&, const MemoriesKey&) = default;
};

// The name and content of the memory every list is given when it has none of that name.
inline constexpr const char* kDefaultMemoryName = "KESTROVA";
inline constexpr const char* kDefaultMemoryContent = "Kestrova context. Edit to add notes the assistant should remember.";

// The assistant's memories of one key, in the service's order (GET "/go-api/memories" with
// "scope" and, for a non-empty assessment id, "assessment_uid"). A list without a memory named
// exactly "KESTROVA" gets one created on the service first (never for the assessment scope
// without an assessment); a refused or failed creation is logged and the list loads without it.
// Each entry stays for the run once made and loads again only when invalidated.
extern const brenk::FutureProviderFamily<QList<brenk::Memory>, MemoriesKey> memoriesProvider;

}  // namespace kestrova
