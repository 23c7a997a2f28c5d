#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/user_type.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

class UserRole;
class Policy;
class S3Object;
class Usage;
class Activity;
class AssessmentFile;
class Assessment;
class HttpClientWrapper;

// Every account of the service: a person who signs in, or a company or team that people belong
// to (told apart by userType). Carries the account's roles and its commercial defaults.
class User : public BaseModel {
 public:
  using BaseModel::BaseModel;

  std::optional<QString> cognitoId;
  std::optional<QString> email;
  std::optional<QString> firstName;  // a company's or team's display name
  std::optional<QString> lastName;
  std::shared_ptr<S3Object> avatar;  // profile picture or company logo
  std::optional<QString> telephone;
  std::optional<QString> address;
  std::optional<QString> description;
  std::optional<QString> legalName;
  std::optional<QString> industry;
  std::optional<QString> companySize;
  std::optional<QString> website;
  std::optional<double> labourRate;
  std::optional<double> marginRate;
  std::optional<double> materialRate;
  std::optional<double> taxRate;
  std::optional<QString> taxName;
  std::optional<QString> taxNumber;
  std::optional<QString> currencySymbol;
  std::optional<QString> currency;
  std::optional<QString> country;  // two upper-case letters
  std::optional<QString> postCode;
  UserType userType = UserType::contractor;
  QList<std::shared_ptr<UserRole>> userRoles;
  QList<std::shared_ptr<UserRole>> entityRoles;  // carried and written back unchanged
  QList<std::shared_ptr<Usage>> usages;
  QList<std::shared_ptr<Activity>> activities;
  QList<std::shared_ptr<Policy>> policies;
  std::optional<QString> tutorialCompleted;
  std::optional<QStringList> allowedEmailDomains;  // absent is not the same as empty
  QList<std::shared_ptr<AssessmentFile>> records;

  // Raises TypeError for a missing or non-text id or a value of the wrong kind, FormatError for
  // a date that does not parse.
  static User fromJson(const Json& json);
  Json toJson() const override;
  // Applies the keys present ("records" excepted); a present null clears a field, but leaves the
  // avatar and sets userType to contractor.
  void updateFromJson(const Json& map) override;
  FieldMap toMap() const override;

  // First and last name joined by a space and trimmed; none when both are absent.
  std::optional<QString> name() const;
  // The ENTITY roles of userRoles, in order: the companies and teams the account belongs to.
  QList<std::shared_ptr<UserRole>> entities() const;

  // ---- Service operations (user_service.cpp). Without a client they use the program's one
  // authenticated client (httpClientProvider of the global container). An instance operation
  // changes the record when it ends: keep the record (shared) alive while it runs.

  // The account with that e-mail, or null when the service has none (404). Missing tax and
  // currency details are completed from the country's defaults in the returned record only.
  static QCoro::Task<std::shared_ptr<User>> getByEmail(QString email,
                                                      std::shared_ptr<HttpClientWrapper> httpClient = {});
  // Creates the account: "userType" CONTRACTOR unless given, tax and currency from the
  // country's defaults where absent.
  static QCoro::Task<std::shared_ptr<User>> create(Json fields, std::shared_ptr<HttpClientWrapper> httpClient);

  struct UpdateInput {
    std::optional<Json> setInput;     // fields to set
    std::optional<Json> removeInput;  // its keys are removed ("remove"); the values are not sent
    bool updateCurrent = true;        // apply the answer to this record
  };
  // PATCH of the account; gives the service's answer.
  QCoro::Task<Json> update(UpdateInput input);
  // Records an activity ("action", "description") and appends it to `activities`.
  QCoro::Task<std::shared_ptr<Activity>> createActivity(Json fields);
  // One page of the account's own assessments (project-management ones left out).
  QCoro::Task<QList<std::shared_ptr<Assessment>>> getAssessments(int first = 30, int offset = 0);
  // Invites `invitee` into this account (a company or team) with the role USER; nothing when
  // already a member.
  QCoro::Task<> addUser(std::shared_ptr<User> invitee);
};

}  // namespace brenk
