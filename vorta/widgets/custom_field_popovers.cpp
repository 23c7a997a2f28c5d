/*
 * Builds the editors for custom field values as popover contents, and wraps each in a coroutine
 * that shows it at an anchor. The coroutine's factory lambda passes the popover's completion
 * callback to the content as `done`; a button, a row or Enter calls it, and the awaiting coroutine
 * returns that answer to its caller. Answers have two empty forms that callers must keep apart: an
 * empty optional means no answer, while an optional holding an empty string or list is an answer
 * in itself.
 */
#include "vorta/widgets/custom_field_popovers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/utils/custom_field_values.h"
#include "vorta/widgets/popover.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

// The key becomes the object name by which the button can be found; a button that is not filled is
// drawn flat.
QPushButton* compactFieldButton(const QString& text, const QString& key, bool filled, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(key);
  button->setFixedHeight(28);
  button->setFlat(!filled);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

// Filters after the fact: each text change is reduced to its permitted characters and written back
// if anything was dropped. The input is also the connection's context object, so the handler goes
// away together with it.
void restrictToNumberCharacters(QLineEdit* input) {
  input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QObject::connect(input, &QLineEdit::textChanged, input, [input](const QString& text) {
    const QString kept = numericCharactersOnly(text);
    // Ends the recursion: the setText below emits textChanged again, and that second pass finds
    // nothing left to drop.
    if (kept == text) return;
    const int dropped = text.size() - kept.size();
    // setText moves the cursor to the end, so its place is worked out beforehand. Typing "x" into
    // "12" after the 1 gives "1x2" with the cursor at 2; one character is dropped, so it returns
    // to 1, between the digits.
    const int cursor = qMax(0, input->cursorPosition() - dropped);
    input->setText(kept);
    input->setCursorPosition(qMin(cursor, int(kept.size())));
  });
}

TextValueContent::TextValueContent(const QString& title, const QString& initial, bool numeric,
                                   std::function<void(std::optional<QString>)> done, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("custom_field_text_popover"));
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(4);
  auto* heading = new QLabel(title, this);
  QFont font = theme.textTheme.labelMedium.toFont(heading->font());
  font.setWeight(QFont::DemiBold);
  heading->setFont(font);
  heading->setStyleSheet(QStringLiteral("color: %1;").arg(withAlpha255(theme.colorScheme.onSurface, 160).name(QColor::HexArgb)));
  column->addWidget(heading);
  input_ = new QLineEdit(this);
  input_->setObjectName(QStringLiteral("custom_field_text_input"));
  // Must come before the initial text is set: textChanged also fires for setText, so a stored
  // value with other characters is filtered too.
  if (numeric) restrictToNumberCharacters(input_);
  input_->setText(initial);
  column->addWidget(input_);
  column->addSpacing(4);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* clear = compactFieldButton(QStringLiteral("Clear"), QStringLiteral("custom_field_text_clear"), false, this);
  QPushButton* save = compactFieldButton(QStringLiteral("Save"), QStringLiteral("custom_field_text_save"), true, this);
  row->addWidget(clear);
  row->addWidget(save);
  column->addLayout(row);
  // A null QString still fills the optional, so this answers with an empty text rather than with
  // nothing.
  connect(clear, &QPushButton::clicked, this, [done] { done(QString()); });
  connect(save, &QPushButton::clicked, this, [this, done] { done(input_->text()); });
  connect(input_, &QLineEdit::returnPressed, this, [this, done] { done(input_->text()); });
  input_->setFocus();
}

SingleOptionContent::SingleOptionContent(const QList<brenk::CustomFieldOption>& options,
                                         const std::optional<QString>& current,
                                         std::function<void(std::optional<QString>)> done, QWidget* parent)
    : PickerFrame(QStringLiteral("Select option"), parent) {
  setObjectName(QStringLiteral("custom_field_single_popover"));
  // A missing value and an empty one both count as no value. The test also guards the dereference
  // of `current` in the loop below. An id that matches no option leaves every row unselected, this
  // one included.
  const bool none = !current || current->isEmpty();
  auto* empty = new PickerRow(noValueLabel(), {}, this);
  empty->setObjectName(QStringLiteral("custom_field_option_none"));
  empty->setSelected(none);
  connect(empty, &PickerRow::clicked, this, [done] { done(QString()); });
  rows()->addWidget(empty);
  // The no-value row sits at index 0, so the row of option i is at i + 1 in `rows_`.
  rows_ << empty;
  for (const auto& option : options) {
    auto* row = new PickerRow(option.label, {}, this);
    row->setObjectName(QStringLiteral("custom_field_option_") + option.id);
    row->setSelected(!none && option.id == *current);
    // The click comes after the loop has ended, so the lambda keeps its own copy of the id instead
    // of a reference to the loop variable.
    const QString id = option.id;
    connect(row, &PickerRow::clicked, this, [done, id] { done(id); });
    rows()->addWidget(row);
    rows_ << row;
  }
  rows()->addStretch(1);
}

// Works on its own copies of the options and the selection, so ticking changes nothing outside
// until "Done" hands the set over. Rows are added in option order, which keeps `rows_` and
// `options_` parallel; paintRows relies on that.
MultiOptionContent::MultiOptionContent(const QList<brenk::CustomFieldOption>& options, const QStringList& selected,
                                       std::function<void(std::optional<QStringList>)> done, QWidget* parent)
    : PickerFrame(QStringLiteral("Select options"), parent), options_(options), selected_(selected) {
  setObjectName(QStringLiteral("custom_field_multi_popover"));
  for (const auto& option : options_) {
    auto* row = new PickerRow(option.label, {}, this);
    row->setObjectName(QStringLiteral("custom_field_option_") + option.id);
    const QString id = option.id;
    connect(row, &PickerRow::clicked, this, [this, id] { toggle(id); });
    rows()->addWidget(row);
    rows_ << row;
  }
  rows()->addStretch(1);
  addDivider(body());
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(8, 4, 8, 6);
  footer->addStretch(1);
  QPushButton* cancel = compactFieldButton(QStringLiteral("Cancel"), QStringLiteral("custom_field_options_cancel"), false, this);
  QPushButton* apply = compactFieldButton(QStringLiteral("Done"), QStringLiteral("custom_field_options_done"), true, this);
  footer->addWidget(cancel);
  footer->addWidget(apply);
  body()->addLayout(footer);
  connect(cancel, &QPushButton::clicked, this, [done] { done(std::nullopt); });
  // Reads `selected_` at the time of the click, so every toggle so far is included. Stored ids
  // that match no option have no row to untick them and are answered along with the rest.
  connect(apply, &QPushButton::clicked, this, [this, done] { done(selected_); });
  paintRows();
}

// Unticking removes every occurrence of the id, so duplicates in the stored list go at once.
// Ticking appends: from a, b, c, toggling a twice gives b, c and then b, c, a.
void MultiOptionContent::toggle(const QString& id) {
  if (selected_.contains(id)) {
    selected_.removeAll(id);
  } else {
    selected_.append(id);
  }
  paintRows();
}

void MultiOptionContent::paintRows() {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  for (int i = 0; i < rows_.size(); ++i) {
    const bool ticked = selected_.contains(options_[i].id);
    // Both states set a trailing icon, so a row that was just unticked has its old tick replaced.
    rows_[i]->setTrailing(ticked ? glyphs::checkBox : glyphs::checkBoxOutlineBlank,
                          ticked ? scheme.primary : withAlpha255(scheme.onSurface, 120));
  }
}

// The parameters are taken by value because a coroutine outlives the call that starts it;
// references could dangle once it is suspended. The lambda captures copies for the content it
// builds.
QCoro::Task<std::optional<QString>> editTextValue(QWidget* anchor, QString title, QString initial, bool numeric) {
  auto showing = showPopover<QString>(
      anchor,
      [title, initial, numeric](QWidget* host, brenk::OverlayComplete<QString> complete) -> QWidget* {
        return new TextValueContent(title, initial, numeric, complete, host);
      },
      numeric ? 200 : 260);
  auto result = co_await std::move(showing);
  co_return result;
}

QCoro::Task<std::optional<QString>> pickSingleOption(QWidget* anchor, QList<brenk::CustomFieldOption> options,
                                                     std::optional<QString> current) {
  auto showing = showPopover<QString>(
      anchor,
      [options, current](QWidget* host, brenk::OverlayComplete<QString> complete) -> QWidget* {
        return new SingleOptionContent(options, current, complete, host);
      },
      240, 360);
  auto result = co_await std::move(showing);
  co_return result;
}

QCoro::Task<std::optional<QStringList>> pickOptions(QWidget* anchor, QList<brenk::CustomFieldOption> options,
                                                    QStringList selected) {
  auto showing = showPopover<QStringList>(
      anchor,
      [options, selected](QWidget* host, brenk::OverlayComplete<QStringList> complete) -> QWidget* {
        return new MultiOptionContent(options, selected, complete, host);
      },
      240, 360);
  auto result = co_await std::move(showing);
  co_return result;
}

}  // namespace vorta
