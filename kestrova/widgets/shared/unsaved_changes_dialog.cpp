/*
 * Asks whether to save, discard or stay, and hands the answer to a waiting coroutine. Each button
 * records its choice before it closes the dialog, so the value is in place when ask resumes on the
 * finished signal. The dialog itself saves or discards nothing; the caller acts on the answer.
 */
#include "kestrova/widgets/shared/unsaved_changes_dialog.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/app_indicators.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"

namespace kestrova {

namespace {
constexpr char16_t kUnsavedChangesGlyph = 0xE002;  // warning
}

UnsavedChangesDialog::UnsavedChangesDialog(const QString& message, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("unsavedChangesDialog"));
  setWindowTitle(QStringLiteral("Unsaved changes"));
  setModal(true);
  const brenk::ThemeData& theme = brenk::currentTheme();
  // The heading repeats windowTitle(), so the title has to be set before this.
  QVBoxLayout* column = addAlertHeading(this, kUnsavedChangesGlyph, theme.colorScheme.primary, windowTitle(), message);

  auto* actions = new QHBoxLayout();
  discard_ = new QPushButton(QStringLiteral("Discard"), this);
  discard_->setObjectName(QStringLiteral("unsavedDiscard"));
  brenk::setButtonKind(discard_, brenk::ButtonKind::text);
  discard_->setAutoDefault(false);
  stay_ = new QPushButton(QStringLiteral("Stay"), this);
  stay_->setObjectName(QStringLiteral("unsavedStay"));
  brenk::setButtonKind(stay_, brenk::ButtonKind::text);
  stay_->setAutoDefault(false);
  save_ = new QPushButton(QStringLiteral("Save"), this);
  save_->setObjectName(QStringLiteral("unsavedSave"));
  brenk::setButtonKind(save_, brenk::ButtonKind::filled);
  save_->setDefault(true);
  actions->addWidget(discard_);
  actions->addStretch(1);
  actions->addWidget(stay_);
  actions->addWidget(save_);
  column->addLayout(actions);
  setMinimumWidth(400);

  // choice_ must be written first, since accept and reject emit finished. Escape or the window's
  // close button skips this and leaves the initial stay.
  const auto choose = [this](UnsavedChangesChoice choice) {
    choice_ = choice;
    if (choice == UnsavedChangesChoice::stay) {
      reject();
    } else {
      accept();
    }
  };
  connect(save_, &QPushButton::clicked, this, [choose] { choose(UnsavedChangesChoice::save); });
  connect(discard_, &QPushButton::clicked, this, [choose] { choose(UnsavedChangesChoice::discard); });
  connect(stay_, &QPushButton::clicked, this, [choose] { choose(UnsavedChangesChoice::stay); });
  save_->setFocus();
}

QCoro::Task<UnsavedChangesChoice> UnsavedChangesDialog::ask(QWidget* parent, QString message) {
  QPointer<UnsavedChangesDialog> dialog = new UnsavedChangesDialog(message, parent ? parent->window() : nullptr);
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  // The dialog can be destroyed during the wait, for instance with its parent; that counts as
  // staying, so no changes are dropped.
  if (!dialog) co_return UnsavedChangesChoice::stay;
  const UnsavedChangesChoice choice = dialog->choice();
  // The coroutine may be resumed from within the dialog's own signal, so deletion waits for the
  // event loop.
  dialog->deleteLater();
  co_return choice;
}

}  // namespace kestrova
