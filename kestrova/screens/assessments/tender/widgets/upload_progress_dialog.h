#pragma once

#include <QDialog>

class QLabel;

namespace kestrova {

// "Uploading <n> file(s)..." beside a busy circle while an upload runs. The user cannot close
// it (no close button, Escape and clicks outside do nothing): the upload that opened it closes
// it with `finish`, once.
class UploadProgressDialog : public QDialog {
  Q_OBJECT

 public:
  UploadProgressDialog(int fileCount, QWidget* parent = nullptr);

  static QString messageFor(int fileCount);
  QString message() const;
  bool isFinished() const { return finished_; }
  // Closes the dialog and schedules its deletion; later calls do nothing.
  void finish();

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* text_;
  bool finished_ = false;
};

}  // namespace kestrova
