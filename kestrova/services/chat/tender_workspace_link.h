#pragma once

#include <QPointer>
#include <QString>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/chat/assessment_workspace_link.h"

namespace kestrova {

// The document workspace's link for the assistant: reads and asks the assessment's
// TenderAssessmentController, the one the open workspace screen watches.
class TenderWorkspaceLink : public AssessmentWorkspaceLink {
 public:
  TenderWorkspaceLink(brenk::ProviderContainer& container, QString assessmentId);

  std::shared_ptr<brenk::Assessment> assessment() const override;
  QList<std::shared_ptr<brenk::AssessmentFile>> files() const override;
  // The document workspace shows no photos: the attach button's photos are the service's alone.
  void addUploadedImages(const QList<std::shared_ptr<brenk::AssessmentImage>>& images) override;
  // The controller's index request, which also resumes its processing poll.
  QCoro::Task<> indexFile(QString fileId) override;
  CitationJumpResult jumpToCitation(const brenk::LineItemCitation& citation) override;

 private:
  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
};

}  // namespace kestrova
