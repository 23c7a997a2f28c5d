#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// Collections of the support tickets: the tickets themselves, and one document per support project
// the service found for the caller (its presence is "projectFound").
inline constexpr const char* kTicketCollection = "tickets";
inline constexpr const char* kSupportProjectCollection = "support-projects";

// A ticket as the service answers it: "createdBy" and "relatedAssessment" as the stored user and
// assessment instead of the {"id"} references the store keeps (a reference to nothing stays as it is).
Json presentTicket(DocumentStore& store, Json ticket);

// POST "/go-api/pm/issues/{id}/comments": appends a comment to a ticket's "messages".
void registerTicketCommentRoutes(StandinServer& server);

}  // namespace standin
