#pragma once

#include <QString>
#include <optional>

namespace brenk {

// The one status of the service's records: pipeline, review and planning states. The order is
// the value's index; screens compare and sort by it.
enum class ProcessingStatus {
  notStarted,
  itemExisted,
  queued,
  inPreProcessing,
  inProgress,
  indexing,
  summarizing,
  preprocessed,
  succeeded,
  errored,
  cancelled,
  expired,
  draft,
  archived,
  published,
  submitted,
  approved,
  underReview,
  rejected,
  todayActive,
  backlog,
};

// Reads a wire text in any case ("PENDING", "PROCESSING" and "FAILED" are read too); none or any
// other text gives notStarted. Never none.
ProcessingStatus processingStatusFromString(const std::optional<QString>& text);
// The wire text, e.g. "IN_PROGRESS".
QString toWire(ProcessingStatus status);
// "ProcessingStatus.inProgress"
QString toString(ProcessingStatus status);

}  // namespace brenk
