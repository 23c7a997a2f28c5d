#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

#include "brenk_common/utils/password_rules.h"

class QAction;
class QLineEdit;
class QProgressBar;

namespace brenk {

// Masks a password field and puts the eye at its end that shows and hides the text again.
QAction* addPasswordEye(QLineEdit* field, const QString& eyeName);

// What a password change form shows under its fields while the user types: the match line
// (while the confirmation is not empty) and the strength block (while the new password is not
// empty: "Password Strength", the percentage, a bar and the label). The look is the host's.
class PasswordFeedback : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    // A label of plain text: text, pixel size, weight, colour (invalid: the theme's), parent.
    std::function<QLabel*(const QString&, int, int, const QColor&, QWidget*)> text;
    std::function<QColor(PasswordStrengthLevel)> strengthColor;
    std::function<QColor(bool same)> matchColor;
    QColor trackColor;
    QColor percentColor;
    QColor levelColor;
    int barHeight = 8;
    int spacing = 8;  // between the match line and the block
    // Object names of the match line (and its text), the block, its percentage and its label.
    QString matchLineName, matchTextName, strengthName, percentName, levelName;
  };
  explicit PasswordFeedback(Look look, QWidget* parent = nullptr);

  // Shows the parts for the texts as typed.
  void showFor(const QString& proposed, const QString& confirmation);

  QWidget* matchLine() const { return match_; }
  QLabel* matchText() const { return matchText_; }
  QWidget* strengthBlock() const { return strength_; }
  QLabel* strengthPercent() const { return percent_; }
  QLabel* strengthLevel() const { return level_; }

 private:
  Look look_;
  QWidget* match_;
  QLabel* matchIcon_;
  QLabel* matchText_;
  QWidget* strength_;
  QLabel* percent_;
  QProgressBar* bar_;
  QLabel* level_;
};

}  // namespace brenk
