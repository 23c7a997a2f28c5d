/*
 * Posts the given fields as one activity and reads the reply back as an Activity; nothing is
 * checked or added before sending.
 */
#include "kestrova/services/api/account_data_api.h"

using namespace brenk;

namespace kestrova {

QCoro::Task<Activity> AccountDataApi::createActivity(Json fields) const {
  const QString address = url({"account", "activities"});
  const HttpResponse response = co_await post(address, std::move(fields), QStringLiteral("createActivity"));
  co_return reply::record(response, &Activity::fromJson, "created activity");
}

}  // namespace kestrova
