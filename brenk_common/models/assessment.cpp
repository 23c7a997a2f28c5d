#include "brenk_common/models/assessment.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <qcoronetworkreply.h>

#include "brenk_common/config.h"
#include "brenk_common/models/event.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/report.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"

namespace brenk {

namespace {

// The cost of one line item of an image's answer: its "cost", else unit price × quantity with
// discount and margin; none when neither is known.
std::optional<double> lineItemCost(const Json& item) {
  if (auto cost = json::lenientDouble(item, "cost")) return cost;
  if (!json::find(item, "unitPrice") || !json::find(item, "quantity")) return std::nullopt;
  const double unitPrice = json::lenientDouble(item, "unitPrice").value_or(0.0);
  const double quantity = json::lenientDouble(item, "quantity").value_or(0.0);
  const double margin = json::lenientDouble(item, "margin").value_or(0.0);
  const double discount = json::lenientDouble(item, "discount").value_or(0.0);
  const double divisor = 1.0 - margin;
  return divisor > 0.0 ? unitPrice * quantity * (1.0 - discount) / divisor : 0.0;
}

// The total of the costed line items inside the images of the answer, or none when there is
// nothing above 0 to count.
std::optional<double> imagesDamageValue(const Json& json) {
  const Json* images = json::find(json, "images");
  if (!images || !images->is_array()) return std::nullopt;
  double total = 0.0;
  for (const Json& image : *images) {
    if (!image.is_object()) continue;  // the image reading itself refuses it
    const Json* items = json::optionalArray(image, "lineItems");
    if (!items) continue;
    for (const Json& item : *items) {
      if (!item.is_object()) continue;
      if (auto cost = lineItemCost(item)) total += *cost;
    }
  }
  return total > 0.0 ? std::optional<double>(total) : std::nullopt;
}

}  // namespace

Assessment Assessment::fromJson(const Json& json) {
  Assessment a;
  a.readBaseWithStatus(json);
  a.name = json::optionalString(json, "name");
  a.description = json::optionalString(json, "description");
  a.summary = json::optionalString(json, "summary");
  a.category = json::optionalString(json, "category");
  a.dateInspected = json::optionalDateTime(json, "dateInspected");
  a.weather = json::optionalString(json, "weather");
  a.event = readRecord<Event>(json, "event");
  a.property = readRecord<Property>(json, "property");
  if (const Json* report = json::optionalObject(json, "report")) {
    a.reports = {std::make_shared<Report>(Report::fromJson(*report))};
  } else {
    a.reports = readRecords<Report>(json, "reports");
  }
  a.labourRate = json::lenientDouble(json, "labourRate");
  a.materialRate = json::lenientDouble(json, "materialRate");
  a.marginRate = json::lenientDouble(json, "marginRate");
  a.damageValue = imagesDamageValue(json);
  if (!a.damageValue) a.damageValue = json::lenientDouble(json, "damageValue");
  a.currency = json::optionalString(json, "currency");
  a.currencySymbol = json::optionalString(json, "currencySymbol");
  a.country = json::optionalString(json, "country");
  a.unitSystem = json::optionalString(json, "unitSystem");
  a.usages = readRecords<Usage>(json, "usages");
  a.userRoles = readRecords<UserRole>(json, "userRoles");
  a.slug = json::optionalString(json, "slug");
  a.snapshots = readRecords<Assessment>(json, "snapshots");
  a.quoteRequests = readRecords<QuoteRequestSummary>(json, "quoteRequests");
  a.customFieldDefinitions = readRecords<CustomFieldDefinition>(json, "customFieldDefinitions");
  a.submittedAt = json::optionalDateTime(json, "submittedAt");
  a.reviewedAt = json::optionalDateTime(json, "reviewedAt");
  a.archivedAt = json::optionalDateTime(json, "archivedAt");
  a.warningMessage = json::optionalString(json, "warningMessage");
  a.batchJobId = json::optionalString(json, "batchJobId");
  a.starred = json::optionalBool(json, "starred");
  return a;
}

Json Assessment::toJson() const {
  Json out = BaseModelWithStatus::toJson();
  json::putString(out, "name", name);
  json::putString(out, "description", description);
  json::putString(out, "summary", summary);
  json::putString(out, "category", category);
  json::putDateTime(out, "dateInspected", dateInspected);
  json::putString(out, "weather", weather);
  json::putValue(out, "labourRate", labourRate);
  json::putValue(out, "materialRate", materialRate);
  json::putValue(out, "marginRate", marginRate);
  json::putString(out, "currency", currency);
  json::putString(out, "currencySymbol", currencySymbol);
  json::putString(out, "country", country);
  json::putString(out, "unitSystem", unitSystem);
  putRecord(out, "event", event);
  putRecord(out, "property", property);
  putRecords(out, "reports", reports);
  putRecords(out, "usages", usages);
  putRecords(out, "userRoles", userRoles);
  putRecords(out, "snapshots", snapshots);
  putRecords(out, "quoteRequests", quoteRequests);
  putRecords(out, "customFieldDefinitions", customFieldDefinitions);
  json::putDateTime(out, "submittedAt", submittedAt);
  json::putDateTime(out, "reviewedAt", reviewedAt);
  json::putDateTime(out, "archivedAt", archivedAt);
  json::putString(out, "warningMessage", warningMessage);
  json::putString(out, "batchJobId", batchJobId);
  json::putValue(out, "starred", starred);
  return out;
}

FieldMap Assessment::toMap() const {
  FieldMap out = BaseModelWithStatus::toMap();
  out.insert(QStringLiteral("name"), fieldValue(name));
  out.insert(QStringLiteral("description"), fieldValue(description));
  out.insert(QStringLiteral("summary"), fieldValue(summary));
  out.insert(QStringLiteral("category"), fieldValue(category));
  out.insert(QStringLiteral("dateInspected"), fieldValue(dateInspected));
  out.insert(QStringLiteral("weather"), fieldValue(weather));
  out.insert(QStringLiteral("event"), fieldValue(event));
  out.insert(QStringLiteral("property"), fieldValue(property));
  out.insert(QStringLiteral("reports"), fieldValue(reports));
  out.insert(QStringLiteral("labourRate"), fieldValue(labourRate));
  out.insert(QStringLiteral("materialRate"), fieldValue(materialRate));
  out.insert(QStringLiteral("marginRate"), fieldValue(marginRate));
  out.insert(QStringLiteral("currency"), fieldValue(currency));
  out.insert(QStringLiteral("currencySymbol"), fieldValue(currencySymbol));
  out.insert(QStringLiteral("country"), fieldValue(country));
  out.insert(QStringLiteral("unitSystem"), fieldValue(unitSystem));
  out.insert(QStringLiteral("usages"), fieldValue(usages));
  out.insert(QStringLiteral("userRoles"), fieldValue(userRoles));
  out.insert(QStringLiteral("snapshots"), fieldValue(snapshots));
  out.insert(QStringLiteral("quoteRequests"), fieldValue(quoteRequests));
  out.insert(QStringLiteral("customFieldDefinitions"), fieldValue(customFieldDefinitions));
  out.insert(QStringLiteral("submittedAt"), fieldValue(submittedAt));
  out.insert(QStringLiteral("reviewedAt"), fieldValue(reviewedAt));
  out.insert(QStringLiteral("archivedAt"), fieldValue(archivedAt));
  out.insert(QStringLiteral("warningMessage"), fieldValue(warningMessage));
  out.insert(QStringLiteral("batchJobId"), fieldValue(batchJobId));
  out.insert(QStringLiteral("starred"), fieldValue(starred));
  return out;
}

QList<std::shared_ptr<User>> Assessment::adminUsers() const {
  QList<std::shared_ptr<User>> out;
  for (const auto& role : userRoles) {
    if (role && role->role && administers(*role->role)) out.push_back(role->user);
  }
  return out;
}

bool Assessment::isAdmin(const User& user) const {
  for (const auto& admin : adminUsers()) {
    if (admin && admin->id == user.id) return true;
  }
  return false;
}

std::shared_ptr<User> Assessment::ownerUser() const {
  for (Role wanted : {Role::owner, Role::admin}) {
    for (const auto& role : userRoles) {
      if (role && role->role == wanted) {
        if (role->user) return role->user;
        break;
      }
    }
  }
  return nullptr;
}

QCoro::Task<void> Assessment::duplicateAssessment(QString accessToken, QString userId) const {
  // Each id is one percent-encoded path segment.
  const QString path = QStringLiteral("/go-api/dgraph/duplicate-assessment/") +
                       QString::fromLatin1(QUrl::toPercentEncoding(userId)) + QLatin1Char('/') +
                       QString::fromLatin1(QUrl::toPercentEncoding(id));
  QNetworkRequest request(QUrl(Config::apiBaseUrl() + path));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
  request.setTransferTimeout(0);

  QNetworkAccessManager network;
  std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray()));
  co_await qCoro(reply.get()).waitForFinished(std::chrono::milliseconds(-1));

  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray body = reply->readAll();
  if (status == 0) {
    throw Error(QStringLiteral("Failed to duplicate assessment: ") + reply->errorString());
  }
  if (status != 200) {
    throw Error(QStringLiteral("Failed to duplicate assessment: ") + QString::fromUtf8(body));
  }
  json::parse(body);  // a 200 answer must be JSON; its content is not needed
}

}  // namespace brenk
