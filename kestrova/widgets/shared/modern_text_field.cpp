#include "kestrova/widgets/shared/modern_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

QWidget* fieldLabelRow(char16_t glyph, const QString& label, bool required, QWidget* parent) {
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("fieldLabelRow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  if (glyph) layout->addWidget(iconLabel(glyph, t.colorScheme.primary, 16, row));
  auto* text = new QLabel(row);
  text->setObjectName(QStringLiteral("fieldLabel"));
  text->setTextFormat(Qt::RichText);
  const QString escaped = label.toHtmlEscaped();
  text->setText(required ? QStringLiteral("%1<span style=\"color:%2; font-weight:700;\"> *</span>")
                               .arg(escaped, t.colorScheme.error.name())
                         : escaped);
  text->setProperty("plainLabel", label);
  QFont f = t.textTheme.labelLarge.toFont(text->font());
  f.setWeight(QFont::DemiBold);
  text->setFont(f);
  text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurface)));
  layout->addWidget(text);
  layout->addStretch(1);
  return row;
}

void styleFilledInput(QWidget* input) {
  const brenk::ThemeData& t = brenk::currentTheme();
  const QColor fill = faded(t.colorScheme.surfaceContainerHighest.isValid() ? t.colorScheme.surfaceContainerHighest
                                                                            : t.colorScheme.surface,
                            0.3);
  input->setStyleSheet(
      QStringLiteral("QLineEdit, QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 12px; "
                     "padding: 10px 12px; color: %4; }"
                     "QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid %3; padding: 9px 11px; }")
          .arg(cssColor(fill), cssColor(faded(t.colorScheme.outline, 0.3)), cssColor(t.colorScheme.primary),
               cssColor(t.colorScheme.onSurface)));
}

ModernTextField::ModernTextField(const QString& label, const QString& hint, char16_t glyph, bool required,
                                 Keyboard keyboard, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("modernTextField"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(fieldLabelRow(glyph, label, required, this));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("modernTextInput"));
  edit_->setPlaceholderText(hint);
  edit_->setAccessibleName(label);
  switch (keyboard) {
    case Keyboard::text: break;
    case Keyboard::number: edit_->setInputMethodHints(Qt::ImhDigitsOnly); break;
    case Keyboard::decimal: edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly); break;
  }
  styleFilledInput(edit_);
  column->addWidget(edit_);
}

}  // namespace kestrova
