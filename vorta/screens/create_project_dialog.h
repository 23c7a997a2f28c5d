#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <memory>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/picked_file.h"
#include "vorta/widgets/create_form_submission.h"

class QLineEdit;
class QPushButton;

namespace brenk {
class ProgressRing;
}

namespace vorta {

class MarkdownEditor;
class MarkdownTextController;
class PendingFileChips;
class StatusBadge;

// The "New Project" form: a name, a Markdown description, a starting status and files to attach.
// "Create" creates the project through the module's project list, then uploads the files one
// after another (images as project images, the rest as project files). Once the project exists
// the form keeps it: after a failed upload, "Create" again uploads only the files not yet
// linked (linked ones leave the list) and then closes with that same project.
class CreateProjectDialog : public QWidget {
  Q_OBJECT
 public:
  CreateProjectDialog(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  MarkdownEditor* descriptionEditor() const { return descriptionEdit_; }
  QPushButton* statusButton() const { return status_; }
  QPushButton* createButton() const { return create_; }
  QPushButton* attachButton() const { return attach_; }
  QString description() const;
  void setDescription(const QString& text);
  brenk::ProcessingStatus status() const { return statusValue_; }
  void setStatus(brenk::ProcessingStatus status);
  void addPendingFiles(const QList<brenk::PickedFile>& files);
  QList<brenk::PickedFile> pendingFiles() const { return form_.pending; }
  void removePendingFile(int index);
  bool isSubmitting() const { return form_.submitting; }
  std::shared_ptr<brenk::Assessment> createdProject() const { return form_.created; }

  void submit();

 signals:
  // Done: the created project, or none when cancelled.
  void finished(std::shared_ptr<brenk::Assessment> project);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> runSubmit();
  QCoro::Task<> pickStatus();
  QCoro::Task<> pickAttachments();
  void refresh();

  brenk::ProviderContainer& container_;
  brenk::ProcessingStatus statusValue_ = brenk::ProcessingStatus::notStarted;
  CreateFormState<brenk::Assessment> form_;

  QLineEdit* name_ = nullptr;
  MarkdownTextController* descriptionText_ = nullptr;
  MarkdownEditor* descriptionEdit_ = nullptr;
  QPushButton* status_ = nullptr;
  StatusBadge* statusBadge_ = nullptr;
  QPushButton* attach_ = nullptr;
  PendingFileChips* fileChips_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* create_ = nullptr;
  brenk::ProgressRing* createSpinner_ = nullptr;
};

// Uploads one file for a project and registers it: an image (content type "image/...") as a
// project image, any other file as a project file; gives the registered id.
QCoro::Task<QString> uploadProjectAttachment(std::shared_ptr<brenk::HttpClientWrapper> http, QString projectId,
                                             brenk::PickedFile file);

// Opens the form as a modal dialog: the created project, or none when closed without one.
QCoro::Task<std::shared_ptr<brenk::Assessment>> showCreateProjectDialog(QWidget* context,
                                                                        brenk::ProviderContainer& container);

}  // namespace vorta
