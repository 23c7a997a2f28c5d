/*
 * Passes the assistant's requests on to the open photo workspace: data goes through the
 * assessment's controller in the container, citation jumps through the screen. Both are held as
 * QPointers, which turn null when their object is destroyed, so the methods here check them first
 * and have an outcome ready for a closed workspace.
 */
#include "kestrova/screens/assessments/photo_workspace_link.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/upload_services.h"
#include "kestrova/screens/assessments/assessment_detail_screen.h"
#include "kestrova/services/providers/assessment_detail_provider.h"

namespace kestrova {

PhotoWorkspaceLink::PhotoWorkspaceLink(AssessmentDetailScreen& screen)
    : screen_(&screen), container_(&screen.container()), assessmentId_(screen.assessmentId()) {}

std::shared_ptr<brenk::Assessment> PhotoWorkspaceLink::assessment() const {
  if (!container_) return nullptr;
  return container_->read(assessmentDetailControllerProvider(assessmentId_)).assessment;
}

void PhotoWorkspaceLink::addUploadedImages(const QList<std::shared_ptr<brenk::AssessmentImage>>& images) {
  if (!container_ || images.isEmpty()) return;
  container_->notifier(assessmentDetailControllerProvider(assessmentId_)).addUploadedImages(images);
}

QCoro::Task<> PhotoWorkspaceLink::indexFile(QString fileId) {
  // Copied into the coroutine's frame, so that nothing is read from this link after the first
  // co_await, when it may already be gone.
  QPointer<brenk::ProviderContainer> container = container_;
  const QString assessmentId = assessmentId_;
  // Thrown inside a coroutine, so the caller meets it when awaiting the task, not at the call.
  if (!container) throw brenk::StateError(QStringLiteral("The workspace was closed"));
  QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
  const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
  QCoro::Task<> indexing = brenk::FileUploadService::indexFile(assessmentId, client, std::move(fileId));
  co_await std::move(indexing);
}

CitationJumpResult PhotoWorkspaceLink::jumpToCitation(const brenk::LineItemCitation& citation) {
  return screen_ ? screen_->jumpToCitation(citation) : CitationJumpResult::missingTarget;
}

}  // namespace kestrova
