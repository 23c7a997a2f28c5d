#pragma once

#include <QCoroTask>

#include "brenk_common/models/custom_field_definition.h"
#include "brenk_common/models/enums/assessment_type.h"
#include "brenk_common/models/quote_request_summary.h"
#include "brenk_common/models/record_base.h"
#include "brenk_common/models/usage.h"

namespace brenk {

class AssessmentFile;
class AssessmentImage;
class Event;
class LineItem;
class Property;
class Report;
class User;
class UserRole;

// One assessment of a property's damage or of a job, with its photos, documents, scope of works,
// reports, team and processing state. Every kind of assessment (a project of the
// project-management module too) is this record, told apart by `category`; a snapshot is an
// assessment held in `snapshots` of the one it was taken from.
class Assessment : public BaseModelWithStatus {
 public:
  Assessment() = default;
  explicit Assessment(QString id) : BaseModelWithStatus(std::move(id)) {}

  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<QString> summary;
  std::optional<QString> category;  // an AssessmentType wire word, as received
  QList<std::shared_ptr<AssessmentImage>> images;
  QList<std::shared_ptr<AssessmentFile>> files;
  std::optional<DateTime> dateInspected;
  std::optional<QString> weather;
  std::shared_ptr<Event> event;
  std::shared_ptr<Property> property;
  QList<std::shared_ptr<Report>> reports;
  QList<std::shared_ptr<LineItem>> lineItems;
  // A record built in code starts with these; a record read from JSON holds what the JSON says.
  std::optional<double> labourRate = 50.0;
  std::optional<double> materialRate = 100.0;
  std::optional<double> marginRate = 1.3;
  std::optional<double> damageValue;  // derived on reading; never written
  std::optional<QString> currency = QStringLiteral("NZD");
  std::optional<QString> currencySymbol;
  std::optional<QString> country;
  std::optional<QString> unitSystem;  // "imperial" or "metric" when set
  QList<std::shared_ptr<Usage>> usages;
  QList<std::shared_ptr<UserRole>> userRoles;  // the assessment's team
  std::optional<QString> slug;  // never written
  QList<std::shared_ptr<Assessment>> snapshots;
  QList<std::shared_ptr<QuoteRequestSummary>> quoteRequests;
  QList<std::shared_ptr<CustomFieldDefinition>> customFieldDefinitions;
  std::optional<DateTime> submittedAt;
  std::optional<DateTime> reviewedAt;
  std::optional<DateTime> archivedAt;
  std::optional<QString> warningMessage;
  std::optional<QString> batchJobId;
  std::optional<bool> starred;  // the project-management module's star mark

  // Strict on kinds; the rates and "damageValue" are read leniently (a number or a numeric
  // text; anything else gives none). "report", when present, wins over "reports".
  static Assessment fromJson(const Json& json);
  Json toJson() const override;
  void writeJson(JsonWriter& out) const override;
  FieldMap toMap() const override;

  // The user of every OWNER or ADMIN role, in list order (null for a role without a user).
  QList<std::shared_ptr<User>> adminUsers() const;
  // Whether the user is among the admin users (by id).
  bool isAdmin(const User& user) const;
  // The user of the first OWNER role, else of the first ADMIN role; none otherwise.
  std::shared_ptr<User> ownerUser() const;
  // The team itself (not a copy).
  QList<std::shared_ptr<UserRole>>& getAssessmentUsers() { return userRoles; }

  // The category read as an AssessmentType (damageAssessment when none or unknown).
  AssessmentType type() const { return assessmentTypeFromString(category); }

  // Asks the service to copy this assessment for the user: POST
  // /go-api/dgraph/duplicate-assessment/<userId>/<id> with the bearer token, once (no retry).
  // Fails when the answer is not 200 (the failure carries the body), when a 200 body is not
  // JSON, or when the transport fails.
  QCoro::Task<void> duplicateAssessment(QString accessToken, QString userId) const;
};

}  // namespace brenk

Q_DECLARE_METATYPE(std::shared_ptr<brenk::Assessment>)
Q_DECLARE_METATYPE(std::shared_ptr<brenk::Event>)
Q_DECLARE_METATYPE(std::shared_ptr<brenk::Report>)
Q_DECLARE_METATYPE(std::shared_ptr<brenk::Usage>)
