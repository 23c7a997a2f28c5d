#pragma once

#include <QCoroTask>
#include <memory>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/providers.h"

namespace vorta {

// The session as the module's holders reach it: through their own `Ref`, so the session's
// reset for another user reaches every holder that used it.

// The signed-in user, read without a dependency; none while nobody is signed in.
std::shared_ptr<brenk::User> signedInUser(brenk::Ref& ref);
// The signed-in user, watched: a sign-in or sign-out computes the holder again.
std::shared_ptr<brenk::User> watchedUser(brenk::Ref& ref);
// The signed-in user's REST client; fails while nobody is signed in.
QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> sessionClient(brenk::Ref& ref);

}  // namespace vorta
