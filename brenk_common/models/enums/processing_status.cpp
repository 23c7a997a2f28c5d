/*
 * Converts the status of a record to and from its wire word, and to its text form. Reading tries
 * the main table and then a short list of extra words; writing uses the main table alone. The
 * extra words are therefore not kept: "PENDING" is read as queued and written back as "QUEUED".
 */
#include "brenk_common/models/enums/processing_status.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

// The wire words must be in upper case, since the text is upper-cased before it is compared. A
// status without a row would be written as an empty text.
constexpr std::array<WireEntry<ProcessingStatus>, 21> kProcessingStatusTable{{
    {ProcessingStatus::notStarted, "NOT_STARTED", "notStarted"},
    {ProcessingStatus::itemExisted, "ITEM_EXISTED", "itemExisted"},
    {ProcessingStatus::queued, "QUEUED", "queued"},
    {ProcessingStatus::inPreProcessing, "IN_PREPROCESSING", "inPreProcessing"},
    {ProcessingStatus::inProgress, "IN_PROGRESS", "inProgress"},
    {ProcessingStatus::indexing, "INDEXING", "indexing"},
    {ProcessingStatus::summarizing, "SUMMARIZING", "summarizing"},
    {ProcessingStatus::preprocessed, "PREPROCESSED", "preprocessed"},
    {ProcessingStatus::succeeded, "SUCCEEDED", "succeeded"},
    {ProcessingStatus::errored, "ERRORED", "errored"},
    {ProcessingStatus::cancelled, "CANCELLED", "cancelled"},
    {ProcessingStatus::expired, "EXPIRED", "expired"},
    {ProcessingStatus::draft, "DRAFT", "draft"},
    {ProcessingStatus::archived, "ARCHIVED", "archived"},
    {ProcessingStatus::published, "PUBLISHED", "published"},
    {ProcessingStatus::submitted, "SUBMITTED", "submitted"},
    {ProcessingStatus::approved, "APPROVED", "approved"},
    {ProcessingStatus::underReview, "UNDER_REVIEW", "underReview"},
    {ProcessingStatus::rejected, "REJECTED", "rejected"},
    {ProcessingStatus::todayActive, "TODAY_ACTIVE", "todayActive"},
    {ProcessingStatus::backlog, "BACKLOG", "backlog"},
}};
// Compared after the table, so a word present in both would take the table's value.
constexpr std::array<std::pair<const char*, ProcessingStatus>, 3> kAliases{{
    {"PENDING", ProcessingStatus::queued},
    {"PROCESSING", ProcessingStatus::inProgress},
    {"FAILED", ProcessingStatus::errored},
}};

}  // namespace

ProcessingStatus processingStatusFromString(const std::optional<QString>& text) {
  // "in_progress" matches, but "inProgress" becomes "INPROGRESS", which lacks the underscore, and
  // gives notStarted.
  return enumFromWire(kProcessingStatusTable, text, ProcessingStatus::notStarted, kAliases);
}

QString toWire(ProcessingStatus status) { return enumToWire(kProcessingStatusTable, status); }

QString toString(ProcessingStatus status) { return enumTextForm(kProcessingStatusTable, "ProcessingStatus", status); }

}  // namespace brenk
