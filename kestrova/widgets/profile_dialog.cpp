#include "kestrova/widgets/profile_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/services/utils/phone_numbers.h"
#include "kestrova/widgets/shared/phone_number_field.h"
#include "kestrova/widgets/navigation/user_avatar.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// The 60 × 60 avatar frame: the card decoration with the xl radius and a 2-wide outline border
// around the initials tile.
class AvatarFrame : public QWidget {
 public:
  explicit AvatarFrame(QWidget* parent) : QWidget(parent) { setFixedSize(60, 60); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const brenk::ThemeData& theme = brenk::currentTheme();
    const brenk::ColorScheme& cs = theme.colorScheme;
    brenk::BoxDecoration tile = brenk::dec(theme).solidSurface(
        cs.primaryContainer.isValid() ? cs.primaryContainer : cs.primary, brenk::AppShape::xlBorder());
    brenk::paintDecoration(p, QRectF(rect()).adjusted(1, 1, -1, -1), tile);
    brenk::BoxDecoration frame = brenk::dec(theme).card();
    frame.color = Qt::transparent;
    frame.boxShadow.clear();
    frame.borderRadius = brenk::AppShape::xlBorder();
    frame.border = brenk::BorderSide{cs.outline, 2};
    brenk::paintDecoration(p, QRectF(rect()).adjusted(1, 1, -1, -1), frame);
  }
};

QLabel* caption(const QString& text, QWidget* parent, bool required = false) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::RichText);
  QString html = text.toHtmlEscaped();
  if (required) html += QStringLiteral("<span style=\"color:%1\"> *</span>").arg(brenk::currentTheme().colorScheme.error.name());
  label->setText(html);
  QFont font = label->font();
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

std::optional<QString> trimmedOrNone(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  return t;
}

// A text the user may have cleared: absent when it is empty and was empty, an empty text when
// a stored value was cleared (so the service forgets it).
std::optional<QString> clearable(const QString& text, const std::optional<QString>& stored) {
  const QString t = text.trimmed();
  if (!t.isEmpty()) return t;
  if (stored && !stored->trimmed().isEmpty()) return QString();
  return std::nullopt;
}

}  // namespace

QString profileInitials(const std::optional<QString>& name) {
  if (!name || name->isEmpty()) return QStringLiteral("U");
  const QString trimmed = name->trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("U");
  const QStringList parts = trimmed.split(QLatin1Char(' '));
  if (parts.size() < 2) return trimmed.left(1).toUpper();
  const QString first = parts.first().left(1);
  const QString last = parts.last().left(1);
  return (first + last).toUpper();
}

ProfileDialog::ProfileDialog(brenk::AsyncValue<std::shared_ptr<brenk::User>> userAsync, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("profileDialog"));
  setWindowTitle(QStringLiteral("Profile Settings"));
  setModal(true);
  setMaximumSize(600, 800);
  resize(600, 720);
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& cs = theme.colorScheme;
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // Header.
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("profileHeader"));
  const QColor headerColor = cs.surfaceContainerHigh.isValid() ? cs.surfaceContainerHigh : cs.surface;
  header->setStyleSheet(QStringLiteral("#profileHeader { background: %1; border-bottom: 1px solid %2; "
                                       "border-top-left-radius: 16px; border-top-right-radius: 16px; }")
                            .arg(brenk::cssColor(headerColor), brenk::cssColor(theme.dividerColor)));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(24, 20, 16, 20);
  headerRow->setSpacing(16);
  auto* avatar = new AvatarFrame(header);
  avatarFrame_ = avatar;
  auto* avatarLayout = new QVBoxLayout(avatar);
  avatarLayout->setContentsMargins(0, 0, 0, 0);
  initials_ = new QLabel(QStringLiteral("U"), avatar);
  initials_->setObjectName(QStringLiteral("initials"));
  initials_->setAlignment(Qt::AlignCenter);
  QFont initialsFont = theme.textTheme.titleLarge.toFont(initials_->font());
  initialsFont.setWeight(QFont::Bold);
  initials_->setFont(initialsFont);
  initials_->setStyleSheet(QStringLiteral("color: %1;").arg(
      (cs.onPrimaryContainer.isValid() ? cs.onPrimaryContainer : cs.onPrimary).name()));
  avatarLayout->addWidget(initials_);
  headerRow->addWidget(avatar);
  auto* titles = new QVBoxLayout();
  titles->setSpacing(2);
  auto* title = new QLabel(QStringLiteral("Profile Settings"), header);
  title->setProperty("textRole", QStringLiteral("headline"));
  auto* subtitle = new QLabel(QStringLiteral("Manage your profile information"), header);
  subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cs.onSurfaceVariant.name()));
  titles->addWidget(title);
  titles->addWidget(subtitle);
  headerRow->addLayout(titles, 1);
  auto* close = new QToolButton(header);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setIcon(brenk::iconFontIcon(brenk::IconGlyph::close, cs.onSurfaceVariant, 20));
  close->setAutoRaise(true);
  close->setToolTip(QStringLiteral("Close"));
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  headerRow->addWidget(close, 0, Qt::AlignTop);
  root->addWidget(header);

  // Body.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);
  auto pair = [](QWidget* left, int ls, QWidget* right, int rs) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    row->addWidget(left, ls, Qt::AlignTop);
    row->addWidget(right, rs, Qt::AlignTop);
    return row;
  };
  firstName_ = new brenk::FormTextField(QStringLiteral("First Name"), body);
  lastName_ = new brenk::FormTextField(QStringLiteral("Last Name"), body);
  column->addLayout(pair(firstName_, 1, lastName_, 1));
  phone_ = new PhoneNumberField(body);
  phone_->setCallingCode(callingCode_);
  auto* countryBox = new QWidget(body);
  auto* countryColumn = new QVBoxLayout(countryBox);
  countryColumn->setContentsMargins(0, 0, 0, 0);
  countryColumn->setSpacing(6);
  countryColumn->addWidget(caption(QStringLiteral("Country"), countryBox, true));
  country_ = new QComboBox(countryBox);
  country_->setObjectName(QStringLiteral("countrySelector"));
  country_->setAccessibleName(QStringLiteral("Country"));
  for (const brenk::CountryEntry& entry : brenk::countries()) {
    country_->addItem(QString::fromLatin1(entry.code), static_cast<int>(entry.value));
    country_->setItemData(country_->count() - 1, QString::fromUtf8(entry.name), Qt::ToolTipRole);
  }
  country_->setCurrentIndex(-1);
  countryColumn->addWidget(country_);
  countryColumn->addStretch(1);
  column->addLayout(pair(phone_, 1, countryBox, 1));
  address_ = new brenk::FormTextField(QStringLiteral("Address"), body);
  postcode_ = new brenk::FormTextField(QStringLiteral("Postcode"), body, true);
  column->addLayout(pair(address_, 2, postcode_, 1));
  taxNumber_ = new brenk::FormTextField(QStringLiteral("Tax Number"), body);
  column->addWidget(taxNumber_);
  descriptionCaption_ = caption(QStringLiteral("Description"), body);
  column->addWidget(descriptionCaption_);
  description_ = new QPlainTextEdit(body);
  description_->setObjectName(QStringLiteral("description"));
  description_->setTabChangesFocus(true);  // Tab moves on to the next control, as in every field of a form
  description_->setFixedHeight(QFontMetrics(description_->font()).lineSpacing() * 3 + 24);
  column->addWidget(description_);
  column->addWidget(caption(QStringLiteral("User ID"), body));
  userId_ = new QLabel(body);
  userId_->setObjectName(QStringLiteral("userId"));
  userId_->setTextFormat(Qt::PlainText);
  userId_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(userId_);
  column->addStretch(1);
  scroll->setWidget(body);
  root->addWidget(scroll, 1);

  // Footer.
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(theme.dividerColor)));
  root->addWidget(divider);
  auto* footer = new QHBoxLayout();
  footer->setContentsMargins(24, 12, 24, 16);
  footer->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  brenk::setButtonKind(cancel, brenk::ButtonKind::text);
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  footer->addWidget(cancel);
  save_ = new brenk::BusyButton(QStringLiteral("Save Changes"), 16, this);
  save_->setObjectName(QStringLiteral("saveButton"));
  save_->setAutoDefault(false);
  QColor accent = cs.primary;
  try {
    const auto prefs = brenk::globalProviderContainer().read(uIPreferencesControllerProvider);
    if (const AppUIPreferences* p = prefs.valueOrNull()) accent = p->effectiveAccentColor();
  } catch (...) {
  }
  save_->setRingColor(cs.onPrimary);
  save_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                                      "padding: 12px 24px; } QPushButton:disabled { background: %3; color: %4; }")
                           .arg(brenk::cssColor(accent), brenk::cssColor(cs.onPrimary),
                                brenk::cssColor(brenk::theme::withAlpha(cs.onSurface, 0.12)),
                                brenk::cssColor(brenk::theme::withAlpha(cs.onSurface, 0.38))));
  connect(save_, &QPushButton::clicked, this, &ProfileDialog::saveProfile);
  footer->addWidget(save_);
  root->addLayout(footer);

  connect(country_, &QComboBox::activated, this, [this](int index) {
    if (index < 0) return;
    chooseCountry(static_cast<brenk::Country>(country_->itemData(index).toInt()));
  });
  connect(phone_, &PhoneNumberField::codeChanged, this, [this](brenk::CountryCallingCode code) { callingCode_ = code; });

  if (const std::shared_ptr<brenk::User>* user = userAsync.valueOrNull(); user && *user && !userAsync.hasError()) {
    fill(*user);
  } else {
    // Not loaded yet: follow the session holder until a user arrives.
    try {
      QPointer<ProfileDialog> self(this);
      userSubscription_ = brenk::globalProviderContainer().listen(
          brenk::authControllerProvider, this, [self](const brenk::AsyncValue<std::shared_ptr<brenk::User>>& state) {
            if (!self || self->user_) return;
            const std::shared_ptr<brenk::User>* u = state.valueOrNull();
            if (u && *u && !state.isLoading() && !state.hasError()) self->fill(*u);
          },
          true);
    } catch (...) {
    }
  }
  refreshTaxLabel();
  refreshSave();
}

ProfileDialog::~ProfileDialog() { disposed_ = true; }

void ProfileDialog::fill(const std::shared_ptr<brenk::User>& user) {
  user_ = user;
  firstName_->setText(user->firstName.value_or(QString()));
  lastName_->setText(user->lastName.value_or(QString()));
  address_->setText(user->address.value_or(QString()));
  description_->setPlainText(user->description.value_or(QString()));
  postcode_->setText(user->postCode.value_or(QString()));
  taxNumber_->setText(user->taxNumber.value_or(QString()));
  userId_->setText(user->id);
  initials_->setText(profileInitials(user->name()));
  if (user->avatar && !avatarFrame_->findChild<QWidget*>(QStringLiteral("dialog_avatar_") + user->avatar->id)) {
    // The picture over the initials, which show while it loads and when it fails.
    QLayout* frame = avatarFrame_->layout();
    frame->removeWidget(initials_);
    frame->setContentsMargins(2, 2, 2, 2);  // inside the frame's border
    QWidget* view =
        makeAvatarView(user->avatar, QStringLiteral("dialog_avatar_") + user->avatar->id, initials_, brenk::AppShape::xl);
    view->setParent(avatarFrame_);
    frame->addWidget(view);
  }

  storedTelephone_ = user->telephone.value_or(QString());
  const SplitPhoneNumber split = splitPhoneNumber(storedTelephone_);
  if (split.callingCode) callingCode_ = split.callingCode;
  const QString country = user->country.value_or(QString());
  if (!country.isEmpty()) {
    country_value_ = brenk::countryFromString(country);
    country_->setCurrentIndex(country_->findData(static_cast<int>(*country_value_)));
    // The code read from the number wins: saving the number unchanged keeps it.
    if (!split.callingCode) callingCode_ = brenk::callingCodeFromCountryCode(country);
  }
  phone_->setCallingCode(callingCode_);
  // The field takes digits only; what else a stored number holds stays in storedTelephone_.
  QString digits;
  for (const QChar c : split.localNumber) {
    if (c.isDigit()) digits += c;
  }
  phone_->setNumber(digits);
  shownCode_ = callingCode_;
  shownNumber_ = digits;
  refreshTaxLabel();
  refreshSave();
}

void ProfileDialog::refreshTaxLabel() {
  QString label = QStringLiteral("Tax Number");
  if (defaults_ && defaults_->taxName && !defaults_->taxName->isEmpty()) {
    label = *defaults_->taxName + QStringLiteral(" Number");
  } else if (user_ && user_->taxName && !user_->taxName->isEmpty()) {
    label = *user_->taxName + QStringLiteral(" Number");
  }
  taxNumber_->setLabel(label);
}

void ProfileDialog::refreshSave() {
  save_->setBusy(saving_);
  if (!saving_) save_->setEnabled(user_ != nullptr && !loadingDefaults_);
}

brenk::ProfileUpdate ProfileDialog::buildUpdate() const {
  brenk::ProfileUpdate u;
  u.firstName = firstName_->text().trimmed();
  u.lastName = lastName_->text().trimmed();
  const QString digits = phone_->number().trimmed();
  if (user_ && callingCode_ == shownCode_ && digits == shownNumber_) {
    u.telephone = storedTelephone_;
  } else if (!digits.isEmpty() && callingCode_) {
    u.telephone = brenk::dialCode(*callingCode_) + digits;
  }
  u.address = clearable(address_->text(), user_ ? user_->address : std::nullopt);
  u.description = clearable(description_->toPlainText(), user_ ? user_->description : std::nullopt);
  u.postCode = trimmedOrNone(postcode_->text());
  u.taxNumber = clearable(taxNumber_->text(), user_ ? user_->taxNumber : std::nullopt);
  if (country_value_) u.country = brenk::countryCode(*country_value_);
  if (defaults_) {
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

void ProfileDialog::chooseCountry(brenk::Country country) {
  if (country_value_ == country) return;
  country_value_ = country;
  country_->setCurrentIndex(country_->findData(static_cast<int>(country)));
  brenk::spawn(loadDefaults(country));
}

QCoro::Task<> ProfileDialog::loadDefaults(brenk::Country country) {
  QPointer<ProfileDialog> self(this);
  loadingDefaults_ = true;
  refreshSave();
  std::exception_ptr failure;
  std::optional<brenk::DefaultConfigs> loaded;
  try {
    loaded = co_await brenk::DefaultConfigs::getByCountry(brenk::countryCode(country));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || self->disposed_) co_return;
  if (failure) {
    showErrorToast(this, QStringLiteral("Failed to load country defaults: ") + brenk::errorText(failure));
  } else if (loaded) {
    defaults_ = loaded;
    refreshTaxLabel();
    showInfoToast(this, QStringLiteral("Loaded default settings for ") + brenk::countryName(country) +
                            QStringLiteral(". Click Save to apply."));
  }
  loadingDefaults_ = false;
  refreshSave();
}

void ProfileDialog::saveProfile() {
  if (saving_ || !user_) return;
  if (postcode_->text().trimmed().isEmpty()) {
    showErrorToast(this, QStringLiteral("Postcode is required"));
    return;
  }
  if (!country_value_) {
    showErrorToast(this, QStringLiteral("Country is required"));
    return;
  }
  brenk::spawn(runSave(buildUpdate()));
}

QCoro::Task<> ProfileDialog::runSave(brenk::ProfileUpdate update) {
  QPointer<ProfileDialog> self(this);
  saving_ = true;
  refreshSave();
  std::exception_ptr failure;
  try {
    co_await brenk::globalProviderContainer().notifier(brenk::authControllerProvider).updateProfile(std::move(update));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || self->disposed_) co_return;
  saving_ = false;
  refreshSave();
  if (failure) {
    showErrorToast(this, QStringLiteral("Failed to update profile: ") + brenk::errorText(failure));
    co_return;
  }
  showInfoToast(parentWidget() ? parentWidget() : this, QStringLiteral("Profile updated successfully!"));
  accept();
}

}  // namespace kestrova
