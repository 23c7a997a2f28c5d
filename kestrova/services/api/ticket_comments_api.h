#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "brenk_common/models/message.h"
#include "brenk_common/providers/providers.h"

namespace kestrova {

// Adds a comment to a support ticket (an issue of the support project): POST
// "/go-api/pm/issues/<ticket id>/comments" with {"content", "sender"}, through the signed-in
// user's client. `sender` is the name shown with the comment; the service knows the author from
// the session. Gives the stored comment; raises the failure of the request or of its reply.
QCoro::Task<std::shared_ptr<brenk::Message>> postTicketComment(brenk::ProviderContainer& container, QString ticketId,
                                                               QString content, QString sender);

}  // namespace kestrova
