#pragma once

#include <QList>
#include <QString>
#include <optional>

#include <QCoroTask>

#include "brenk_common/models/memory.h"
#include "brenk_common/providers/provider_container.h"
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
// Each entry stays for the run once made and loads again only when invalidated. One creation of
// the default memory runs per key at a time: a load that finds one running waits for it and
// lists again instead of making a second.
extern const brenk::FutureProviderFamily<QList<brenk::Memory>, MemoriesKey> memoriesProvider;

// The writes. Each reloads the list of its key (assessment id, scope) on success; a refusal or
// failure is logged and raised ("Failed to create memory: <status> <body>", ...), and the list
// is left as it was.
// POST "/go-api/memories" {"scope", "name", "content"[, "assessment_uid"]}: the memory as made
// here with the reply's uid (it reaches the list only through the reload).
QCoro::Task<brenk::Memory> createMemory(brenk::ProviderContainer& container, MemoryScope scope,
                                        std::optional<QString> assessmentId, QString content, QString name);
// PUT "/go-api/memories/{uid}" {"name", "content"}; the scope of a memory never changes.
QCoro::Task<> updateMemory(brenk::ProviderContainer& container, QString uid, std::optional<QString> assessmentId,
                           QString content, QString name, MemoryScope scope);
// DELETE "/go-api/memories/{uid}".
QCoro::Task<> deleteMemory(brenk::ProviderContainer& container, QString uid, std::optional<QString> assessmentId,
                           MemoryScope scope);

}  // namespace kestrova
