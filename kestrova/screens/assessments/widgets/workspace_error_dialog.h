#pragma once

#include <QCoroTask>
#include <QDialog>

class QPushButton;

namespace kestrova {

// An alert for a failed workspace action: an error icon with the title, the message, and "OK".
class WorkspaceErrorDialog : public QDialog {
  Q_OBJECT
 public:
  WorkspaceErrorDialog(const QString& title, const QString& message, QWidget* parent = nullptr);
  QPushButton* okButton() const { return ok_; }
  const QString& message() const { return message_; }
  // Opens the dialog over the context's window and completes when it closes.
  static QCoro::Task<> show(QWidget* context, QString title, QString message);

 private:
  QString message_;
  QPushButton* ok_;
};

}  // namespace kestrova
