#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/utils/json.h"

namespace kestrova {

// The bug details of a support ticket, carried in the metadata block at the end of the ticket's
// description (brenk_common/text/metadata_fence.h). Only these four keys are read and written;
// other keys of a block are ignored and not written back.
struct BugMetadata {
  std::optional<QString> severity;  // "critical", "high", "medium" or "low"
  QStringList reproSteps;
  std::optional<QString> expectedBehavior;
  std::optional<QString> actualBehavior;

  bool isEmpty() const { return !severity && reproSteps.isEmpty() && !expectedBehavior && !actualBehavior; }

  // The first block's four keys. A block that is not a JSON object, a text key of another kind
  // or a "reproSteps" that is not a list logs "BugMetadata.parse failed: …" and gives the empty
  // metadata; steps that are not texts are dropped. Never raises.
  static BugMetadata parse(const std::optional<QString>& description);
  // The description without any block, trimmed; the empty text for none.
  static QString stripMeta(const std::optional<QString>& description);

  // The keys that have a value, in the order "severity", "reproSteps", "expectedBehavior",
  // "actualBehavior".
  brenk::Json toJson() const;
  // The text to store: unchanged when no key has a value, else the text with the block appended.
  QString embed(const QString& text) const;

  friend bool operator==(const BugMetadata&, const BugMetadata&) = default;
};

}  // namespace kestrova
