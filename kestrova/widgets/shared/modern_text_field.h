#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace kestrova {

// The label row of a form field: a 16-pixel glyph in the primary colour, the label in a
// semi-bold label style and, for a required field, " *" in the error colour, bold.
QWidget* fieldLabelRow(char16_t glyph, const QString& label, bool required, QWidget* parent = nullptr);
// The look of a filled form input: a light surface tint, medium corners, a faint outline that
// turns into a 2-wide primary outline while focused.
void styleFilledInput(QWidget* input);

// A labelled single-line text field of the property forms. The text belongs to the field's
// line edit; no validator and no input filter.
class ModernTextField : public QWidget {
  Q_OBJECT

 public:
  enum class Keyboard { text, number, decimal };

  ModernTextField(const QString& label, const QString& hint, char16_t glyph, bool required = false,
                  Keyboard keyboard = Keyboard::text, QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return edit_; }
  QString text() const { return edit_->text(); }

 private:
  QLineEdit* edit_;
};

}  // namespace kestrova
