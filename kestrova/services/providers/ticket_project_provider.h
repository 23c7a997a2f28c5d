#pragma once

#include "brenk_common/providers/providers.h"

namespace kestrova {

// Whether the service found a support project for the signed-in user's tickets: true exactly
// when GET "/go-api/tickets" answers "projectFound" as the boolean true. Kept for the run (the
// check runs once per session unless invalidated); a failed request fails the holder, and the
// "My Tickets" entries show only for true.
extern const brenk::FutureProvider<bool> ticketProjectFoundProvider;

}  // namespace kestrova
