#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/line_item_citation.h"
#include "brenk_common/providers/providers.h"
#include "kestrova/services/providers/tender_assessment_state.h"

namespace kestrova {

// What the assistant's assessment adapter reads of, and asks of, the workspace that has an
// assessment open (the photo workspace or the document workspace). The workspace implements it
// over its own state holder and registers it by assessment id while it is open.
class AssessmentWorkspaceLink {
 public:
  virtual ~AssessmentWorkspaceLink() = default;
  // The loaded assessment, or none while the workspace has not loaded it.
  virtual std::shared_ptr<brenk::Assessment> assessment() const = 0;
  // The workspace's files, in its order.
  virtual QList<std::shared_ptr<brenk::AssessmentFile>> files() const = 0;
  // Photos the assistant's attach button created.
  virtual void addUploadedImages(const QList<std::shared_ptr<brenk::AssessmentImage>>& images) = 0;
  // Asks the service to index a file the assistant's attach button created; raises when refused.
  virtual QCoro::Task<> indexFile(QString fileId) = 0;
  // Brings a citation's target into view.
  virtual CitationJumpResult jumpToCitation(const brenk::LineItemCitation& citation) = 0;
};

// The open workspaces' links by assessment id. The registry holds them weakly: a workspace that
// goes without unregistering leaves nothing behind.
class AssessmentWorkspaceLinks {
 public:
  // Replaces the link registered before for the id.
  void registerLink(const QString& assessmentId, const std::shared_ptr<AssessmentWorkspaceLink>& link);
  // Removes the id's link only when it is `link`, so a workspace that replaced another keeps its own.
  void unregisterLink(const QString& assessmentId, const AssessmentWorkspaceLink* link);
  // None when no live workspace registered one.
  std::shared_ptr<AssessmentWorkspaceLink> lookup(const QString& assessmentId) const;

 private:
  QHash<QString, std::weak_ptr<AssessmentWorkspaceLink>> links_;
};

// The run's one registry of workspace links, kept for the run.
extern const brenk::Provider<std::shared_ptr<AssessmentWorkspaceLinks>> assessmentWorkspaceLinksProvider;

}  // namespace kestrova
