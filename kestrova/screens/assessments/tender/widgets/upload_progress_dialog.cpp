/*
 * Shows a modal busy notice that refuses each way of closing until finish() sets the finished
 * flag.
 */
#include "kestrova/screens/assessments/tender/widgets/upload_progress_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace kestrova {

UploadProgressDialog::UploadProgressDialog(int fileCount, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("uploadProgressDialog"));
  setModal(true);
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                 ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(24, 24, 24, 24);
  row->setSpacing(24);
  auto* busy = new QProgressBar(this);
  // An equal minimum and maximum put the bar in its busy state, as no upload fraction is passed
  // in.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setFixedWidth(48);
  row->addWidget(busy);
  text_ = new QLabel(messageFor(fileCount), this);
  row->addWidget(text_);
}

QString UploadProgressDialog::messageFor(int fileCount) {
  return QStringLiteral("Uploading %1 file(s)...").arg(fileCount);
}

QString UploadProgressDialog::message() const { return text_->text(); }

void UploadProgressDialog::finish() {
  if (finished_) return;
  // Set before closing, because reject() and closeEvent() refuse while it is false; it also makes
  // a second call return early.
  finished_ = true;
  QDialog::done(QDialog::Accepted);
  deleteLater();
}

// Escape in a QDialog ends up here, so ignoring the call keeps the dialog open.
void UploadProgressDialog::reject() {
  // Only the upload closes it.
  if (finished_) QDialog::reject();
}

void UploadProgressDialog::closeEvent(QCloseEvent* event) {
  if (finished_) {
    QDialog::closeEvent(event);
    return;
  }
  event->ignore();
}

}  // namespace kestrova
