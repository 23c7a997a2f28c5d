#pragma once

#include "brenk_common/providers/providers.h"

namespace kestrova {

// Whether the signed-in user's account has a ticket project: GET "/go-api/tickets" answers
// {"projectFound": true}. An empty answer or a failed request fails the holder; the
// "My Tickets" entries show only for true.
extern const brenk::FutureProvider<bool> ticketProjectFoundProvider;

}  // namespace kestrova
