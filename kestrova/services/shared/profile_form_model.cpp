/*
 * Holds the editable state of a user's profile and turns it into one update. setUserState passes
 * on the session's user, and the first one goes through fill, which respects the typed and chosen
 * flags and records what it showed. buildUpdate later compares the current texts with that record
 * to decide what is sent, cleared or left out. loadDefaults and runSave are coroutines: each
 * raises a flag, emits changed, awaits, and checks through a QPointer that the model still exists
 * before touching a member.
 */
#include "kestrova/services/shared/profile_form_model.h"

#include <QPointer>
#include <QStringList>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/phone_numbers.h"

namespace kestrova {

namespace {

// A text the user may have cleared: absent when it is empty and the form showed nothing
// there, an empty text when a shown value was cleared (so the service forgets it).
std::optional<QString> clearable(const QString& text, const QString& filled) {
  const QString t = text.trimmed();
  if (!t.isEmpty()) return t;
  // An optional holding an empty text is not the same as none: with "Elm St" shown and now blank
  // the clearing is sent, with nothing shown the field is left out.
  if (!filled.trimmed().isEmpty()) return QString();
  return std::nullopt;
}

QString onlyDigits(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c.isDigit()) digits += c;
  }
  return digits;
}

}  // namespace

QString profileInitials(const std::optional<QString>& name) {
  if (!name) return QStringLiteral("U");
  const QString trimmed = name->trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("U");
  // Double spaces give empty parts in the middle only, because the name is trimmed: "Ann  Lee"
  // splits into "Ann", "" and "Lee" and yields "AL".
  const QStringList parts = trimmed.split(QLatin1Char(' '));
  if (parts.size() < 2) return trimmed.left(1).toUpper();
  return (parts.first().left(1) + parts.last().left(1)).toUpper();
}

ProfileFormModel::ProfileFormModel(brenk::ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container) {}

void ProfileFormModel::setUserState(const brenk::AsyncValue<std::shared_ptr<brenk::User>>& state) {
  const std::shared_ptr<brenk::User>* value = state.valueOrNull();
  // A value that comes along with an error counts as no user; lastSeen_ still keeps the earlier
  // one for taxLabel.
  std::shared_ptr<brenk::User> user = value && !state.hasError() ? *value : nullptr;
  if (user) lastSeen_ = user;
  // Compares pointers, so a new object with equal contents still counts as a change.
  const bool shownChanged = user != shown_;
  shown_ = user;
  if (user && !filledFrom_) {
    fill(user);  // tells changed() itself
  } else if (shownChanged) {
    emit changed();
  }
}

void ProfileFormModel::fill(const std::shared_ptr<brenk::User>& user) {
  // Set before the signals below, so their handlers already find isFilled() true.
  filledFrom_ = user;
  auto put = [this](Field field, const std::optional<QString>& value) {
    const int i = index(field);
    // A field typed into before the user arrived also keeps its filledTexts_ entry empty, since
    // the fill showed nothing there.
    if (typed_[i]) return;
    texts_[i] = value.value_or(QString());
    filledTexts_[i] = texts_[i];
  };
  put(Field::firstName, user->firstName);
  put(Field::lastName, user->lastName);
  put(Field::address, user->address);
  put(Field::description, user->description);
  put(Field::postcode, user->postCode);
  put(Field::taxNumber, user->taxNumber);

  const QString country = user->country.value_or(QString());
  if (!country.isEmpty() && !countryChosen_) country_ = brenk::countryFromString(country);

  const int phone = index(Field::phoneNumber);
  // Number and calling code form one value, so touching either keeps the stored telephone out of
  // both. telephoneFilled_ then stays false and buildUpdate joins the two parts.
  if (!typed_[phone] && !codeChosen_) {
    storedTelephone_ = user->telephone.value_or(QString());
    const brenk::SplitPhoneNumber split = brenk::splitPhoneNumber(storedTelephone_);
    // The code in the stored number wins over the one derived from the country; with neither, the
    // current code stays.
    if (split.callingCode) {
      callingCode_ = split.callingCode;
    } else if (!country.isEmpty()) {
      callingCode_ = brenk::callingCodeFromCountryCode(country);
    }
    // The field takes digits only; what else a stored number holds stays in storedTelephone_.
    texts_[phone] = onlyDigits(split.localNumber);
    telephoneFilled_ = true;
    // Snapshot of what the user sees, against which buildUpdate tells an untouched telephone from
    // an edited one.
    shownCode_ = callingCode_;
    shownNumber_ = texts_[phone];
  }
  emit filled();
  emit changed();
}

void ProfileFormModel::edit(Field field, const QString& text) {
  const int i = index(field);
  // Writing back the text already held, as a view may do after filled(), does not mark the field
  // as typed.
  if (texts_[i] == text) return;
  texts_[i] = text;
  typed_[i] = true;
}

void ProfileFormModel::chooseCallingCode(brenk::CountryCallingCode code) {
  // Set even when the code is the current one, so a later fill keeps a choice that confirmed the
  // preset.
  codeChosen_ = true;
  if (callingCode_ == code) return;
  callingCode_ = code;
  emit changed();
}

void ProfileFormModel::chooseCountry(std::optional<brenk::Country> country) {
  if (!country || country == country_) return;
  country_ = country;
  countryChosen_ = true;
  brenk::spawn(loadDefaults(*country));
}

QCoro::Task<> ProfileFormModel::loadDefaults(brenk::Country country) {
  QPointer<ProfileFormModel> self(this);
  // Numbers the loads so that only the latest counts. If a second country is chosen while load 1
  // runs, load 1 returns to find 2 here and leaves, with loadingDefaults_ still true until load 2
  // ends.
  const int request = ++defaultsRequest_;
  loadingDefaults_ = true;
  emit changed();
  std::exception_ptr failure;
  std::optional<brenk::DefaultConfigs> loaded;
  try {
    loaded = co_await brenk::DefaultConfigs::getByCountry(brenk::countryCode(country));
  } catch (...) {
    // Kept rather than reported here, so that a load overtaken by a later choice stays silent
    // about its failure.
    failure = std::current_exception();
  }
  // A later choice took over: its own load tells the outcome.
  if (!self || request != defaultsRequest_) co_return;
  if (failure) {
    emit noticeShown(true, QStringLiteral("Failed to load country defaults: ") + brenk::errorText(failure));
  } else if (loaded) {
    // A country without defaults keeps those of an earlier choice, sent with this country.
    defaults_ = loaded;
    emit noticeShown(false, QStringLiteral("Loaded default settings for ") + brenk::countryName(country) +
                                QStringLiteral(". Click Save to apply."));
  }
  // A handler of noticeShown may have destroyed the model, so it is checked again.
  if (!self) co_return;
  loadingDefaults_ = false;
  emit changed();
}

QString ProfileFormModel::taxLabel() const {
  if (defaults_ && defaults_->taxName && !defaults_->taxName->isEmpty()) {
    return *defaults_->taxName + QStringLiteral(" Number");
  }
  if (lastSeen_ && lastSeen_->taxName && !lastSeen_->taxName->isEmpty()) {
    return *lastSeen_->taxName + QStringLiteral(" Number");
  }
  return QStringLiteral("Tax Number");
}

std::optional<QString> ProfileFormModel::saveRefusal() const {
  // A postcode of spaces alone counts as missing.
  if (text(Field::postcode).trimmed().isEmpty()) return QStringLiteral("Postcode is required");
  if (!country_) return QStringLiteral("Country is required");
  return std::nullopt;
}

brenk::ProfileUpdate ProfileFormModel::buildUpdate() const {
  brenk::ProfileUpdate u;
  // Both names are always sent, even when empty, unlike the texts that go through clearable.
  u.firstName = text(Field::firstName).trimmed();
  u.lastName = text(Field::lastName).trimmed();
  const QString digits = text(Field::phoneNumber).trimmed();
  // Code and digits both match the snapshot from fill, so the stored text goes out unchanged,
  // including the characters onlyDigits dropped from the display.
  if (telephoneFilled_ && callingCode_ == shownCode_ && digits == shownNumber_) {
    u.telephone = storedTelephone_;
  } else {
    u.telephone = brenk::joinPhoneNumber(callingCode_, digits);
  }
  u.address = clearable(text(Field::address), filledTexts_[index(Field::address)]);
  u.description = clearable(text(Field::description), filledTexts_[index(Field::description)]);
  const QString postcode = text(Field::postcode).trimmed();
  // save() refuses an empty postcode beforehand, but this method can be called on its own and then
  // leaves it out.
  if (!postcode.isEmpty()) u.postCode = postcode;
  u.taxNumber = clearable(text(Field::taxNumber), filledTexts_[index(Field::taxNumber)]);
  if (country_) u.country = brenk::countryCode(*country_);
  if (defaults_) {
    // These values come only from loaded country defaults; the user's own rates are never copied
    // into the update.
    u.labourRate = defaults_->labourRate;
    u.marginRate = defaults_->marginRate;
    u.materialRate = defaults_->materialRate;
    u.taxRate = defaults_->taxRate;
    u.taxName = defaults_->taxName;
    u.currency = defaults_->currency;
    u.currencySymbol = defaults_->currencySymbol;
  }
  return u;
}

void ProfileFormModel::save() {
  if (saving_ || !isFilled()) return;
  if (const std::optional<QString> refusal = saveRefusal()) {
    emit noticeShown(true, *refusal);
    return;
  }
  // The update is built here and handed over by value, so edits made while the save runs do not
  // alter what is sent.
  brenk::spawn(runSave(buildUpdate()));
}

QCoro::Task<> ProfileFormModel::runSave(brenk::ProfileUpdate update) {
  QPointer<ProfileFormModel> self(this);
  saving_ = true;
  emit changed();
  std::exception_ptr failure;
  try {
    co_await container_.notifier(brenk::authControllerProvider).updateProfile(std::move(update));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Lowered before the outcome is told, so a handler of either outcome signal can call save()
  // again.
  saving_ = false;
  emit changed();
  if (failure) {
    emit noticeShown(true, QStringLiteral("Failed to update profile: ") + brenk::errorText(failure));
    co_return;
  }
  emit savedSuccessfully(QStringLiteral("Profile updated successfully!"));
}

}  // namespace kestrova
