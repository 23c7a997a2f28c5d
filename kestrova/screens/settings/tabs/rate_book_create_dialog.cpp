/*
 * Lays out a modal form from a table of fields and hands back what was typed as plain texts. The
 * constructor makes one box per table line and files it by key in one of two hashes, by whether it
 * is a single-line or a multi-line box. The buttons just accept or reject the dialog. `texts()`
 * and `fieldFor()` then read the two hashes, so a caller doesn't need to know which kind of box
 * holds a key.
 */
#include "kestrova/screens/settings/tabs/rate_book_create_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/settings/tabs/rate_book_editor.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

struct RateBookCreateField {
  const char* key;
  const char* label;
  const char* hint;
  // More than 1 gives a multi-line box of that many lines, which shows no hint; 1 gives a line
  // edit.
  int lines;
};
const RateBookCreateField kRateBookCreateFields[] = {
    {"name", "Name *", "", 1},        {"brand", "Brand", "", 1},  {"category", "Category", "", 1},
    {"country", "Country", "e.g., NZ, AU, US", 1}, {"price", "Price", "", 1}, {"unit", "Unit", "", 1},
    {"description", "Description", "", 2},         {"specifications", "Specifications", "", 2},
};

}  // namespace

RateBookCreateDialog::RateBookCreateDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("rateBookCreateDialog"));
  setWindowTitle(QStringLiteral("Create New Product"));
  setModal(true);
  setFixedWidth(500);
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 20, 24, 16);
  outer->setSpacing(14);
  outer->addWidget(pageText(QStringLiteral("Create New Product"), 20, 600, cs.onSurface, this));

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 4, 0);
  column->setSpacing(10);
  for (const RateBookCreateField& f : kRateBookCreateFields) {
    const QString key = QString::fromLatin1(f.key);
    column->addWidget(pageText(QString::fromLatin1(f.label), 12, 500, cs.onSurfaceVariant, body));
    if (f.lines > 1) {
      auto* edit = new QPlainTextEdit(body);
      edit->setObjectName(QStringLiteral("rateBookCreate_") + key);
      edit->setTabChangesFocus(true);
      // Room for the lines plus 18 px for frame and margins: at a line spacing of 16 px, two lines
      // give 16 * 2 + 18 = 50 px.
      edit->setFixedHeight(edit->fontMetrics().lineSpacing() * f.lines + 18);
      blocks_.insert(key, edit);
      column->addWidget(edit);
      continue;
    }
    auto* edit = new QLineEdit(body);
    edit->setObjectName(QStringLiteral("rateBookCreate_") + key);
    edit->setPlaceholderText(QString::fromLatin1(f.hint));
    if (key == QLatin1String("country")) edit->setText(QStringLiteral("NZ"));
    if (key == QLatin1String("price")) {
      // Checked as the user types: "12.5", "." and an empty text pass, while the second point of
      // "1.2.3" is refused.
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*\\.?[0-9]*$")), edit));
      edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
      // The "$" prefix, inside the box before the text.
      edit->addAction(rateBookPrefixIcon(QStringLiteral("$"), cs.onSurfaceVariant, edit->font()), QLineEdit::LeadingPosition);
    }
    lines_.insert(key, edit);
    column->addWidget(edit);
  }
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = pageButton(QStringLiteral("Cancel"), "text", 0, this);
  cancel_->setObjectName(QStringLiteral("rateBookCreateCancel"));
  create_ = pageButton(QStringLiteral("Create"), "filled", 0, this);
  create_->setObjectName(QStringLiteral("rateBookCreateConfirm"));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(create_, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(cancel_);
  buttons->addWidget(create_);
  outer->addLayout(buttons);
  // The width is already fixed, so this sets just the starting height; the scroll area has the
  // stretch and takes up a later change.
  resize(500, 620);
}

// All eight keys are present, with an empty text for a box left empty, and the texts are not
// trimmed. No key is in both hashes, so the second loop overwrites nothing. An untouched form
// still gives "NZ" for "country".
QHash<QString, QString> RateBookCreateDialog::texts() const {
  QHash<QString, QString> out;
  for (auto it = lines_.begin(); it != lines_.end(); ++it) out.insert(it.key(), it.value()->text());
  for (auto it = blocks_.begin(); it != blocks_.end(); ++it) out.insert(it.key(), it.value()->toPlainText());
  return out;
}

// Null for an unknown key, since a missing key reads as a null pointer from both hashes.
QWidget* RateBookCreateDialog::fieldFor(const QString& key) const {
  if (auto* line = lines_.value(key)) return line;
  return blocks_.value(key);
}

}  // namespace kestrova
