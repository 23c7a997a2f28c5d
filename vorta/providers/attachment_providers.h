#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/services/picked_file.h"
#include "vorta/models/project_file_entry.h"

namespace vorta {

using AttachmentList = QList<std::shared_ptr<brenk::AssessmentFile>>;

// An issue's attachments. Changes work on the present list (an empty one while loading or after
// an error); failures reach the caller and leave the list as it was.
class AttachmentNotifier : public brenk::AsyncController<AttachmentList> {
 public:
  explicit AttachmentNotifier(QString issueId) : issueId_(std::move(issueId)) {}

  QCoro::Task<AttachmentList> build(brenk::Ref& ref) override;
  // Stores the bytes under their content address, registers the attachment, lists it (and adds it
  // to the loaded issue detail's "attachments"), then has the service index it. None (logged)
  // when the upload gave no file.
  QCoro::Task<std::shared_ptr<brenk::AssessmentFile>> addAttachment(brenk::PickedFile file);
  // Every attachment with the file's id leaves the list.
  QCoro::Task<> removeAttachment(std::shared_ptr<brenk::AssessmentFile> file);

 private:
  AttachmentList currentList() const;
  void listAdded(const std::shared_ptr<brenk::AssessmentFile>& file);
  QString issueId_;
};

// A scope issue of a project: the issue and everything below it.
struct ScopedAttachmentsKey {
  QString projectId;
  QString issueId;
  friend bool operator==(const ScopedAttachmentsKey&, const ScopedAttachmentsKey&) = default;
  // The holder key: both ids, unambiguous.
  QString toString() const;
};

// The attachments of the scope issue and all its descendants in the project's issue list, by
// name; rebuilt whenever that list changes.
QList<ProjectFileEntry> scopedAttachments(const QList<std::shared_ptr<brenk::LineItem>>& issues, const QString& scopeId);

// Keyed by issue id / by scope; kept for the run.
extern const brenk::ControllerProviderFamily<AttachmentNotifier, QString> attachmentProvider;
extern const brenk::FutureProviderFamily<QList<ProjectFileEntry>, ScopedAttachmentsKey> scopedAttachmentsProvider;

}  // namespace vorta
