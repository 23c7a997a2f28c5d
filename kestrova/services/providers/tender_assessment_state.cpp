/*
 * Answers yes/no questions about a workspace's files and builds each new state from an old one. A
 * state is never edited in place: copyWith copies the whole of it and overwrites the fields the
 * caller names. The file questions read the status of the shared records, so their answer can
 * change without a new state.
 */
#include "kestrova/services/providers/tender_assessment_state.h"

#include <algorithm>

using namespace brenk;

namespace kestrova {

bool isTenderProcessingStatus(std::optional<ProcessingStatus> status) {
  if (!status) return false;
  switch (*status) {
    case ProcessingStatus::queued:
    case ProcessingStatus::inProgress:
    case ProcessingStatus::inPreProcessing:
    case ProcessingStatus::indexing:
    case ProcessingStatus::summarizing:
      return true;
    default:
      return false;
  }
}

// Narrower than isTenderProcessingStatus: `indexing` is true there but false here. A missing
// status is false in both.
bool isScopeRunStatus(std::optional<ProcessingStatus> status) {
  return status && (*status == ProcessingStatus::queued || *status == ProcessingStatus::inProgress);
}

TenderAssessmentState TenderAssessmentState::loading() {
  TenderAssessmentState state;
  state.isLoading = true;
  return state;
}

// The outer optional says whether to change a field, the inner value what to put there. For
// `error`, a plain std::nullopt therefore keeps the old text, while an engaged outer optional
// holding std::nullopt clears it. The moves only empty `c`, which is this call's own copy.
TenderAssessmentState TenderAssessmentState::copyWith(Changes c) const {
  TenderAssessmentState next = *this;
  if (c.assessment && *c.assessment) next.assessment = std::move(*c.assessment);
  if (c.files) next.files = std::move(*c.files);
  if (c.selectedFile) next.selectedFile = std::move(*c.selectedFile);
  if (c.selectedPage) next.selectedPage = *c.selectedPage;
  if (c.lineItems) next.lineItems = std::move(*c.lineItems);
  if (c.allFilesSummary) next.allFilesSummary = std::move(*c.allFilesSummary);
  if (c.isLoading) next.isLoading = *c.isLoading;
  if (c.isRegeneratingSummary) next.isRegeneratingSummary = *c.isRegeneratingSummary;
  if (c.error) next.error = std::move(*c.error);
  if (c.currentTabIndex) next.currentTabIndex = *c.currentTabIndex;
  if (c.measurementFile) next.measurementFile = std::move(*c.measurementFile);
  if (c.measurementPage) next.measurementPage = *c.measurementPage;
  if (c.highlightedAnnotationIds) next.highlightedAnnotationIds = std::move(*c.highlightedAnnotationIds);
  if (c.highlightedLineItemIds) next.highlightedLineItemIds = std::move(*c.highlightedLineItemIds);
  if (c.lineItemScrollToken) next.lineItemScrollToken = *c.lineItemScrollToken;
  if (c.navigationRequest) next.navigationRequest = *c.navigationRequest;
  return next;
}

bool TenderAssessmentState::hasProcessingFiles() const {
  return std::any_of(files.begin(), files.end(),
                     [](const auto& file) { return file && isTenderProcessingStatus(file->status); });
}

// Existing line items decide the answer before a status is looked at. With statuses {indexing,
// succeeded} and no line items it is true, since one finished file is enough; null entries are
// skipped.
bool TenderAssessmentState::hasIndexedFilesWithoutScope() const {
  if (files.isEmpty() || !lineItems.isEmpty()) return false;
  return std::any_of(files.begin(), files.end(),
                     [](const auto& file) { return file && file->status == ProcessingStatus::succeeded; });
}

}  // namespace kestrova
