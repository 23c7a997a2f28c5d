/*
 * Lays out the profile form as a header, a scrolling body and a footer, and leaves the data and
 * the saving to a ProfileFormModel that the dialog owns. The constructor builds the widgets, binds
 * the fields to the model, connects the model's signals and then hands over the user state; if
 * that does not fill the model, a subscription feeds it later states. After that, refresh()
 * redraws the parts that the field binding does not cover: the user id, the initials or picture,
 * and the Save button. A successful save closes the dialog, while other notices appear as toasts
 * over it.
 */
#include "kestrova/widgets/profile_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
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
    // The filled tile is painted first and the border over it; a theme without a valid container
    // colour falls back to its primary colour.
    brenk::BoxDecoration tile = brenk::dec(theme).solidSurface(
        cs.primaryContainer.isValid() ? cs.primaryContainer : cs.primary, brenk::AppShape::xlBorder());
    brenk::paintDecoration(p, QRectF(rect()).adjusted(1, 1, -1, -1), tile);
    brenk::BoxDecoration frame = brenk::dec(theme).card();
    // The card's fill and shadow are taken away so that this second pass adds the outline without
    // covering the tile beneath.
    frame.color = Qt::transparent;
    frame.boxShadow.clear();
    frame.borderRadius = brenk::AppShape::xlBorder();
    frame.border = brenk::BorderSide{cs.outline, 2};
    brenk::paintDecoration(p, QRectF(rect()).adjusted(1, 1, -1, -1), frame);
  }
};

// Builds a small bold caption above a field. The label is rich text for the sake of the coloured
// asterisk, so the caption itself is escaped first and a "<" or "&" in it shows as typed.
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

}  // namespace

// The model is a child of the dialog, so it lives as long as the handlers below that use it. Theme
// colours are read here once and are not read again for the header and footer while the dialog is
// open.
ProfileDialog::ProfileDialog(brenk::ProviderContainer& container,
                             brenk::AsyncValue<std::shared_ptr<brenk::User>> userAsync, QWidget* parent)
    : QDialog(parent), model_(new ProfileFormModel(container, this)) {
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
  // A placeholder: refresh() at the end of the constructor replaces it with the initials worked
  // out from the user's name.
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
  // Close and Cancel both reject the dialog, which leaves without calling the model's save.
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
  // Puts two fields side by side, sharing the width by their stretch factors. With 2 and 1, as for
  // address and postcode, 540 free pixels split into 360 and 180 if the size limits of the fields
  // allow it. Top alignment keeps the fields level when one of them is taller.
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
  auto* countryBox = new QWidget(body);
  auto* countryColumn = new QVBoxLayout(countryBox);
  countryColumn->setContentsMargins(0, 0, 0, 0);
  countryColumn->setSpacing(6);
  countryColumn->addWidget(caption(QStringLiteral("Country"), countryBox, true));
  country_ = makeProfileCountrySelector(countryBox);
  countryColumn->addWidget(country_);
  // Takes up the spare height, so the caption and the drop-down stay together at the top of their
  // box.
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
  // Room for three lines of text plus 24 pixels for frame and margins: a line spacing of 16 gives
  // 16 * 3 + 24 = 72.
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
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
  // would then press one. Turning this off for Cancel and Save means that leaving or saving takes
  // a deliberate press.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  footer->addWidget(cancel);
  save_ = new brenk::BusyButton(QStringLiteral("Save Changes"), 16, this);
  save_->setObjectName(QStringLiteral("saveButton"));
  save_->setAutoDefault(false);
  // The theme's primary colour serves while the preferences have no value, for instance because
  // they are still loading.
  QColor accent = cs.primary;
  const auto preferences = container.read(uIPreferencesControllerProvider);
  if (const AppUIPreferences* p = preferences.valueOrNull()) {
    accent = p->effectiveAccentColor();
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

  // Bound before the user state is handed over below, so that a filled signal sent during that
  // call already reaches the fields.
  bindProfileForm(*model_, {firstName_, lastName_, phone_, country_, address_, postcode_, taxNumber_, description_},
                  this);
  connect(model_, &ProfileFormModel::changed, this, &ProfileDialog::refresh);
  // Notices leave the dialog open, so what the user has typed stays in the fields.
  connect(model_, &ProfileFormModel::noticeShown, this, [this](bool error, const QString& message) {
    showToast(this, error ? ToastKind::error : ToastKind::info, message);
  });
  // The message goes out before accept(), and to the parent where there is one, because a toast on
  // the dialog would vanish with it.
  connect(model_, &ProfileFormModel::savedSuccessfully, this, [this](const QString& message) {
    // Shown on the window below: the dialog closes.
    showInfoToast(parentWidget() ? parentWidget() : this, message);
    accept();
  });

  // Comes after the connections above, so no signal that the model sends from here is missed.
  model_->setUserState(userAsync);
  if (!model_->isFilled()) {
    // Not loaded yet: follow the session holder until a user arrives.
    userSubscription_ = container.listen(brenk::authControllerProvider, this,
                                         [this](const brenk::AsyncValue<std::shared_ptr<brenk::User>>& state) {
                                           // Once the model is filled, later session states are
                                           // ignored, so a change of the session's user state
                                           // cannot overwrite edits in progress. The subscription
                                           // is kept in a member and so lasts as long as the
                                           // dialog.
                                           if (model_->isFilled()) return;
                                           model_->setUserState(state);
                                         });
  }
  // Sets the first state of the id, initials and Save button even if the model has sent no change
  // signal so far.
  refresh();
}

ProfileDialog::~ProfileDialog() = default;

// Runs on each change signal of the model, so it has to bear being repeated with the same user.
// Without a user the id is empty and the initials come from an absent name.
void ProfileDialog::refresh() {
  const std::shared_ptr<brenk::User>& user = model_->shownUser();
  userId_->setText(user ? user->id : QString());
  initials_->setText(profileInitials(user ? user->name() : std::nullopt));
  // The view's object name carries the avatar's id, so a later refresh finds the view already made
  // and does not stack another one for the same picture.
  if (user && user->avatar && !avatarFrame_->findChild<QWidget*>(QStringLiteral("dialog_avatar_") + user->avatar->id)) {
    // The picture over the initials, which show while it loads and when it fails.
    QLayout* frame = avatarFrame_->layout();
    // The label is handed to the avatar view as its fallback, so the frame's layout has to give it
    // up first; otherwise it would still hold a place beside the picture.
    frame->removeWidget(initials_);
    frame->setContentsMargins(2, 2, 2, 2);  // inside the frame's border
    QWidget* view =
        makeAvatarView(user->avatar, QStringLiteral("dialog_avatar_") + user->avatar->id, initials_, brenk::AppShape::xl);
    view->setParent(avatarFrame_);
    frame->addWidget(view);
  }
  // The busy state is set first. During a save the enabled state is then left alone, so a change
  // signal in mid-save does not switch the button by canSave(); the refresh after the save does
  // that again.
  save_->setBusy(model_->isSaving());
  if (!model_->isSaving()) save_->setEnabled(model_->canSave());
}

}  // namespace kestrova
