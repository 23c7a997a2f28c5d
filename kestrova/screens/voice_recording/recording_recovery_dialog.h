#pragma once

#include <QDialog>

class QPushButton;

namespace kestrova {

// "Unsaved recording found": the interrupted or unsaved recording is kept or discarded. Only
// its two buttons close it (neither Escape nor a click beside it).
class RecordingRecoveryDialog : public QDialog {
  Q_OBJECT

 public:
  explicit RecordingRecoveryDialog(QWidget* parent = nullptr);
  QPushButton* discardButton() const { return discard_; }
  QPushButton* keepButton() const { return keep_; }

 public slots:
  void reject() override {}

 signals:
  void discardChosen();
  void keepChosen();

 private:
  QPushButton* discard_;
  QPushButton* keep_;
};

}  // namespace kestrova
