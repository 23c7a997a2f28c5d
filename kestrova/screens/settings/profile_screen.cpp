/*
 * Builds a profile form under a coloured band and keeps it in step with two providers. The auth
 * provider feeds ProfileFormModel, whose changed signal leads to refresh for the user id, avatar
 * and save button, while bindProfileForm ties the input fields to the same model. The preferences
 * provider drives refreshAccent, which colours the band and the save button. A click on save goes
 * straight to the model, and the outcome comes back as signals that show a toast and, on success,
 * run the close callback. The constructor creates the widgets first because the binding, the
 * listeners and the refresh methods all use them.
 */
#include "kestrova/screens/settings/profile_screen.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/tokens/app_shape.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/widgets/layouts/content_layout.h"
#include "kestrova/widgets/navigation/user_avatar.h"
#include "kestrova/widgets/profile_form_binding.h"
#include "kestrova/widgets/shared/phone_number_field.h"
#include "kestrova/widgets/small_views.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// The page's top band: the accent colour at the top left running to the same colour at 80 %
// at the bottom right, with rounded corners.
class ProfileBand : public QWidget {
 public:
  explicit ProfileBand(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("profileBand")); }
  // Stores the colour and schedules a repaint. Both gradient stops derive from this one value, so
  // nothing else needs updating when the accent changes.
  void setAccent(const QColor& accent) {
    accent_ = accent;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, accent_);
    gradient.setColorAt(1, brenk::theme::withAlpha(accent_, 0.8));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(rect()), brenk::AppShape::md, brenk::AppShape::md);
  }

 private:
  QColor accent_;
};

// Reads the theme at the time of the call and varies only the alpha, so the band's border,
// subtitle and initials background share one base colour.
QColor onPrimaryAt(double alpha) { return brenk::theme::withAlpha(brenk::currentTheme().colorScheme.onPrimary, alpha); }

}  // namespace

ProfileScreen::ProfileScreen(brenk::ProviderContainer& container, std::function<void()> close, QWidget* parent)
    : QWidget(parent), container_(container), close_(std::move(close)), model_(new ProfileFormModel(container, this)) {
  setObjectName(QStringLiteral("profileScreen"));
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& cs = theme.colorScheme;

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);

  // The band: avatar, title and subtitle.
  band_ = new ProfileBand(content);
  auto* bandRow = new QHBoxLayout(band_);
  bandRow->setContentsMargins(24, 24, 24, 24);
  bandRow->setSpacing(16);
  avatarBox_ = new QWidget(band_);
  avatarBox_->setObjectName(QStringLiteral("profileAvatar"));
  avatarBox_->setFixedSize(60, 60);
  // Lets Qt paint the style sheet's border on this plain QWidget. The id selector in the sheet
  // keeps that border off the child widgets.
  avatarBox_->setAttribute(Qt::WA_StyledBackground);
  avatarBox_->setStyleSheet(QStringLiteral("#profileAvatar { border: 1px solid %1; border-radius: %2px; }")
                                .arg(brenk::cssColor(onPrimaryAt(0.3)))
                                .arg(brenk::AppShape::xl));
  auto* avatarLayout = new QVBoxLayout(avatarBox_);
  // One pixel on each side keeps the picture or initials off the 1px border: 60 - 2 leaves 58
  // pixels. The initials use a corner radius one smaller than the box for the same reason.
  avatarLayout->setContentsMargins(1, 1, 1, 1);
  bandRow->addWidget(avatarBox_, 0, Qt::AlignVCenter);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  auto* title = new QLabel(QStringLiteral("Profile Settings"), band_);
  title->setObjectName(QStringLiteral("profileTitle"));
  QFont titleFont = theme.textTheme.headlineSmall.toFont(title->font());
  titleFont.setWeight(QFont::Bold);
  title->setFont(titleFont);
  title->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(cs.onPrimary)));
  auto* subtitle = new QLabel(QStringLiteral("Manage your profile information"), band_);
  subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(onPrimaryAt(0.9))));
  titles->addWidget(title);
  titles->addWidget(subtitle);
  bandRow->addLayout(titles, 1);
  column->addWidget(band_);

  // The form.
  auto* form = new QWidget;
  auto* fields = new QVBoxLayout(form);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(16);
  auto* idBox = new QVBoxLayout;
  idBox->setSpacing(4);
  idBox->addWidget(fieldCaption(QStringLiteral("User ID"), false, form));
  userId_ = new QLabel(form);
  userId_->setObjectName(QStringLiteral("userId"));
  userId_->setTextFormat(Qt::PlainText);
  // The id is shown in a label, not an input, but can still be selected with the mouse and copied.
  userId_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  userId_->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(cs.onSurfaceVariant)));
  idBox->addWidget(userId_);
  fields->addLayout(idBox);
  firstName_ = new brenk::FormTextField(QStringLiteral("First Name"), form);
  fields->addWidget(firstName_);
  lastName_ = new brenk::FormTextField(QStringLiteral("Last Name"), form);
  fields->addWidget(lastName_);
  phone_ = new PhoneNumberField(form);
  fields->addWidget(phone_);
  auto* countryBox = new QVBoxLayout;
  countryBox->setSpacing(4);
  countryBox->addWidget(fieldCaption(QStringLiteral("Country"), true, form));
  country_ = makeProfileCountrySelector(form);
  countryBox->addWidget(country_);
  fields->addLayout(countryBox);
  address_ = new brenk::FormTextField(QStringLiteral("Address"), form);
  fields->addWidget(address_);
  postcode_ = new brenk::FormTextField(QStringLiteral("Postcode"), form, true);
  fields->addWidget(postcode_);
  taxNumber_ = new brenk::FormTextField(QStringLiteral("Tax Number"), form);
  fields->addWidget(taxNumber_);
  auto* descriptionBox = new QVBoxLayout;
  descriptionBox->setSpacing(4);
  descriptionBox->addWidget(fieldCaption(QStringLiteral("Description"), false, form));
  description_ = new QPlainTextEdit(form);
  description_->setObjectName(QStringLiteral("description"));
  description_->setAccessibleName(QStringLiteral("Description"));
  // Room for three lines of text plus 24 pixels for frame and margins: with a line spacing of 16
  // the height is 16 * 3 + 24 = 72.
  description_->setFixedHeight(QFontMetrics(description_->font()).lineSpacing() * 3 + 24);
  descriptionBox->addWidget(description_);
  fields->addLayout(descriptionBox);
  column->addWidget(new ContentCard(form, QMargins(24, 24, 24, 24)));

  save_ = new brenk::BusyButton(QStringLiteral("Save Changes"), 16, content);
  save_->setObjectName(QStringLiteral("saveButton"));
  save_->setRingColor(cs.onPrimary);
  save_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The button carries no form data. The model saves the values it holds, which is why the fields
  // have to be bound to it.
  connect(save_, &QPushButton::clicked, model_, &ProfileFormModel::save);
  column->addWidget(save_);
  column->addStretch(1);

  // Wide windows keep the form at a readable width.
  auto* centred = new QWidget;
  auto* centring = new QHBoxLayout(centred);
  centring->setContentsMargins(0, 0, 0, 0);
  // With its width capped, the content sits in the middle of the row once the row is wider: at
  // 1000 pixels, 100 stay free on either side.
  content->setMaximumWidth(800);
  centring->addWidget(content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ContentLayout(settingsScrollPage(centred)));

  // Binding comes before the auth listener below, so that a user state passed to the model finds
  // the fields already connected.
  bindProfileForm(*model_, {firstName_, lastName_, phone_, country_, address_, postcode_, taxNumber_, description_},
                  this);
  connect(model_, &ProfileFormModel::changed, this, &ProfileScreen::refresh);
  connect(model_, &ProfileFormModel::noticeShown, this, [this](bool error, const QString& message) {
    showToast(this, error ? ToastKind::error : ToastKind::info, message);
  });
  // The toast is requested before the callback, which may take this page away. An empty callback
  // is allowed and leaves the page open.
  connect(model_, &ProfileFormModel::savedSuccessfully, this, [this](const QString& message) {
    showInfoToast(this, message);
    if (close_) close_();
  });
  // Passes each auth state to the model unchanged, loading and error states included; the page
  // itself reads the user back through shownUser().
  user_ = container_.listen(
      brenk::authControllerProvider, this,
      [this](const brenk::AsyncValue<std::shared_ptr<brenk::User>>& state) { model_->setUserState(state); }, true);
  preferences_ = container_.listen(uIPreferencesControllerProvider, this, [this](const auto&) { refreshAccent(); });
  // Sets the first colours and texts directly, so the page is complete even if neither provider
  // reports a change.
  refreshAccent();
  refresh();
}

// Starts from the theme's primary colour and replaces it with the user's accent once preferences
// have a value, so loading or failed preferences without a value still give a usable colour. Needs
// band_ and save_ to exist.
void ProfileScreen::refreshAccent() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  QColor accent = cs.primary;
  const auto preferences = container_.read(uIPreferencesControllerProvider);
  if (const AppUIPreferences* p = preferences.valueOrNull()) {
    accent = p->effectiveAccentColor();
  }
  // The cast relies on the constructor having put a ProfileBand into band_; the member is a plain
  // QWidget pointer because that class is local to this source file.
  static_cast<ProfileBand*>(band_)->setAccent(accent);
  // The whole sheet is written anew because the accent is baked into its text. The disabled state
  // uses faint onSurface tones instead of the accent.
  save_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                                      "padding: 12px 24px; font-weight: 600; } "
                                      "QPushButton:disabled { background: %3; color: %4; }")
                           .arg(brenk::cssColor(accent), brenk::cssColor(cs.onPrimary),
                                brenk::cssColor(brenk::theme::withAlpha(cs.onSurface, 0.12)),
                                brenk::cssColor(brenk::theme::withAlpha(cs.onSurface, 0.38))));
}

// Runs on every model change, so it must stay cheap and repeatable. Without a user the id is
// emptied and the avatar falls back to what profileInitials gives for no name.
void ProfileScreen::refresh() {
  const std::shared_ptr<brenk::User>& user = model_->shownUser();
  userId_->setText(user ? user->id : QString());
  refreshAvatar();
  save_->setBusy(model_->isSaving());
  // canSave() is applied only when no save is running, so a change signalled during a save cannot
  // override the state set by setBusy.
  if (!model_->isSaving()) save_->setEnabled(model_->canSave());
}

// Keeps the existing view as long as the avatar id is the same, so a changed name updates the
// initials without building the picture again. No user and a user without an avatar both count as
// an empty id.
void ProfileScreen::refreshAvatar() {
  const std::shared_ptr<brenk::User>& user = model_->shownUser();
  const QString initials = profileInitials(user ? user->name() : std::nullopt);
  const QString avatarId = user && user->avatar ? user->avatar->id : QString();
  if (avatarView_ && avatarId == avatarId_) {
    initials_->setText(initials);
    return;
  }
  // A new picture (or none) replaces the view.
  delete avatarView_;
  avatarId_ = avatarId;
  initials_ = new QLabel(initials);
  initials_->setObjectName(QStringLiteral("initials"));
  initials_->setAlignment(Qt::AlignCenter);
  QFont font = initials_->font();
  font.setPixelSize(20);
  font.setWeight(QFont::Bold);
  initials_->setFont(font);
  initials_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; }")
                               .arg(brenk::cssColor(onPrimaryAt(0.2)),
                                    brenk::cssColor(brenk::currentTheme().colorScheme.onPrimary))
                               .arg(brenk::AppShape::xl - 1));
  // Without a picture the label itself is the view; otherwise it is handed to makeAvatarView. A
  // non-empty id implies that both user and avatar exist, which makes the dereference valid here.
  avatarView_ = avatarId.isEmpty()
                    ? initials_
                    : makeAvatarView(user->avatar, QStringLiteral("profile_screen_avatar_") + avatarId, initials_,
                                     brenk::AppShape::xl);
  avatarView_->setParent(avatarBox_);
  avatarBox_->layout()->addWidget(avatarView_);
  // setParent leaves a widget hidden, so a replacement made while the page is on screen would not
  // appear without this call.
  avatarView_->show();
}

}  // namespace kestrova
