/*
 * Forwards the assistant's reads and requests to the assessment's controller, found by id in the
 * provider container on each call. The container is held through a QPointer, so the link may
 * outlive it: reads then come back empty and a citation jump reports a missing target.
 */
#include "kestrova/services/chat/tender_workspace_link.h"

#include "brenk_common/error/errors.h"
#include "kestrova/services/providers/tender_assessment_provider.h"

namespace kestrova {

TenderWorkspaceLink::TenderWorkspaceLink(brenk::ProviderContainer& container, QString assessmentId)
    : container_(&container), assessmentId_(std::move(assessmentId)) {}

std::shared_ptr<brenk::Assessment> TenderWorkspaceLink::assessment() const {
  if (!container_) return {};
  return container_->read(tenderAssessmentControllerProvider(assessmentId_)).assessment;
}

QList<std::shared_ptr<brenk::AssessmentFile>> TenderWorkspaceLink::files() const {
  if (!container_) return {};
  return container_->read(tenderAssessmentControllerProvider(assessmentId_)).files;
}

void TenderWorkspaceLink::addUploadedImages(const QList<std::shared_ptr<brenk::AssessmentImage>>&) {}

QCoro::Task<> TenderWorkspaceLink::indexFile(QString fileId) {
  // In a coroutine this error is kept in the task and reaches the caller when it awaits, not at
  // the call itself.
  if (!container_) throw brenk::StateError(QStringLiteral("The document workspace is closed."));
  QCoro::Task<> indexing = container_->notifier(tenderAssessmentControllerProvider(assessmentId_)).indexFile(fileId);
  co_await std::move(indexing);
}

CitationJumpResult TenderWorkspaceLink::jumpToCitation(const brenk::LineItemCitation& citation) {
  if (!container_) return CitationJumpResult::missingTarget;
  return container_->notifier(tenderAssessmentControllerProvider(assessmentId_)).jumpToCitation(citation);
}

}  // namespace kestrova
