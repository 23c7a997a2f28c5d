#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "brenk_common/models/country.h"
#include "brenk_common/models/default_configs.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/provider_container.h"

namespace kestrova {

// The initials of a name: "U" for none or an empty one; the first letter of a one-word name;
// else the first letters of the first and the last word, upper-cased.
QString profileInitials(const std::optional<QString>& name);

// The signed-in user's own profile as a form: the texts, the country, the calling code and the
// business defaults of a chosen country, and the save through the session. The profile dialog
// and the profile page are views of it.
//
// The form is filled from the first user that arrives, field by field: a field the user has
// already typed into (or a country or calling code already chosen) keeps what they gave. Save
// is possible only once a user is shown, and never while the defaults of a chosen country load
// or a save runs. A telephone shown as it was stored is saved as it was stored, so a number the
// field cannot show whole is not rewritten; a text the user cleared is saved cleared, one that
// was empty and stayed empty is left out.
class ProfileFormModel : public QObject {
  Q_OBJECT

 public:
  enum class Field { firstName, lastName, phoneNumber, address, postcode, taxNumber, description };

  explicit ProfileFormModel(brenk::ProviderContainer& container, QObject* parent = nullptr);

  // The session holder's value. The shown user follows it (none while it loads without a
  // value or failed); the first user to arrive fills the form.
  void setUserState(const brenk::AsyncValue<std::shared_ptr<brenk::User>>& state);
  // The user the session holds now, or none.
  const std::shared_ptr<brenk::User>& shownUser() const { return shown_; }
  // Whether a user has filled the form.
  bool isFilled() const { return filledFrom_ != nullptr; }

  QString text(Field field) const { return texts_[index(field)]; }
  // A text as the user typed it.
  void edit(Field field, const QString& text);
  std::optional<brenk::Country> country() const { return country_; }
  std::optional<brenk::CountryCallingCode> callingCode() const { return callingCode_; }
  void chooseCallingCode(brenk::CountryCallingCode code);
  // A country chosen in the drop-down: none or the selected one changes nothing; another is
  // selected and its defaults are loaded (noticeShown tells the outcome).
  void chooseCountry(std::optional<brenk::Country> country);
  const std::optional<brenk::DefaultConfigs>& loadedDefaults() const { return defaults_; }
  bool isLoadingDefaults() const { return loadingDefaults_; }
  bool isSaving() const { return saving_; }
  bool canSave() const { return isFilled() && !saving_ && !loadingDefaults_; }

  // "<tax name> Number" of the loaded defaults, else of the user (the last one seen while the
  // session reloads or failed), else "Tax Number".
  QString taxLabel() const;
  // The check Save makes first: "Postcode is required", "Country is required", or none.
  std::optional<QString> saveRefusal() const;
  // What Save sends for the form as it is now.
  brenk::ProfileUpdate buildUpdate() const;
  // Saves through the session (savedSuccessfully, or noticeShown with the failure). A refused
  // form is told in noticeShown and sends nothing; while one runs or before a user is shown it
  // does nothing.
  void save();

 signals:
  // Texts were put into the form (from the arriving user): the views show them.
  void filled();
  // The shown user, the country, the calling code, the defaults or a flag changed.
  void changed();
  // A message for the user (an error or plain information).
  void noticeShown(bool error, const QString& message);
  // The save went through; the message tells the user so.
  void savedSuccessfully(const QString& message);

 private:
  static constexpr int kFieldCount = 7;
  static int index(Field field) { return static_cast<int>(field); }
  void fill(const std::shared_ptr<brenk::User>& user);
  QCoro::Task<> loadDefaults(brenk::Country country);
  QCoro::Task<> runSave(brenk::ProfileUpdate update);

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::User> shown_;
  std::shared_ptr<brenk::User> lastSeen_;
  std::shared_ptr<brenk::User> filledFrom_;
  std::array<QString, kFieldCount> texts_;
  std::array<bool, kFieldCount> typed_{};
  // What the fill put into each field (empty when it filled nothing there).
  std::array<QString, kFieldCount> filledTexts_;
  bool countryChosen_ = false;
  bool codeChosen_ = false;
  std::optional<brenk::Country> country_;
  std::optional<brenk::CountryCallingCode> callingCode_ = brenk::CountryCallingCode::au;
  std::optional<brenk::DefaultConfigs> defaults_;
  // The telephone as stored and the split it was shown as.
  QString storedTelephone_;
  bool telephoneFilled_ = false;
  std::optional<brenk::CountryCallingCode> shownCode_;
  QString shownNumber_;
  bool loadingDefaults_ = false;
  int defaultsRequest_ = 0;  // the latest country's load is the one that counts
  bool saving_ = false;
};

}  // namespace kestrova
