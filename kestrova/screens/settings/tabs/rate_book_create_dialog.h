#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace kestrova {

// "Create New Product": the eight fields of a new rate-book product in a scrolling column, 500
// px wide, with "Cancel" and "Create". It validates nothing; its texts are read after it closed
// with Create.
class RateBookCreateDialog : public QDialog {
  Q_OBJECT

 public:
  explicit RateBookCreateDialog(QWidget* parent = nullptr);

  // The texts by JSON key: "name", "brand", "category", "country", "price", "unit",
  // "description", "specifications".
  QHash<QString, QString> texts() const;
  QWidget* fieldFor(const QString& key) const;
  QPushButton* createButton() const { return create_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QHash<QString, QLineEdit*> lines_;
  QHash<QString, QPlainTextEdit*> blocks_;
  QPushButton* create_;
  QPushButton* cancel_;
};

}  // namespace kestrova
