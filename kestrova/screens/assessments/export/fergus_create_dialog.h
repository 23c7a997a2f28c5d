#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrova {

// The form of a Fergus creation ("Create New Customer", "Create New Site", "Create New Job"):
// labelled fields and headings in the order they are added, "Cancel" and "Create". The first
// field takes the focus when the dialog opens.
class FergusCreateDialog : public QDialog {
  Q_OBJECT

 public:
  enum class Input { text, email, phone, multiLine };

  FergusCreateDialog(const QString& title, QWidget* parent = nullptr);

  void addField(const QString& key, const QString& label, const QString& hint, Input input = Input::text);
  void addHeading(const QString& text);
  // A small line of text; `italic` for a note.
  void addLine(const QString& text, const QColor& color, bool italic = false);

  // The text of a field as typed.
  QString text(const QString& key) const;
  void setText(const QString& key, const QString& text);
  QWidget* field(const QString& key) const { return fields_.value(key); }
  QPushButton* createButton() const { return create_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QVBoxLayout* form_;
  QMap<QString, QWidget*> fields_;
  QWidget* first_ = nullptr;
  QPushButton* create_;
  QPushButton* cancel_;
};

}  // namespace kestrova
