/*
 * Provides a modal form dialog with a title, a scrolled column of inputs, and Cancel and Create
 * buttons. The constructor lays out the frame and an empty column; addField, addHeading and
 * addLine then append to it in call order. Each field is kept under its key, by which text and
 * setText find it again. Create accepts the dialog without looking at the fields, so whoever opens
 * it has to judge the values.
 */
#include "kestrova/screens/assessments/export/fergus_create_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

FergusCreateDialog::FergusCreateDialog(const QString& title, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fergusCreateDialog"));
  setWindowTitle(title);
  setModal(true);
  const QSize host = dialogHostSize(parent);
  // A host 1000 px wide gives 440, one of 400 gives 368, and one of 300 gives the floor of 280.
  setFixedWidth(std::min(440, std::max(280, host.width() - 32)));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 20, 24, 16);
  outer->setSpacing(16);
  auto* heading = pageText(title, 20, QFont::Bold, brenk::currentTheme().colorScheme.onSurface, this);
  heading->setObjectName(QStringLiteral("dialogTitle"));
  outer->addWidget(heading);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  form_ = new QVBoxLayout(content);
  form_->setContentsMargins(0, 0, 4, 0);
  form_->setSpacing(10);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = pageButton(QStringLiteral("Cancel"), "text", 0, this);
  cancel_->setObjectName(QStringLiteral("fergusCreateCancel"));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  create_ = pageButton(QStringLiteral("Create"), "filled", 0, this);
  create_->setObjectName(QStringLiteral("fergusCreateConfirm"));
  connect(create_, &QPushButton::clicked, this, &QDialog::accept);
  actions->addWidget(cancel_);
  actions->addWidget(create_);
  outer->addLayout(actions);
  // Otherwise Enter in a line edit could press one of the buttons and close the dialog.
  cancel_->setAutoDefault(false);
  create_->setAutoDefault(false);
}

// Keep each key unique: text and setText reach one field per key, and the key is the widget's
// object name too.
void FergusCreateDialog::addField(const QString& key, const QString& label, const QString& hint, Input input) {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(pageText(label, 13, QFont::Medium, cs.onSurface, block));
  QWidget* field = nullptr;
  if (input == Input::multiLine) {
    auto* edit = new QPlainTextEdit(block);
    edit->setPlaceholderText(hint);
    // Tab moves on to the next field instead of being typed into the text.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    // Room for three lines: a line spacing of 16 gives 66 px.
    edit->setFixedHeight(line * 3 + 18);
    field = edit;
  } else {
    auto* edit = new QLineEdit(block);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(34);
    // These hints steer an on-screen keyboard; they do not check what is entered.
    if (input == Input::email) edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    if (input == Input::phone) edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    field = edit;
  }
  field->setObjectName(key);
  column->addWidget(field);
  fields_.insert(key, field);
  if (!first_) first_ = field;
  form_->addWidget(block);
}

void FergusCreateDialog::addHeading(const QString& text) {
  auto* label = pageText(text, 14, QFont::Bold, brenk::currentTheme().colorScheme.onSurface);
  label->setContentsMargins(0, 6, 0, 0);
  form_->addWidget(label);
}

void FergusCreateDialog::addLine(const QString& text, const QColor& color, bool italic) {
  auto* label = pageText(text, 12, QFont::Normal, color);
  label->setWordWrap(true);
  if (italic) {
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
  }
  form_->addWidget(label);
}

QString FergusCreateDialog::text(const QString& key) const {
  // An unknown key gives no widget, so both casts fail and the result is empty, the same as for an
  // empty field.
  QWidget* field = fields_.value(key);
  if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return plain->toPlainText();
  return QString();
}

void FergusCreateDialog::setText(const QString& key, const QString& text) {
  QWidget* field = fields_.value(key);
  if (auto* line = qobject_cast<QLineEdit*>(field)) line->setText(text);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) plain->setPlainText(text);
}

void FergusCreateDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Deferred to the event loop, after the show event has been handled. The field is the timer's
  // context, so the call is dropped if the field is deleted first.
  if (first_) QTimer::singleShot(0, first_, [field = first_] { field->setFocus(Qt::OtherFocusReason); });
}

}  // namespace kestrova
