/*
 * Asks whether to keep or discard an interrupted recording and reports the answer as a dialog
 * result and a signal. The button handlers do nothing to the recording, so acting on the choice is
 * left to whoever connects to the signals.
 */
#include "kestrova/screens/voice_recording/recording_recovery_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"

namespace kestrova {

namespace {
constexpr char16_t kRestoreGlyph = 0xE929;  // settings_backup_restore
}

RecordingRecoveryDialog::RecordingRecoveryDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("recordingRecoveryDialog"));
  setWindowTitle(QStringLiteral("Unsaved recording found"));
  setModal(true);
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  QVBoxLayout* column = addAlertHeading(
      this, kRestoreGlyph, cs.primary, QStringLiteral("Unsaved recording found"),
      QStringLiteral("A recording was interrupted before it could be saved. Would you like to save or discard it?"));
  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  discard_ = new QPushButton(QStringLiteral("Discard"), this);
  discard_->setObjectName(QStringLiteral("recoveryDiscard"));
  brenk::setButtonKind(discard_, brenk::ButtonKind::text);
  // Push buttons in a dialog are auto-default unless told otherwise; turning it off here keeps
  // Enter from choosing Discard.
  discard_->setAutoDefault(false);
  keep_ = new QPushButton(QStringLiteral("Keep"), this);
  keep_->setObjectName(QStringLiteral("recoveryKeep"));
  brenk::setButtonKind(keep_, brenk::ButtonKind::filled);
  actions->addWidget(discard_);
  actions->addWidget(keep_);
  column->addLayout(actions);
  connect(discard_, &QPushButton::clicked, this, [this] {
    // The dialog is closed and its result set before the signal goes out, so a handler can open
    // another window without this one in front. Escape in a QDialog also gives Rejected, so
    // discardChosen, not the result, marks a press of Discard.
    done(QDialog::Rejected);
    emit discardChosen();
  });
  connect(keep_, &QPushButton::clicked, this, [this] {
    done(QDialog::Accepted);
    emit keepChosen();
  });
}

}  // namespace kestrova
