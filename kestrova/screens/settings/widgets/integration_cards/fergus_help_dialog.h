#pragma once

#include <QDialog>
#include <QStringList>

namespace kestrova {

// The Fergus set-up help: how to obtain, enter and test the API token, what the integration
// does and what to check when it fails, and a link to Fergus support.
class FergusHelpDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens the dialog over the window of `context` (modal); it deletes itself when closed.
  static FergusHelpDialog* open(QWidget* context);

  struct Section {
    QString title;
    QString description;
    QStringList steps;
  };
  static const QList<Section>& sections();

 private:
  explicit FergusHelpDialog(QWidget* parent);
};

}  // namespace kestrova
