#include "brenk_common/models/enums/processing_status.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using S = ProcessingStatus;
constexpr std::array<WireEntry<S>, 21> kTable{{
    {S::notStarted, "NOT_STARTED", "notStarted"},
    {S::itemExisted, "ITEM_EXISTED", "itemExisted"},
    {S::queued, "QUEUED", "queued"},
    {S::inPreProcessing, "IN_PREPROCESSING", "inPreProcessing"},
    {S::inProgress, "IN_PROGRESS", "inProgress"},
    {S::indexing, "INDEXING", "indexing"},
    {S::summarizing, "SUMMARIZING", "summarizing"},
    {S::preprocessed, "PREPROCESSED", "preprocessed"},
    {S::succeeded, "SUCCEEDED", "succeeded"},
    {S::errored, "ERRORED", "errored"},
    {S::cancelled, "CANCELLED", "cancelled"},
    {S::expired, "EXPIRED", "expired"},
    {S::draft, "DRAFT", "draft"},
    {S::archived, "ARCHIVED", "archived"},
    {S::published, "PUBLISHED", "published"},
    {S::submitted, "SUBMITTED", "submitted"},
    {S::approved, "APPROVED", "approved"},
    {S::underReview, "UNDER_REVIEW", "underReview"},
    {S::rejected, "REJECTED", "rejected"},
    {S::todayActive, "TODAY_ACTIVE", "todayActive"},
    {S::backlog, "BACKLOG", "backlog"},
}};
constexpr std::array<std::pair<const char*, S>, 3> kAliases{{
    {"PENDING", S::queued},
    {"PROCESSING", S::inProgress},
    {"FAILED", S::errored},
}};

}  // namespace

ProcessingStatus processingStatusFromString(const std::optional<QString>& text) {
  return enumFromWire(kTable, text, S::notStarted, kAliases);
}

QString toWire(ProcessingStatus status) { return enumToWire(kTable, status); }

QString toString(ProcessingStatus status) { return enumTextForm(kTable, "ProcessingStatus", status); }

}  // namespace brenk
