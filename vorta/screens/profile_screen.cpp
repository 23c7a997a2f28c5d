/*
 * Lets the signed-in user edit and save their profile. The constructor builds the form and
 * fillForm() copies the user into it once; later changes of the auth controller reach only the
 * header and tax label through refreshHeader(), so they do not overwrite typed text. Picking a
 * country loads its defaults into defaults_, and nothing of them is sent until saveProfile() runs.
 * saving_ and loadingDefaults_ together decide whether the save button is enabled.
 */
#include "vorta/screens/profile_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/phone_numbers.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "vorta/screens/settings/settings_parts.h"
#include "vorta/widgets/shell_parts.h"
#include "vorta/widgets/snack_bar_host.h"

namespace vorta {

namespace {

using brenk::theme::withAlpha;

// Placeholder %1 stands in both rules, so one type name serves the plain and the focused look. The
// background falls back to surface when the theme has no valid surfaceContainerLow.
QString profileFieldStyle(const QWidget* context, const char* type) {
  const auto& cs = brenk::themeFor(context).colorScheme;
  return QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: 8px; padding: 6px 10px; color: %4; } "
                        "%1:focus { border: 2px solid %5; }")
      .arg(QString::fromLatin1(type), brenk::cssColor(cs.surfaceContainerLow.isValid() ? cs.surfaceContainerLow : cs.surface),
           brenk::cssColor(withAlpha(cs.outlineVariant, 0.5)), brenk::cssColor(cs.onSurface), brenk::cssColor(cs.primary));
}


}  // namespace

// Takes the first letters of the first and last words and skips those between: "first middle last"
// gives "FL", a single "first" gives "F", and a missing or empty name "U". Trimming before the
// split keeps outer spaces from producing empty first or last parts.
QString ProfileScreen::initials(const std::optional<QString>& displayName) {
  if (!displayName || displayName->isEmpty()) return QStringLiteral("U");
  const QStringList parts = displayName->trimmed().split(QLatin1Char(' '));
  if (parts.size() < 2) return displayName->trimmed().left(1).toUpper();
  return (parts.first().left(1) + parts.last().left(1)).toUpper();
}

ProfileScreen::ProfileScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QWidget* parent)
    : QWidget(parent), container_(container), navigation_(std::move(navigation)) {
  setObjectName(QStringLiteral("vorta_profile_screen"));
  const auto& cs = brenk::themeFor(this).colorScheme;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new SettingsHeaderBar(QStringLiteral("Profile Settings"), navigation_, QStringLiteral("menu_button_profile"), this));

  // Has no parent yet; it is handed to settingsScroll() once it is filled.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(8);
  auto* head = new QHBoxLayout;
  head->setSpacing(16);
  avatar_ = new QLabel(content);
  avatar_->setObjectName(QStringLiteral("profile_avatar"));
  avatar_->setFixedSize(60, 60);
  avatar_->setAlignment(Qt::AlignCenter);
  head->addWidget(avatar_);
  auto* names = new QVBoxLayout;
  name_ = settingsText(QString(), 18, QFont::Bold, cs.onSurface, content);
  name_->setObjectName(QStringLiteral("profile_name"));
  email_ = settingsText(QString(), 13, QFont::Normal, cs.onSurfaceVariant, content);
  email_->setObjectName(QStringLiteral("profile_email"));
  names->addStretch(1);
  names->addWidget(name_);
  names->addWidget(email_);
  names->addStretch(1);
  head->addLayout(names, 1);
  column->addLayout(head);
  column->addSpacing(12);

  column->addWidget(fieldLabel(QStringLiteral("User ID"), false, content));
  userId_ = settingsText(QString(), 14, QFont::Normal, withAlpha(cs.onSurface, 0.6), content);
  userId_->setObjectName(QStringLiteral("profile_user_id"));
  userId_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(userId_);

  // Appends straight to the column, so the order of the calls is the order of the fields on the
  // page. It captures locals by reference and must not be kept beyond the constructor.
  auto lineField = [&](const QString& label, bool required, const QString& key) {
    column->addSpacing(6);
    column->addWidget(fieldLabel(label, required, content));
    auto* edit = new QLineEdit(content);
    edit->setObjectName(key);
    edit->setStyleSheet(profileFieldStyle(this, "QLineEdit"));
    column->addWidget(edit);
    return edit;
  };
  firstName_ = lineField(QStringLiteral("First Name"), true, QStringLiteral("profile_first_name"));
  lastName_ = lineField(QStringLiteral("Last Name"), true, QStringLiteral("profile_last_name"));

  column->addSpacing(6);
  column->addWidget(fieldLabel(QStringLiteral("Phone"), true, content));
  auto* phoneRow = new QHBoxLayout;
  callingCode_ = new QComboBox(content);
  callingCode_->setObjectName(QStringLiteral("profile_calling_code"));
  for (const brenk::CallingCodeEntry& entry : brenk::callingCodes()) {
    // The enum value travels as item data. Selecting by findData() and reading back in
    // selectedCallingCode() both rely on it, not on the text or the position.
    callingCode_->addItem(QString::fromLatin1(entry.dialCode), static_cast<int>(entry.value));
  }
  // A starting choice for users whose record gives no other; it has to precede fillForm(), which
  // may replace it.
  callingCode_->setCurrentIndex(callingCode_->findData(static_cast<int>(brenk::CountryCallingCode::au)));
  phoneRow->addWidget(callingCode_);
  phone_ = new QLineEdit(content);
  phone_->setObjectName(QStringLiteral("profile_phone"));
  phone_->setPlaceholderText(QStringLiteral("Phone number"));
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phone_->setStyleSheet(profileFieldStyle(this, "QLineEdit"));
  phoneRow->addWidget(phone_, 1);
  column->addLayout(phoneRow);

  column->addSpacing(6);
  column->addWidget(fieldLabel(QStringLiteral("Country"), true, content));
  country_ = new QComboBox(content);
  country_->setObjectName(QStringLiteral("profile_country"));
  // The blank entry comes first, so the box starts on it while no country is known. Its -1 is what
  // the handler below turns into nullopt.
  country_->addItem(QString(), -1);
  for (const brenk::CountryEntry& entry : brenk::countries()) {
    country_->addItem(QString::fromLatin1(entry.code), static_cast<int>(entry.value));
  }
  column->addWidget(country_);

  address_ = lineField(QStringLiteral("Address"), false, QStringLiteral("profile_address"));
  postcode_ = lineField(QStringLiteral("Postcode"), true, QStringLiteral("profile_postcode"));
  column->addSpacing(6);
  // Kept as a member because refreshHeader() rewrites its text when the name of the tax changes.
  taxLabel_ = fieldLabel(QStringLiteral("Tax Number"), false, content);
  taxLabel_->setObjectName(QStringLiteral("profile_tax_label"));
  column->addWidget(taxLabel_);
  taxNumber_ = new QLineEdit(content);
  taxNumber_->setObjectName(QStringLiteral("profile_tax_number"));
  taxNumber_->setStyleSheet(profileFieldStyle(this, "QLineEdit"));
  column->addWidget(taxNumber_);
  column->addSpacing(6);
  column->addWidget(fieldLabel(QStringLiteral("Description"), false, content));
  description_ = new QPlainTextEdit(content);
  description_->setObjectName(QStringLiteral("profile_description"));
  description_->setStyleSheet(profileFieldStyle(this, "QPlainTextEdit"));
  // Room for three lines plus 20 pixels for padding and border: a line spacing of 17 gives 17 * 3
  // + 20 = 71.
  description_->setFixedHeight(QFontMetrics(description_->font()).lineSpacing() * 3 + 20);
  column->addWidget(description_);
  column->addSpacing(16);
  save_ = new brenk::BusyButton(QStringLiteral("Save Changes"), 16, content);
  save_->setObjectName(QStringLiteral("profile_save"));
  brenk::setButtonKind(save_, brenk::ButtonKind::filled);
  save_->setRingColor(cs.onPrimary);
  connect(save_, &QPushButton::clicked, this, &ProfileScreen::saveProfile);
  column->addWidget(save_);
  column->addStretch(1);
  outer->addWidget(settingsScroll(content, this), 1);

  fillForm();
  // activated fires only when the user picks an entry. Setting the index from code, as fillForm()
  // and onCountryChanged() do, therefore starts no load of defaults.
  connect(country_, &QComboBox::activated, this, [this](int index) {
    const int value = country_->itemData(index).toInt();
    onCountryChanged(value < 0 ? std::nullopt : std::optional<brenk::Country>(static_cast<brenk::Country>(value)));
  });
  userWatch_ = container_.listen(brenk::authControllerProvider, this, [this](const auto&) { refreshHeader(); });
  // Fills the header for the state that already holds, without waiting for a change.
  refreshHeader();
}

// With no entry selected, currentData() is an invalid QVariant. Without the check, toInt() would
// turn that into 0 and pass it off as a calling code.
std::optional<brenk::CountryCallingCode> ProfileScreen::selectedCallingCode() const {
  const QVariant data = callingCode_->currentData();
  if (!data.isValid()) return std::nullopt;
  return static_cast<brenk::CountryCallingCode>(data.toInt());
}

// Without a signed-in user the form keeps its blank fields and starting choices. Missing values
// become empty text.
void ProfileScreen::fillForm() {
  const std::shared_ptr<brenk::User> user = container_.notifier(brenk::authControllerProvider).currentUser();
  if (!user) return;
  firstName_->setText(user->firstName.value_or(QString()));
  lastName_->setText(user->lastName.value_or(QString()));
  const QString telephone = user->telephone.value_or(QString());
  if (!telephone.isEmpty() && telephone.startsWith(QLatin1Char('+'))) {
    // At the longest known calling code; a number no code begins stays whole in the field and
    // is saved as it is.
    const brenk::SplitPhoneNumber split = brenk::splitPhoneNumber(telephone);
    if (split.callingCode) callingCode_->setCurrentIndex(callingCode_->findData(static_cast<int>(*split.callingCode)));
    phone_->setText(split.localNumber);
  }
  address_->setText(user->address.value_or(QString()));
  description_->setPlainText(user->description.value_or(QString()));
  postcode_->setText(user->postCode.value_or(QString()));
  taxNumber_->setText(user->taxNumber.value_or(QString()));
  if (user->country && !user->country->isEmpty()) {
    // Stored directly and not through onCountryChanged(), so opening the screen does not load
    // country defaults. Picking this same country again is then no change either.
    selectedCountry_ = brenk::countryFromString(*user->country);
    country_->setCurrentIndex(country_->findData(static_cast<int>(*selectedCountry_)));
    callingCode_->setCurrentIndex(
        callingCode_->findData(static_cast<int>(brenk::callingCodeFromCountryCode(*user->country))));
  }
}

// The tax name of freshly loaded defaults comes before the one stored with the user, so the label
// already matches what saving would send. A name of "GST" gives "GST Number"; a missing or empty
// name falls through to the next source.
QString ProfileScreen::taxLabelText() const {
  if (defaults_ && defaults_->taxName && !defaults_->taxName->isEmpty()) return *defaults_->taxName + QStringLiteral(" Number");
  const std::shared_ptr<brenk::User> user = container_.notifier(brenk::authControllerProvider).currentUser();
  if (user && user->taxName && !user->taxName->isEmpty()) return *user->taxName + QStringLiteral(" Number");
  return QStringLiteral("Tax Number");
}

void ProfileScreen::refreshHeader() {
  const auto& cs = brenk::themeFor(this).colorScheme;
  // A user counts only in a settled state: while the controller is loading or has failed, user is
  // null and the header takes the blank branch below.
  const auto state = container_.read(brenk::authControllerProvider);
  const std::shared_ptr<brenk::User> user =
      !state.isLoading() && !state.hasError() && state.valueOrNull() ? *state.valueOrNull() : nullptr;
  if (user) {
    // Fill and ink fall back separately, each to its counterpart in the primary pair.
    const QColor fill = cs.primaryContainer.isValid() ? cs.primaryContainer : cs.primary;
    const QColor ink = cs.onPrimaryContainer.isValid() ? cs.onPrimaryContainer : cs.onPrimary;
    avatar_->setText(initials(user->name()));
    // The radius of 30 is half the fixed avatar size of 60, which makes the square a circle; the
    // two have to change together.
    avatar_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 30px; font-size: 20px; "
                                          "font-weight: 700; }")
                               .arg(brenk::cssColor(fill), brenk::cssColor(ink)));
    // The name is dereferenced only after value_or() has shown it to be present and not empty.
    name_->setText(user->name().value_or(QString()).isEmpty() ? QStringLiteral("User") : *user->name());
    email_->setText(user->email.value_or(QString()));
    email_->setVisible(user->email.has_value());
    userId_->setText(user->id);
  } else {
    avatar_->setText(QString());
    avatar_->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 30px; }")
                               .arg(brenk::cssColor(withAlpha(cs.onSurface, 0.08))));
    name_->setText(state.isLoading() ? QStringLiteral("Loading…") : QString());
    email_->clear();
    userId_->clear();
  }
  // The label depends on defaults_ as well as on the user, which is why onCountryChanged() calls
  // this method after a load.
  taxLabel_->setText(fieldLabelHtml(taxLabelText(), false, this));
  refreshSaveButton();
}

void ProfileScreen::refreshSaveButton() {
  save_->setBusy(saving_);
  // Saving waits for every running load of defaults, so defaults_ cannot change between the click
  // and the update built from it.
  save_->setEnabled(!saving_ && loadingDefaults_ == 0);
}

void ProfileScreen::onCountryChanged(std::optional<brenk::Country> country) {
  // The blank entry has no defaults to load, and the current country needs no second request.
  if (!country || country == selectedCountry_) return;
  selectedCountry_ = country;
  country_->setCurrentIndex(country_->findData(static_cast<int>(*country)));
  // A counter and not a flag, because a second country can be picked while the first still loads.
  // Two picks make it 2; the first answer brings it to 1 and the button stays disabled until the
  // second arrives.
  ++loadingDefaults_;
  refreshSaveButton();
  // Copied into the callback so that the message names the country this request was for, even if
  // another has been picked since.
  const brenk::Country chosen = *country;
  brenk::spawnFor(
      this, brenk::DefaultConfigs::getByCountry(brenk::countryCode(chosen)),
      [this, chosen](const std::optional<brenk::DefaultConfigs>& loaded) {
        --loadingDefaults_;
        if (loaded) {
          defaults_ = loaded;
          showInfoToast(this, QStringLiteral("Loaded default settings for ") + brenk::countryName(chosen) +
                                  QStringLiteral(". Click Save to apply."));
        }
        // Updates the tax label for the new defaults and, through its last step, the save button
        // for the lowered counter.
        refreshHeader();
      },
      [this](std::exception_ptr failure) {
        // The failure path has to lower the counter too, or the save button would stay disabled.
        --loadingDefaults_;
        showErrorToast(this, QStringLiteral("Failed to load country defaults: ") + brenk::errorText(failure));
        refreshSaveButton();
      });
}

void ProfileScreen::saveProfile() {
  // Keeps a second call from sending another update while one is under way.
  if (saving_) return;
  const QString first = firstName_->text().trimmed();
  const QString last = lastName_->text().trimmed();
  const QString phone = phone_->text().trimmed();
  // The checks return before saving_ is set, so a rejected form leaves the button usable. Only the
  // first problem found is reported.
  if (first.isEmpty() || last.isEmpty()) return showErrorToast(this, QStringLiteral("First name and last name are required"));
  if (phone.isEmpty()) return showErrorToast(this, QStringLiteral("Phone number is required"));
  if (postcode_->text().trimmed().isEmpty()) return showErrorToast(this, QStringLiteral("Postcode is required"));
  if (!selectedCountry_) return showErrorToast(this, QStringLiteral("Country is required"));
  // Set before the request starts; both callbacks below clear it again.
  saving_ = true;
  refreshSaveButton();
  brenk::ProfileUpdate update;
  update.firstName = first;
  update.lastName = last;
  // A number kept whole (no known calling code began it) already carries its own prefix.
  const std::optional<brenk::CountryCallingCode> code = selectedCallingCode();
  // With a dial code of "+61", an entry of "412" is sent as "+61412", while "+99412" goes out as
  // typed. Without a selected calling code the number is sent as it stands.
  update.telephone = phone.startsWith(QLatin1Char('+')) || !code ? phone : brenk::dialCode(*code) + phone;
  update.address = givenText(address_->text());
  update.description = givenText(description_->toPlainText());
  update.postCode = givenText(postcode_->text());
  update.taxNumber = givenText(taxNumber_->text());
  // Reading the optional is valid here because the check above returns when no country is chosen.
  update.country = brenk::countryCode(*selectedCountry_);
  // Rates, tax name and currency are filled in only if defaults were loaded on this screen; a
  // plain edit of the name does not assign them.
  if (defaults_) {
    update.labourRate = defaults_->labourRate;
    update.marginRate = defaults_->marginRate;
    update.materialRate = defaults_->materialRate;
    update.taxRate = defaults_->taxRate;
    update.taxName = defaults_->taxName;
    update.currency = defaults_->currency;
    update.currencySymbol = defaults_->currencySymbol;
  }
  brenk::spawnFor(
      this, container_.notifier(brenk::authControllerProvider).updateProfile(update),
      [this] {
        saving_ = false;
        refreshSaveButton();
        // Shown before the pop, which comes last because it can take this page away.
        showInfoToast(this, QStringLiteral("Profile updated successfully!"));
        // Opened by replacing the location, there may be nothing below: then the page stays.
        if (navigation_.pop && navigation_.canPop && navigation_.canPop()) navigation_.pop();
      },
      [this](std::exception_ptr failure) {
        // The form keeps its text, so the user can correct it and save again.
        saving_ = false;
        refreshSaveButton();
        showErrorToast(this, QStringLiteral("Failed to update profile: ") + brenk::errorText(failure));
      });
}

}  // namespace vorta
