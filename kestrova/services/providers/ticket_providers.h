#pragma once

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/services/picked_file.h"
#include "brenk_common/utils/json.h"

namespace kestrova {

using TicketList = QList<std::shared_ptr<brenk::LineItem>>;

// The signed-in user's support tickets (bug issues of the support project), in the service's
// order. Creating and updating change the list locally; `refresh` reloads it. The operations
// raise every failure to the caller and leave the list as it was when the failure came before
// their last step.
class TicketNotifier : public brenk::AsyncController<TicketList> {
 public:
  QCoro::Task<TicketList> build(brenk::Ref& ref) override;

  // Loading without the previous list, then the service's list or the failure.
  QCoro::Task<> refresh();

  // A "BUG" ticket named `name`; the description only when not empty, the related assessment
  // by id. The files are uploaded and linked one after another, in order; a failure there
  // leaves the ticket (and the attachments linked so far) on the service but not in the list.
  QCoro::Task<std::shared_ptr<brenk::LineItem>> createTicket(std::optional<QString> description,
                                                             QList<brenk::PickedFile> files, QString name,
                                                             std::optional<brenk::Assessment> relatedAssessment);
  // Sends the changes ({"name": ...}, {"description": ...}, {"status": ...}); the reply is
  // copied into `ticket` and replaces the ticket's entries in the list. Updates of one ticket go
  // out one after another in the order asked for, so the service keeps, and the list shows, the
  // last one asked for.
  QCoro::Task<> updateTicket(std::shared_ptr<brenk::LineItem> ticket, brenk::Json changes);
  // Uploads and links one file; `ticket` gets the new attachment at the end of its list and
  // replaces its entries in the list (a ticket that is not listed is not added).
  QCoro::Task<> addAttachment(std::shared_ptr<brenk::LineItem> ticket, brenk::PickedFile file);

 private:
  QCoro::Task<TicketList> fetch();
  // Uploads the content and registers it as an attachment of the ticket. The record names the
  // stored object that holds the content (its content-addressed key).
  QCoro::Task<std::shared_ptr<brenk::AssessmentFile>> createAttachment(QString ticketId, brenk::PickedFile file);
  void replaceInList(const std::shared_ptr<brenk::LineItem>& ticket);
  TicketList currentList() const;

  // Per ticket id, the turn of the update asked for last (gone once that update has ended).
  QHash<QString, QPointer<QObject>> updateTurns_;
};

// Kept for the run; loads when first watched.
extern const brenk::ControllerProvider<TicketNotifier> ticketProvider;

// The width of the ticket list beside an open ticket on wide windows: 380 at first, then where
// the user last left the divider, for the rest of the run.
extern const brenk::SettableProvider<int> ticketListPaneWidthProvider;

}  // namespace kestrova
