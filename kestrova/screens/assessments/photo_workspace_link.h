#pragma once

#include <QPointer>
#include <QString>

#include "kestrova/services/chat/assessment_workspace_link.h"

namespace brenk {
class ProviderContainer;
}

namespace kestrova {

class AssessmentDetailScreen;

// The open photo workspace as the assistant's adapter reaches it: the assessment and photos of
// the workspace's controller, uploads added to its photos, file indexing by the service and
// citation jumps through the screen. It holds no documents of its own.
class PhotoWorkspaceLink : public AssessmentWorkspaceLink {
 public:
  explicit PhotoWorkspaceLink(AssessmentDetailScreen& screen);

  std::shared_ptr<brenk::Assessment> assessment() const override;
  QList<std::shared_ptr<brenk::AssessmentFile>> files() const override { return {}; }
  void addUploadedImages(const QList<std::shared_ptr<brenk::AssessmentImage>>& images) override;
  QCoro::Task<> indexFile(QString fileId) override;
  // A missing target once the screen is gone.
  CitationJumpResult jumpToCitation(const brenk::LineItemCitation& citation) override;

 private:
  QPointer<AssessmentDetailScreen> screen_;
  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
};

}  // namespace kestrova
