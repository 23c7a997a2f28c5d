#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/utils/json.h"

namespace vorta {

// One acceptance criterion of a user story.
struct AcceptanceCriterion {
  QString text;
  bool done = false;

  // "text" must be a text, null or absent, "done" a boolean, null or absent; another kind
  // raises TypeError.
  static AcceptanceCriterion fromJson(const brenk::Json& map);
  brenk::Json toJson() const;
  friend bool operator==(const AcceptanceCriterion&, const AcceptanceCriterion&) = default;
};

// The structured fields of an issue that travel in the metadata block at the end of its
// description (brenk_common/text/metadata_fence.h). Editors show `stripMeta(description)`; a
// save writes the edited text with the stored record embedded onto it, so the block survives.
struct IssueMetadata {
  std::optional<QString> severity;
  QStringList reproSteps;
  std::optional<QString> expectedBehavior;
  std::optional<QString> actualBehavior;
  std::optional<QString> environment;
  std::optional<QString> userStoryAs;
  std::optional<QString> userStoryIWant;
  std::optional<QString> userStorySoThat;
  QList<AcceptanceCriterion> acceptanceCriteria;
  std::optional<QString> sprintGoal;
  std::optional<QString> epicGoal;
  std::optional<qint64> epicColorArgb;  // 32-bit ARGB

  // The record with every field at its default.
  static const IssueMetadata& empty();

  // The first block of the description; the empty record when there is none. A block that is
  // not a JSON object or holds a value of the wrong kind logs "IssueMetadata.parse failed: …"
  // and gives the empty record. Never raises.
  static IssueMetadata parse(const std::optional<QString>& description);
  // The description without any block, trimmed; the empty text for none.
  static QString stripMeta(const std::optional<QString>& description);

  // The block's JSON: the keys in declaration order, a text or the colour only when set, a list
  // only when not empty.
  brenk::Json toJson() const;
  // The description with this record's block appended (always, also for the empty record).
  // The description is expected to hold no block of its own.
  QString embed(const QString& description) const;

  friend bool operator==(const IssueMetadata&, const IssueMetadata&) = default;
};

}  // namespace vorta
