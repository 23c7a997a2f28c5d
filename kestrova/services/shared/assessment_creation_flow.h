#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/enums/assessment_type.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/date_time.h"
#include "kestrova/services/shared/assessment_creation_context.h"
#include "kestrova/services/shared/property_section_model.h"

namespace kestrova {

// What the creation form holds when the user creates.
struct AssessmentForm {
  QString name;
  brenk::AssessmentType type = brenk::AssessmentType::damageAssessment;
  brenk::DateTime dateInspected;
  QString description;
  QString weather;
  bool detailsShown = false;
};

// The work behind the assessment creation dialog: the company members to share with and the
// user's properties (each loaded once, with its own failure), the creation (a new property
// first when one is described), and the sharing of the new assessment with the chosen colleagues
// as admins, one request at a time. Once an assessment exists the flow keeps it: a failed
// sharing leaves it created, and `finish` shares again with only those not yet shared.
class AssessmentCreationFlow : public QObject {
  Q_OBJECT

 public:
  enum class LoadState { loading, failed, loaded };

  AssessmentCreationFlow(brenk::ProviderContainer& container, QObject* parent = nullptr);

  // The users of the company's member roles, one per id (a later role replaces the user and keeps
  // the first place), without the signed-in user, by e-mail in character-code order.
  static QList<std::shared_ptr<brenk::User>> availableShareUsers(const QList<brenk::UserRole>& roles,
                                                                  const QString& signedInUserId);

  QCoro::Task<> loadMembers();
  QCoro::Task<> loadProperties();
  LoadState membersState() const { return membersState_; }
  LoadState propertiesState() const { return propertiesState_; }
  const QString& membersError() const { return membersError_; }
  const QString& propertiesError() const { return propertiesError_; }
  const QList<std::shared_ptr<brenk::User>>& shareUsers() const { return shareUsers_; }
  const QList<std::shared_ptr<const brenk::Property>>& properties() const { return properties_; }

  // The share selection, in the order chosen.
  const QStringList& shareSelection() const { return selection_; }
  bool isSelected(const QString& userId) const { return selection_.contains(userId); }
  void toggleShareUser(const QString& userId);

  bool isBusy() const { return busy_; }
  const std::optional<QString>& errorText() const { return error_; }
  const std::shared_ptr<brenk::Assessment>& createdAssessment() const { return created_; }

  // Creates the assessment (and the described property first); then shares. True when the
  // dialog may close with the assessment: created and shared with everyone chosen.
  QCoro::Task<bool> createAssessment(AssessmentForm form, PropertySectionModel property);
  // Shares again with those not yet shared; true when done (also with an empty selection).
  QCoro::Task<bool> finishCreatedAssessment();
  // The dialog is gone: no share request is sent after the one under way.
  void abandon() { abandoned_ = true; }

 signals:
  void changed();

 private:
  QCoro::Task<> shareCreatedAssessment(std::shared_ptr<brenk::Assessment> assessment);
  void setBusy(bool busy, std::optional<QString> error);

  brenk::ProviderContainer& container_;
  LoadState membersState_ = LoadState::loading;
  LoadState propertiesState_ = LoadState::loading;
  QString membersError_;
  QString propertiesError_;
  QList<std::shared_ptr<brenk::User>> shareUsers_;
  QList<std::shared_ptr<const brenk::Property>> properties_;
  QStringList selection_;
  bool busy_ = false;
  bool abandoned_ = false;
  std::optional<QString> error_;
  std::shared_ptr<brenk::Assessment> created_;
};

}  // namespace kestrova
