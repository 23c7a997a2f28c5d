/*
 * Asks the user to confirm a destructive action and hands the answer to a waiting coroutine. The
 * heading builder installs the dialog's layout, and the constructor adds the two buttons below it.
 * Each button stores its answer and then closes the dialog; the coroutines wait for finished, read
 * the stored choice and only then delete the dialog. A close without a button leaves the choice
 * empty, which one coroutine passes on and the other turns into false.
 */
#include "kestrova/widgets/shared/confirmation_dialog.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"

namespace kestrova {

QVBoxLayout* addAlertHeading(QDialog* dialog, char16_t iconGlyph, const QColor& iconColor, const QString& title,
                             const QString& message) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  // Constructing the layout with the dialog installs it there, so the dialog must not have a
  // layout yet and this can run only once for it.
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(16);
  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(12);
  auto* icon = new QLabel(dialog);
  icon->setPixmap(brenk::iconFontIcon(iconGlyph, iconColor, 24).pixmap(24, 24));
  titleRow->addWidget(icon);
  auto* titleLabel = new QLabel(title, dialog);
  titleLabel->setObjectName(QStringLiteral("dialogTitle"));
  QFont titleFont = theme.textTheme.titleLarge.toFont(titleLabel->font());
  titleFont.setWeight(QFont::Bold);
  titleLabel->setFont(titleFont);
  titleRow->addWidget(titleLabel, 1);
  column->addLayout(titleRow);
  auto* messageLabel = new QLabel(message, dialog);
  messageLabel->setObjectName(QStringLiteral("dialogMessage"));
  messageLabel->setWordWrap(true);
  column->addWidget(messageLabel);
  return column;
}

ConfirmationDialog::ConfirmationDialog(QString title, QString message, QString confirmLabel, QString cancelLabel,
                                       char16_t iconGlyph, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("confirmationDialog"));
  setWindowTitle(title);
  setModal(true);
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& cs = theme.colorScheme;
  QVBoxLayout* column = addAlertHeading(this, iconGlyph, cs.error, title, message);
  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  cancel_ = new QPushButton(cancelLabel, this);
  brenk::setButtonKind(cancel_, brenk::ButtonKind::text);
  // Push buttons in a dialog are auto-default unless told otherwise. Switching it off here keeps
  // Enter from pressing cancel and leaves confirm as the auto-default button.
  cancel_->setAutoDefault(false);
  confirm_ = new QPushButton(confirmLabel, this);
  confirm_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; padding: 8px 20px; }")
                              .arg(brenk::cssColor(cs.error), brenk::cssColor(cs.onError)));
  actions->addWidget(cancel_);
  actions->addWidget(confirm_);
  column->addLayout(actions);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // Stored before reject(), because that emits finished and the waiting code reads the choice
    // afterwards. Esc calls reject() without passing here, so the choice then stays empty.
    choice_ = false;
    reject();
  });
  connect(confirm_, &QPushButton::clicked, this, [this] {
    choice_ = true;
    accept();
  });
}

// The dialog comes back unopened: the caller opens it, and must delete it itself if there is no
// parent.
ConfirmationDialog* DialogUtils::makeClearChatDialog(QWidget* parent) {
  return new ConfirmationDialog(QStringLiteral("Clear chat?"),
                                QStringLiteral("This will remove the current chat history. This action cannot be undone."),
                                QStringLiteral("Clear"), QStringLiteral("Cancel"), brenk::IconGlyph::deleteIcon, parent);
}

QCoro::Task<bool> DialogUtils::confirm(QWidget* context, QString title, QString message, QString confirmLabel,
                                       char16_t iconGlyph) {
  QPointer<ConfirmationDialog> dialog = new ConfirmationDialog(std::move(title), std::move(message), std::move(confirmLabel),
                                                               QStringLiteral("Cancel"), iconGlyph,
                                                               context ? context->window() : nullptr);
  // The dialog has to outlive its own closing, since choice() is read after the wait;
  // deleteLater() below ends it instead.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  // The parent window may have been destroyed with the dialog during the wait; that counts as not
  // confirmed.
  if (!dialog) co_return false;
  // An empty choice, as after Esc, becomes false, so only the confirm button gives true.
  const bool yes = dialog->choice().value_or(false);
  dialog->deleteLater();
  co_return yes;
}

QCoro::Task<std::optional<bool>> DialogUtils::showConfirmationDialog(QWidget* context) {
  QPointer<ConfirmationDialog> dialog = makeClearChatDialog(context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return std::nullopt;
  // Kept as an optional so that a dismissal stays distinct from cancel: Esc gives none, the cancel
  // button false.
  const std::optional<bool> choice = dialog->choice();
  dialog->deleteLater();
  co_return std::optional<bool>(choice);
}

}  // namespace kestrova
