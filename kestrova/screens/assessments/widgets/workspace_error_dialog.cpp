/*
 * Builds an alert from an icon with a title, a message and an OK button, and lets a coroutine wait
 * until it is closed. A click on OK calls accept, which closes the dialog and emits finished; that
 * signal resumes show, which then disposes of the dialog.
 */
#include "kestrova/screens/assessments/widgets/workspace_error_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcorosignal.h>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

WorkspaceErrorDialog::WorkspaceErrorDialog(const QString& title, const QString& message, QWidget* parent)
    : QDialog(parent), message_(message) {
  setObjectName(QStringLiteral("workspaceErrorDialog"));
  setWindowTitle(title);
  setMinimumWidth(360);
  const brenk::ThemeData& theme = brenk::currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(14);
  auto* titleRow = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(brenk::iconFontIcon(0xE000, theme.colorScheme.error, 28).pixmap(28, 28));
  auto* titleLabel = new QLabel(title, this);
  titleLabel->setObjectName(QStringLiteral("errorDialogTitle"));
  QFont titleFont = titleLabel->font();
  titleFont.setPixelSize(20);
  titleFont.setWeight(QFont::Bold);
  titleLabel->setFont(titleFont);
  titleRow->addWidget(icon);
  titleRow->addWidget(titleLabel, 1);
  column->addLayout(titleRow);
  auto* text = new QLabel(message, this);
  text->setObjectName(QStringLiteral("errorDialogMessage"));
  // A message that happens to contain markup is shown character by character instead of being
  // rendered.
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  QFont textFont = text->font();
  textFont.setPixelSize(16);
  text->setFont(textFont);
  column->addWidget(text);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setFlat(true);
  actions->addWidget(ok_);
  column->addLayout(actions);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<> WorkspaceErrorDialog::show(QWidget* context, QString title, QString message) {
  // Parented to the context's top-level window, the dialog can be deleted with it during the wait,
  // and the QPointer then turns null.
  QPointer<WorkspaceErrorDialog> dialog = new WorkspaceErrorDialog(title, message, context ? context->window() : nullptr);
  dialog->open();
  // finished is also emitted on reject, so Escape ends the wait just as OK does.
  co_await qCoro(dialog.data(), &QDialog::finished);
  // Deletion is left to the event loop because the coroutine may resume from inside the dialog's
  // own signal.
  if (dialog) dialog->deleteLater();
}

}  // namespace kestrova
