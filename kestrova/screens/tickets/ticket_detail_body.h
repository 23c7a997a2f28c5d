#pragma once

#include <QScrollArea>
#include <QToolButton>
#include <memory>

#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/screen_navigation_support.h"
#include "kestrova/services/providers/ticket_providers.h"

namespace brenk {
class ProgressRing;
}

namespace kestrova {

class TicketDescriptionDialog;
class TicketStatusDropdown;
class TicketTextField;

// One ticket in full: the header (type, severity, status and the editable name), the
// description with the bug details, the comments with a field to add one, and a sidebar with the
// related assessment, the attachments (with "Add"), the author and the dates, beside the main
// column from a window of 900 px and below it on narrower ones. The body belongs to one ticket:
// a newer record of it (`setTicket`) keeps what is being typed; another ticket gets a new body.
// Renames, status changes, description edits and attachments go through the ticket state
// holder; comments are posted here. A failed write keeps what was typed and shows its error.
class TicketDetailBody : public QScrollArea {
  Q_OBJECT
 public:
  TicketDetailBody(brenk::ProviderContainer& container, ShellRouting routing, std::shared_ptr<brenk::LineItem> ticket,
                   QWidget* parent = nullptr);

  const QString& ticketId() const { return ticketId_; }
  const std::shared_ptr<brenk::LineItem>& ticket() const { return ticket_; }
  void setTicket(std::shared_ptr<brenk::LineItem> ticket);

  TicketTextField* nameField() const { return nameField_; }
  TicketTextField* commentField() const { return commentField_; }
  QToolButton* sendButton() const { return send_; }
  TicketStatusDropdown* statusDropdown() const { return status_; }
  bool isSavingName() const { return savingName_; }
  bool isPostingComment() const { return postingComment_; }
  bool isUploading() const { return uploading_; }
  // Whether the sidebar stands beside the main column (else below it).
  bool sidebarBeside() const { return beside_; }

  void saveName();
  void updateStatus(brenk::ProcessingStatus status);
  // Opens "Edit description"; "Save" writes the text followed by the ticket's bug details.
  TicketDescriptionDialog* editDescription();
  void addComment();
  void addAttachment();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  QWidget* buildHeader();
  QWidget* buildMainColumn();
  QWidget* buildSidebar();
  void syncName();
  void setSavingName(bool saving);
  void setPostingComment(bool posting);
  void setUploading(bool uploading);
  void saveDescription(const QString& text);
  void reportFailure(const QString& logText, const QString& toastText, std::exception_ptr failure);
  int windowWidth() const;

  brenk::ProviderContainer& container_;
  ShellRouting routing_;
  QString ticketId_;
  std::shared_ptr<brenk::LineItem> ticket_;
  bool savingName_ = false;
  bool postingComment_ = false;
  bool uploading_ = false;
  bool beside_ = false;
  int spacing_ = 0;
  QWidget* host_ = nullptr;
  QWidget* body_ = nullptr;
  // Kept across rebuilds, so typing survives a newer record.
  QWidget* nameRow_ = nullptr;
  TicketTextField* nameField_ = nullptr;
  brenk::ProgressRing* nameSpinner_ = nullptr;
  QWidget* commentRow_ = nullptr;
  TicketTextField* commentField_ = nullptr;
  QToolButton* send_ = nullptr;
  brenk::ProgressRing* sendSpinner_ = nullptr;
  TicketStatusDropdown* status_ = nullptr;
  QWidget* descriptionText_ = nullptr;
};

}  // namespace kestrova
