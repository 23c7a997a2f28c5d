#pragma once

#include <QColor>
#include <QCoroTask>
#include <QDialog>
#include <optional>

class QVBoxLayout;

namespace kestrova {

// The alert dialogs' column: margins, the icon and bold title row, and the wrapped message
// ("dialogTitle", "dialogMessage"). The caller adds its buttons below.
QVBoxLayout* addAlertHeading(QDialog* dialog, char16_t iconGlyph, const QColor& iconColor, const QString& title,
                             const QString& message);

// An alert with an icon, a title, a message, a cancel text button (result false) and a
// confirm button filled in the error colour (result true).
class ConfirmationDialog : public QDialog {
  Q_OBJECT

 public:
  ConfirmationDialog(QString title, QString message, QString confirmLabel, QString cancelLabel, char16_t iconGlyph,
                     QWidget* parent = nullptr);

  // True for the confirm button, false for cancel, none when closed without a choice.
  std::optional<bool> choice() const { return choice_; }
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  std::optional<bool> choice_;
  QPushButton* confirm_;
  QPushButton* cancel_;
};

class DialogUtils {
 public:
  // "Clear chat?" before an assessment's chat is cleared: true confirmed, false cancelled,
  // none dismissed (callers clear only on true).
  static QCoro::Task<std::optional<bool>> showConfirmationDialog(QWidget* context);
  // A modal question over the window of `context`: "Cancel" and a confirm button in the error
  // colours named for the action. True only for the confirm button; any other close is false.
  static QCoro::Task<bool> confirm(QWidget* context, QString title, QString message, QString confirmLabel,
                                   char16_t iconGlyph);
  // The dialog that showConfirmationDialog opens (tests press its buttons).
  static ConfirmationDialog* makeClearChatDialog(QWidget* parent);
};

}  // namespace kestrova
