/*
 * Builds a scrolling column of cards: a working password form, followed by three static
 * announcements. The form's texts go to change_ when the button is clicked, and change_ answers by
 * signals: showChangeState copies its busy flag and error into the widgets, and success empties
 * the fields and shows a toast. Separately from that, typing in the new password or its
 * confirmation refreshes feedback_. buildPasswordCard creates the widgets that the other methods
 * use, so it has to run before any of them.
 */
#include "vorta/screens/settings/tabs/security_settings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/password_rules.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "vorta/screens/settings/settings_glyphs.h"
#include "vorta/screens/settings/settings_parts.h"
#include "vorta/widgets/shell_parts.h"
#include "vorta/widgets/snack_bar_host.h"

namespace vorta {

namespace {

using brenk::theme::withAlpha;

// The style sheet property takes the character's code as a decimal number, so this reaches the
// sheet as 8226.
constexpr QChar kMask(0x2022);

// Gives three colours for four levels: fair and good share the tertiary colour, or the secondary
// one if the scheme has no tertiary. Strong leaves the switch for the final return, which also
// covers a value outside the enum.
QColor strengthColor(const QWidget* context, brenk::PasswordStrengthLevel level) {
  const auto& cs = brenk::themeFor(context).colorScheme;
  switch (level) {
    case brenk::PasswordStrengthLevel::weak:
      return cs.error;
    case brenk::PasswordStrengthLevel::fair:
    case brenk::PasswordStrengthLevel::good:
      return cs.tertiary.isValid() ? cs.tertiary : cs.secondary;
    case brenk::PasswordStrengthLevel::strong:
      break;
  }
  return cs.primary;
}

// The inset goes on the inner widget and the card itself adds none. The margins of the layout
// inside `inner` come on top of it.
QWidget* cardOf(QWidget* inner, QWidget* parent, int inset) {
  inner->setContentsMargins(inset, inset, inset, inset);
  return new ContentCard(inner, QMargins(), parent);
}

}  // namespace

SecuritySettings::SecuritySettings(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), change_(new brenk::PasswordChangeState(container, this)) {
  // Connected before the widgets exist, which works because the handlers read the member pointers
  // when a signal arrives. Nothing may make change_ emit until buildPasswordCard has run.
  connect(change_, &brenk::PasswordChangeState::changed, this, &SecuritySettings::showChangeState);
  connect(change_, &brenk::PasswordChangeState::succeeded, this, [this] {
    // Clearing the second and third field emits textChanged if they held text, which brings the
    // feedback back to its empty state as well.
    for (QLineEdit* field : {current_, proposed_, confirmation_}) field->clear();
    showSuccessToast(this, QStringLiteral("Password changed successfully"));
  });
  setObjectName(QStringLiteral("vorta_security_settings"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 0, 16, 16);
  column->setSpacing(16);
  column->addWidget(buildPasswordCard());
  column->addWidget(buildComingSoonCard(QStringLiteral("Two-Factor Authentication"),
                                        QStringLiteral("Add an extra layer of security to your account with 2FA."),
                                        settings_glyphs::smartphone));
  column->addWidget(buildComingSoonCard(QStringLiteral("Session Management"),
                                        QStringLiteral("View and manage your active sessions across devices."),
                                        settings_glyphs::devices));
  column->addWidget(buildComingSoonCard(QStringLiteral("Login History"),
                                        QStringLiteral("Review your recent login activity and security events."),
                                        settings_glyphs::history));
  column->addStretch(1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(settingsScroll(content, this));
  // No textChanged has come yet, so the feedback is put into its state for empty fields by hand.
  feedback_->showFor(QString(), QString());
}

// Makes one masked field. `name` is its object name, and its eye button takes the same name with a
// suffix: "new_password" gives "new_password_eye".
QLineEdit* SecuritySettings::passwordField(const QString& hint, const QString& name, QWidget* parent) {
  const auto& cs = brenk::themeFor(parent).colorScheme;
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setPlaceholderText(hint);
  // The bullet as the mask, whatever the style would pick.
  field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; border: 1px solid %2; border-radius: 8px; "
                                      "padding: 8px 10px; }")
                           .arg(kMask.unicode())
                           .arg(brenk::cssColor(cs.outlineVariant)));
  brenk::addPasswordEye(field, name + QStringLiteral("_eye"));
  return field;
}

// Builds the form from top to bottom and stores the widgets that later calls need. The order of
// creation matters at the end: the typing handlers are connected once both fields and feedback_
// exist.
QWidget* SecuritySettings::buildPasswordCard() {
  const auto& cs = brenk::themeFor(this).colorScheme;
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setSpacing(8);
  column->addWidget(settingsText(QStringLiteral("Password Settings"), 18, QFont::Bold, cs.onSurface, inner));
  column->addWidget(settingsText(QStringLiteral("Change your password to keep your account secure."), 13, QFont::Normal,
                                 cs.onSurfaceVariant, inner));
  column->addSpacing(8);

  errorBox_ = new QWidget(inner);
  errorBox_->setObjectName(QStringLiteral("password_error_box"));
  // Makes the plain widget paint the background and border of its style sheet. The selector by
  // object name keeps the border off the icon and text inside.
  errorBox_->setAttribute(Qt::WA_StyledBackground);
  errorBox_->setStyleSheet(QStringLiteral("QWidget#password_error_box { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(brenk::cssColor(cs.errorContainer.isValid() ? cs.errorContainer : cs.error),
                                    brenk::cssColor(withAlpha(cs.error, 0.3))));
  auto* errorRow = new QHBoxLayout(errorBox_);
  errorRow->setContentsMargins(12, 12, 12, 12);
  auto* errorIcon = new QLabel(errorBox_);
  errorIcon->setPixmap(brenk::iconFontIcon(settings_glyphs::error, cs.error, 20).pixmap(20, 20));
  errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
  errorText_ = settingsText(QString(), 13, QFont::Normal, cs.error, errorBox_);
  errorText_->setObjectName(QStringLiteral("password_error_text"));
  errorText_->setWordWrap(true);
  errorRow->addWidget(errorText_, 1);
  // An explicit hide, which errorMessage() relies on to tell that there is no error;
  // showChangeState lifts it.
  errorBox_->hide();
  column->addWidget(errorBox_);

  column->addWidget(settingsText(QStringLiteral("Current Password"), 13, QFont::DemiBold, cs.onSurface, inner));
  current_ = passwordField(QStringLiteral("Enter your current password"), QStringLiteral("current_password"), inner);
  column->addWidget(current_);
  column->addWidget(settingsText(QStringLiteral("New Password"), 13, QFont::DemiBold, cs.onSurface, inner));
  proposed_ = passwordField(QStringLiteral("Enter your new password"), QStringLiteral("new_password"), inner);
  column->addWidget(proposed_);
  auto* hint = settingsText(QStringLiteral("Must be at least 8 characters with uppercase, lowercase, number, and special character"),
                            12, QFont::Normal, cs.onSurfaceVariant, inner);
  hint->setWordWrap(true);
  column->addWidget(hint);
  column->addWidget(settingsText(QStringLiteral("Confirm New Password"), 13, QFont::DemiBold, cs.onSurface, inner));
  confirmation_ = passwordField(QStringLiteral("Confirm your new password"), QStringLiteral("confirm_password"), inner);
  column->addWidget(confirmation_);

  brenk::PasswordFeedback::Look look;
  look.text = [](const QString& text, int size, int weight, const QColor& color, QWidget* parent) {
    return settingsText(text, size, weight, color, parent);
  };
  // This and matchColor look the theme up at each call, whereas the plain colours below are read
  // once, when the card is built.
  look.strengthColor = [this](brenk::PasswordStrengthLevel level) { return strengthColor(this, level); };
  look.matchColor = [this](bool same) {
    const auto& scheme = brenk::themeFor(this).colorScheme;
    return same ? scheme.primary : scheme.error;
  };
  look.trackColor = cs.outlineVariant;
  look.percentColor = cs.onSurface;
  look.levelColor = cs.onSurface;
  look.barHeight = 8;
  look.spacing = 8;
  look.matchLineName = QStringLiteral("password_match");
  look.strengthName = QStringLiteral("password_strength");
  look.percentName = QStringLiteral("password_strength_percent");
  look.levelName = QStringLiteral("password_strength_label");
  feedback_ = new brenk::PasswordFeedback(std::move(look), inner);
  column->addWidget(feedback_);

  update_ = new brenk::BusyButton(QStringLiteral("Update Password"), 20, inner);
  update_->setObjectName(QStringLiteral("update_password_button"));
  brenk::setButtonKind(update_, brenk::ButtonKind::filled);
  // The ring is drawn on the filled button, so it takes the colour meant for content on primary.
  update_->setRingColor(cs.onPrimary);
  connect(update_, &QPushButton::clicked, this, &SecuritySettings::changePassword);
  column->addSpacing(8);
  column->addWidget(update_);

  // Passes both texts whichever field changed, because the match line depends on the pair: editing
  // the new password can break a confirmation that matched before.
  const auto typed = [this] { feedback_->showFor(proposed_->text(), confirmation_->text()); };
  connect(proposed_, &QLineEdit::textChanged, this, typed);
  connect(confirmation_, &QLineEdit::textChanged, this, typed);
  return cardOf(inner, this, 24);
}

// Builds a card that only informs: nothing in it is connected to a signal. The icon of 24 sits
// centred in a tile of 48, which leaves 12 pixels on each side.
QWidget* SecuritySettings::buildComingSoonCard(const QString& title, const QString& text, char16_t glyph) {
  const auto& cs = brenk::themeFor(this).colorScheme;
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setSpacing(16);
  auto* tile = new QLabel(inner);
  tile->setFixedSize(48, 48);
  tile->setAlignment(Qt::AlignCenter);
  tile->setPixmap(brenk::iconFontIcon(glyph, cs.primary, 24).pixmap(24, 24));
  tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; }").arg(brenk::cssColor(withAlpha(cs.primary, 0.1))));
  row->addWidget(tile, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(settingsText(title, 15, QFont::DemiBold, cs.onSurface, inner));
  auto* badge = settingsText(QStringLiteral("Coming Soon"), 11, QFont::Medium, cs.secondary, inner);
  badge->setObjectName(QStringLiteral("coming_soon_badge"));
  badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; padding: 2px 8px; }")
                           .arg(brenk::cssColor(cs.secondary), brenk::cssColor(withAlpha(cs.secondary, 0.2))));
  head->addWidget(badge);
  // Keeps the badge right beside the title; the spare width goes to its right.
  head->addStretch(1);
  texts->addLayout(head);
  auto* line = settingsText(text, 13, QFont::Normal, cs.onSurfaceVariant, inner);
  line->setWordWrap(true);
  texts->addWidget(line);
  row->addLayout(texts, 1);
  return cardOf(inner, this, 24);
}

// Asks isHidden() and not isVisible(), since the latter is also false while the tab or its window
// isn't on show, and an error would then read as none.
QString SecuritySettings::errorMessage() const { return errorBox_->isHidden() ? QString() : errorText_->text(); }

// Copies the whole state of change_ at each signal, so no earlier state has to be remembered.
// While busy, the button is disabled against a second submission and the fields are locked.
// Without an error the text is emptied and the box hidden, so a message from a previous attempt
// doesn't linger.
void SecuritySettings::showChangeState() {
  const bool busy = change_->isBusy();
  update_->setBusy(busy);
  update_->setEnabled(!busy);
  for (QLineEdit* field : {current_, proposed_, confirmation_}) field->setEnabled(!busy);
  errorText_->setText(change_->error().value_or(QString()));
  errorBox_->setVisible(change_->error().has_value());
}

// Hands over the three texts as typed and compares nothing here. The outcome comes back through
// the signals connected in the constructor, so there is no result to wait for.
void SecuritySettings::changePassword() { change_->submit(current_->text(), proposed_->text(), confirmation_->text()); }

}  // namespace vorta
