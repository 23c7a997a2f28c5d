/*
 * Builds a settings page of stacked cards for changing the password, managing API keys and
 * deleting the account, with placeholder cards in between. The constructor creates the card
 * widgets first, since the handlers reach them through member pointers set while the cards are
 * built. A password change goes from the three fields to change_, and its outcome comes back
 * through two signals: one refreshes the busy state and error banner, the other empties the fields
 * and shows a toast. Account deletion runs as a coroutine that asks first, then calls the auth
 * controller, and checks after each wait that the page still exists.
 */
#include "kestrova/screens/settings/tabs/security_settings.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/screens/settings/tabs/api_keys_card.h"
#include "brenk_common/utils/password_rules.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/small_views.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// These code points lie in Unicode's private use area (U+E000 to U+F8FF), so they have a meaning
// only in an icon font; ordinary text fonts have no standard symbol for them.
constexpr char16_t kLockGlyph = 0xE897;
constexpr char16_t kShieldGlyph = 0xE32A;
constexpr char16_t kDevicesGlyph = 0xE1B1;
constexpr char16_t kHistoryGlyph = 0xE889;

// Maps four levels to three colours: weak gets the failed colour, fair and good share the pending
// one, and strong leaves the switch for the success colour at the end. That last return also
// catches a value outside the listed cases. The theme is read on each call, so the result follows
// the theme in force at that moment.
QColor strengthColor(brenk::PasswordStrengthLevel level) {
  const brenk::AppSemanticColors semantic = brenk::semanticColors(brenk::currentTheme());
  switch (level) {
    case brenk::PasswordStrengthLevel::weak:
      return semantic.statusFailed;
    case brenk::PasswordStrengthLevel::fair:
    case brenk::PasswordStrengthLevel::good:
      return semantic.statusPending;
    case brenk::PasswordStrengthLevel::strong:
      break;
  }
  return semantic.success;
}

// A square tile holding one glyph on a tint of its colour.
QLabel* iconTile(char16_t glyph, brenk::SchemeColor color, QWidget* parent) {
  // The tile is 40 by 40 with a 22-size glyph centred in it. The color argument is a pointer to a
  // ColorScheme member, so the same choice serves both the glyph and the background, which uses it
  // at 0.12 opacity. The background is worked out once here and written into the style sheet as a
  // fixed value.
  auto* tile = new QLabel(parent);
  tile->setFixedSize(40, 40);
  tile->setAlignment(Qt::AlignCenter);
  brenk::setThemedGlyph(tile, glyph, color, 22);
  tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }")
                          .arg(brenk::cssColor(brenk::theme::withAlpha(brenk::currentTheme().colorScheme.*color, 0.12))));
  return tile;
}

// Returns a new widget without a parent and hands its layout back through the out parameter. The
// layout belongs to the widget, so the caller must not delete it, and must put the widget into a
// parent that takes ownership.
QWidget* cardColumn(QVBoxLayout** column) {
  auto* inner = new QWidget;
  *column = new QVBoxLayout(inner);
  (*column)->setContentsMargins(0, 0, 0, 0);
  (*column)->setSpacing(12);
  return inner;
}

}  // namespace

// change_ is a child of this page and is deleted with it. Its signals are connected before the
// fields, banner and button exist, so it must not emit until the password card below has been
// built; both handlers use those pointers unchecked.
SecuritySettings::SecuritySettings(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), change_(new brenk::PasswordChangeState(container, this)) {
  connect(change_, &brenk::PasswordChangeState::changed, this, &SecuritySettings::showChangeState);
  connect(change_, &brenk::PasswordChangeState::succeeded, this, [this] {
    // Clearing a filled new password or confirmation field emits textChanged, which redraws the
    // strength and match feedback. Once both are empty, the feedback is back to the state the
    // constructor gave it.
    for (QLineEdit* field : {current_, proposed_, confirmation_}) field->clear();
    showSuccessToast(this, QStringLiteral("Password changed successfully"));
  });
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(buildPasswordCard());
  column->addWidget(buildComingSoonCard(QStringLiteral("Two-Factor Authentication"),
                                        QStringLiteral("Add an extra layer of security to your account with 2FA."),
                                        kShieldGlyph));
  column->addWidget(buildComingSoonCard(QStringLiteral("Session Management"),
                                        QStringLiteral("View and manage your active sessions across devices."),
                                        kDevicesGlyph));
  column->addWidget(buildComingSoonCard(QStringLiteral("Login History"),
                                        QStringLiteral("Review your recent login activity and security events."),
                                        kHistoryGlyph));
  apiKeys_ = new ApiKeysCard(container_, content);
  column->addWidget(apiKeys_);
  column->addWidget(buildDeleteAccountCard());
  // The stretch takes up the spare height on a tall page, so the cards stay together at the top
  // instead of spreading out.
  column->addStretch(1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(settingsScrollPage(content));
  // Sets the feedback for two empty fields, because textChanged does not fire until someone types.
  // It has to come after buildPasswordCard, which creates feedback_.
  feedback_->showFor(QString(), QString());
}

// The eye control's name is derived from the field's, so "newPassword" gives "newPasswordEye".
// Renaming a field therefore renames its eye as well.
QLineEdit* SecuritySettings::passwordField(const QString& hint, const QString& name, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setPlaceholderText(hint);
  brenk::addPasswordEye(field, name + QStringLiteral("Eye"));
  return field;
}

// Besides returning the card, this sets banner_, current_, proposed_, confirmation_, feedback_ and
// update_, which the rest of the class uses without null checks. It must run once, before any of
// them is needed.
QWidget* SecuritySettings::buildPasswordCard() {
  const auto& cs = brenk::currentTheme().colorScheme;
  QVBoxLayout* column = nullptr;
  QWidget* inner = cardColumn(&column);
  column->addWidget(settingsHeader(QStringLiteral("Password Settings"),
                                   QStringLiteral("Change your password to keep your account secure."), nullptr, inner));
  banner_ = brenk::makeTintedErrorBanner(inner);
  banner_->setObjectName(QStringLiteral("passwordErrorBanner"));
  column->addWidget(banner_);

  column->addWidget(fieldCaption(QStringLiteral("Current Password"), false, inner));
  current_ = passwordField(QStringLiteral("Enter your current password"), QStringLiteral("currentPassword"), inner);
  column->addWidget(current_);
  column->addWidget(fieldCaption(QStringLiteral("New Password"), false, inner));
  proposed_ = passwordField(QStringLiteral("Enter your new password"), QStringLiteral("newPassword"), inner);
  column->addWidget(proposed_);
  auto* help = pageText(QStringLiteral("Must be at least 8 characters with uppercase, lowercase, number, and special character"),
                        12, 400, cs.onSurfaceVariant, inner);
  help->setWordWrap(true);
  column->addWidget(help);
  column->addWidget(fieldCaption(QStringLiteral("Confirm New Password"), false, inner));
  confirmation_ = passwordField(QStringLiteral("Confirm your new password"), QStringLiteral("confirmPassword"), inner);
  column->addWidget(confirmation_);

  brenk::PasswordFeedback::Look look;
  look.text = [](const QString& text, int size, int weight, const QColor& color, QWidget* parent) {
    return pageText(text, size, weight, color, parent);
  };
  // strengthColor and matchColor are passed as functions that look up the theme whenever they are
  // called. The track and percent colours below are plain values, fixed when the card is built.
  look.strengthColor = strengthColor;
  look.matchColor = [](bool same) { return same ? settingsGreen() : brenk::currentTheme().colorScheme.error; };
  look.trackColor = brenk::currentTheme().dividerColor;
  look.percentColor = cs.onSurface;
  look.barHeight = 6;
  look.spacing = 12;
  look.matchTextName = QStringLiteral("passwordMatch");
  look.strengthName = QStringLiteral("brenk::passwordStrength");
  look.percentName = QStringLiteral("brenk::passwordStrengthPercent");
  look.levelName = QStringLiteral("brenk::passwordStrengthLevel");
  // look is moved from here, so it must be completely filled in before this line and not read
  // after it.
  feedback_ = new brenk::PasswordFeedback(std::move(look), inner);
  column->addWidget(feedback_);

  update_ = new brenk::BusyButton(QStringLiteral("Update Password"), 16, inner);
  update_->setObjectName(QStringLiteral("updatePasswordButton"));
  brenk::setButtonKind(update_, brenk::ButtonKind::filled);
  update_->setRingColor(cs.onPrimary);
  connect(update_, &QPushButton::clicked, this, &SecuritySettings::changePassword);
  column->addWidget(update_, 0, Qt::AlignLeft);

  // Typing in the new password or its confirmation redraws the block and the line.
  const auto typed = [this] { feedback_->showFor(proposed_->text(), confirmation_->text()); };
  connect(proposed_, &QLineEdit::textChanged, this, typed);
  connect(confirmation_, &QLineEdit::textChanged, this, typed);
  return new ContentCard(inner, QMargins(24, 24, 24, 24));
}

QWidget* SecuritySettings::buildComingSoonCard(const QString& title, const QString& description, char16_t glyph) {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  row->addWidget(iconTile(glyph, &brenk::ColorScheme::primary, inner), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(pageText(title, 15, 700, cs.onSurface, inner));
  auto* badge = pageText(QStringLiteral("Coming Soon"), 11, 600, cs.secondary, inner);
  badge->setObjectName(QStringLiteral("comingSoonBadge"));
  // The badge's rule is appended to the style sheet the label already has. Setting it alone would
  // replace that sheet and lose whatever text styling pageText put there.
  badge->setStyleSheet(badge->styleSheet() + QStringLiteral(" QLabel { background: %1; border-radius: 4px; padding: 2px 8px; }")
                                                 .arg(brenk::cssColor(brenk::theme::withAlpha(cs.secondary, 0.12))));
  head->addWidget(badge);
  // The stretch keeps the badge right beside the title; without it the spare width would be shared
  // between the two labels.
  head->addStretch(1);
  texts->addLayout(head);
  auto* line = pageText(description, 13, 400, cs.onSurfaceVariant, inner);
  line->setWordWrap(true);
  texts->addWidget(line);
  row->addLayout(texts, 1);
  return new ContentCard(inner, QMargins(20, 20, 20, 20));
}

QWidget* SecuritySettings::buildDeleteAccountCard() {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  row->addWidget(iconTile(PageGlyph::deleteIcon, &brenk::ColorScheme::error, inner), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(pageText(QStringLiteral("Delete Account"), 15, 700, cs.error, inner));
  auto* line = pageText(QStringLiteral("Permanently delete your account and personal account data."), 13, 400,
                        cs.onSurfaceVariant, inner);
  line->setWordWrap(true);
  texts->addWidget(line);
  delete_ = pageButton(QStringLiteral("Delete Account"), "filled", 0, inner);
  delete_->setObjectName(QStringLiteral("deleteAccountButton"));
  brenk::setThemedGlyph(delete_, PageGlyph::deleteIcon, &brenk::ColorScheme::onError, 18);
  // The disabled rule fills the button with the error colour at half opacity, which is how it
  // looks while setDeleting(true) is in force.
  delete_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                                        "padding: 10px 20px; } QPushButton:disabled { background: %3; }")
                             .arg(brenk::cssColor(cs.error), brenk::cssColor(cs.onError),
                                  brenk::cssColor(brenk::theme::withAlpha(cs.error, 0.5))));
  connect(delete_, &QPushButton::clicked, this, &SecuritySettings::confirmDeleteAccount);
  texts->addSpacing(8);
  texts->addWidget(delete_, 0, Qt::AlignLeft);
  row->addLayout(texts, 1);
  return new ContentCard(inner, QMargins(20, 20, 20, 20));
}

// Runs on each changed signal and copies the state of change_ into the widgets, keeping none of
// its own. While a change is running the button and all three fields are disabled, so the texts
// can't be edited or submitted again by clicking. The banner gets the current error each time, so
// an old message lasts only as long as change_ still reports it.
void SecuritySettings::showChangeState() {
  const bool busy = change_->isBusy();
  update_->setBusy(busy);
  update_->setEnabled(!busy);
  for (QLineEdit* field : {current_, proposed_, confirmation_}) field->setEnabled(!busy);
  banner_->setMessage(change_->error());
}

// Hands over the texts exactly as typed and returns without a result; progress, errors and success
// arrive through the signals connected in the constructor.
void SecuritySettings::changePassword() { change_->submit(current_->text(), proposed_->text(), confirmation_->text()); }

// Keeps the flag, the button's enabled state and its label in step, so change them only through
// here. The flag is what confirmDeleteAccount tests.
void SecuritySettings::setDeleting(bool deleting) {
  deleting_ = deleting;
  delete_->setEnabled(!deleting);
  delete_->setText(deleting ? QStringLiteral("Deleting...") : QStringLiteral("Delete Account"));
}

void SecuritySettings::confirmDeleteAccount() {
  if (deleting_) return;
  // A click handler can't await, so the coroutine is started on its own and may still be suspended
  // when the page is destroyed. That is why runDelete guards its use of the page.
  brenk::spawn(runDelete());
}

QCoro::Task<> SecuritySettings::runDelete() {
  // QPointer turns null when the page is destroyed. After each co_await it must be tested before
  // any member is touched, since this could by then point to a deleted object.
  QPointer<SecuritySettings> self(this);
  auto asking = DialogUtils::confirm(
      this, QStringLiteral("Delete account?"),
      QStringLiteral("This permanently deletes your account and personal account data. This action cannot be undone."),
      QStringLiteral("Delete Account"), PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  // The null test comes first; after it, a declined dialog ends the coroutine with the button
  // unchanged.
  if (!self || !yes) co_return;
  setDeleting(true);
  // Storing the exception lets success and failure share the same page check and button reset
  // below. It also keeps a failed deletion from escaping the spawned coroutine.
  std::exception_ptr failure;
  try {
    auto deleting = container_.notifier(brenk::authControllerProvider).deleteOwnAccount();
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  // On success the session has ended and the shell leaves for the sign-in page.
  if (!self) co_return;
  // The toast shows a fixed text and leaves out the exception's details. The reset that follows
  // enables the button again, so the user can retry.
  if (failure) showErrorToast(this, QStringLiteral("Failed to delete account. Please try again."));
  setDeleting(false);
}

}  // namespace kestrova
