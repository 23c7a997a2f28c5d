/*
 * Builds the editors for an issue's custom field values: text and numbers edited in place, dates,
 * options and people chosen in a popover. Each editor takes its value at construction, shows it as
 * a label and reports a change through its FieldSaveAction, where an empty optional clears the
 * field; the label is not updated afterwards, so showing a new value takes a new editor. The
 * popover editors start a coroutine on a tap, which awaits the answer and calls the action, or
 * does nothing without an answer. InlineFieldEditor holds the shared in-place behaviour, and its
 * subclasses turn the typed text into a value.
 */
#include "vorta/screens/issue_detail/custom_field_editors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/screens/issue_detail/issue_detail_parts.h"
#include "vorta/utils/custom_field_values.h"
#include "vorta/widgets/custom_field_chips.h"
#include "vorta/widgets/custom_field_popovers.h"
#include "vorta/widgets/date_range_editor.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

using brenk::Json;

namespace vorta {

namespace {

// The small value text of an editor; dimmed when there is no value.
QLabel* fieldValueLabel(const QString& text, bool dimmed, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const QColor onSurface = theme.colorScheme.onSurface;
  QLabel* label = styledLabel(text, theme.textTheme.bodySmall.toFont(parent->font()), dimmed ? withAlpha255(onSurface, 120) : onSurface,
                              parent);
  label->setObjectName(QStringLiteral("custom_field_value"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

QHBoxLayout* bareRow(QWidget* owner) {
  auto* row = new QHBoxLayout(owner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  return row;
}

// Uses the range editor for a single date: the start stays empty and the date is passed in and
// read back as the end. An answer whose end was not changed saves nothing, while a changed but
// empty end clears the field.
QCoro::Task<> pickFieldDate(QPointer<QWidget> anchor, std::optional<brenk::DateTime> date, FieldSaveAction onSave) {
  auto editing = showDateRangeEditor(anchor, std::nullopt, date);
  const std::optional<DateRangeEditResult> answer = co_await std::move(editing);
  if (!answer || !answer->endChanged) co_return;
  onSave(answer->end ? std::optional<Json>(Json(dateValueText(*answer->end).toStdString())) : std::nullopt);
}

// The definition, the value and the action are held by the coroutine itself, so it needs nothing
// from the editor once the picker is open.
QCoro::Task<> pickFieldOptions(QPointer<QWidget> anchor, std::shared_ptr<brenk::CustomFieldDefinition> definition,
                               bool multiple, std::optional<Json> value, FieldSaveAction onSave) {
  if (!anchor) co_return;
  if (multiple) {
    auto picking = pickOptions(anchor, definition->optionsList(), selectedIdsOf(value));
    const std::optional<QStringList> answer = co_await std::move(picking);
    if (answer) onSave(listValue(*answer));
    co_return;
  }
  auto picking = pickSingleOption(anchor, definition->optionsList(), singleSelectIdOf(value));
  const std::optional<QString> answer = co_await std::move(picking);
  // Three answers are told apart: none saves nothing, an empty id clears the field, and an id such
  // as "opt2" is saved as a JSON string.
  if (answer) onSave(answer->isEmpty() ? std::nullopt : std::optional<Json>(Json(answer->toStdString())));
}

QCoro::Task<> pickFieldPeople(QPointer<QWidget> anchor, brenk::ProviderContainer* container, QList<brenk::User> members,
                              QStringList selected, FieldSaveAction onSave) {
  if (!anchor) co_return;
  QCoro::Task<std::optional<PickedUsers>> picking = showUserPicker(anchor, *container, selectedUsers(members, selected), members);
  const std::optional<PickedUsers> answer = co_await std::move(picking);
  if (!answer) co_return;
  QStringList ids;
  for (const auto& user : answer->picked) ids << user.id;
  onSave(listValue(ids));
}

}  // namespace

// ---- Inline text and number

InlineFieldEditor::InlineFieldEditor(QString shown, bool numeric, FieldSaveAction onSave, QWidget* parent)
    : QWidget(parent), shown_(std::move(shown)), onSave_(std::move(onSave)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  modes_ = new QStackedWidget(this);
  column->addWidget(modes_);
  label_ = fieldValueLabel(shown_.isEmpty() ? noValueLabel() : shown_, shown_.isEmpty(), this);
  // Added first, so it becomes page 0; the edit form follows as page 1. showMode picks the pages
  // by these indexes.
  modes_->addWidget(new TapTarget(label_, [this](QWidget*) { startEditing(); }, modes_));
  auto* edit = new QWidget(modes_);
  auto* editColumn = new QVBoxLayout(edit);
  editColumn->setContentsMargins(0, 0, 0, 0);
  editColumn->setSpacing(4);
  input_ = new QLineEdit(edit);
  input_->setObjectName(QStringLiteral("custom_field_input"));
  if (numeric) restrictToNumberCharacters(input_);
  input_->setText(shown_);
  editColumn->addWidget(input_);
  const CancelSave actions = cancelSaveRow(edit, QStringLiteral("custom_field_cancel"), QStringLiteral("custom_field_save"));
  actions.cancel->setFixedHeight(28);
  actions.save->setFixedHeight(28);
  editColumn->addLayout(actions.row);
  modes_->addWidget(edit);
  connect(input_, &QLineEdit::returnPressed, this, &InlineFieldEditor::save);
  connect(actions.save, &QPushButton::clicked, this, &InlineFieldEditor::save);
  connect(actions.cancel, &QPushButton::clicked, this, &InlineFieldEditor::cancel);
  showMode();
}

void InlineFieldEditor::startEditing() {
  editing_ = true;
  showMode();
  input_->setFocus();
}

void InlineFieldEditor::save() {
  // The outer optional says whether the input is usable, the inner one whether there is a value.
  // In the number editor an empty input gives an empty inner optional and clears the field, while
  // a text that parseDecimal rejects gives an empty outer one, so the method returns with the
  // input still open.
  const std::optional<std::optional<Json>> answer = valueFor(input_->text().trimmed());
  if (!answer) return;
  editing_ = false;
  showMode();
  // Runs last, after the mode is back to reading, so no member is used once the callback has
  // returned. shown_ keeps the old text.
  onSave_(*answer);
}

void InlineFieldEditor::cancel() {
  input_->setText(shown_);
  editing_ = false;
  showMode();
}

void InlineFieldEditor::showMode() {
  modes_->setCurrentIndex(editing_ ? 1 : 0);
  // A stacked widget sizes itself for its largest page, so without a fixed height the label would
  // take up the room of the input and its buttons.
  modes_->setFixedHeight(modes_->currentWidget()->sizeHint().height());
}

CustomFieldTextEditor::CustomFieldTextEditor(std::optional<QString> value, FieldSaveAction onSave, QWidget* parent)
    : InlineFieldEditor(value.value_or(QString()), false, std::move(onSave), parent) {
  setObjectName(QStringLiteral("custom_field_text_editor"));
}

std::optional<std::optional<Json>> CustomFieldTextEditor::valueFor(const QString& text) const {
  return trimmedTextValue(text);
}

CustomFieldNumberEditor::CustomFieldNumberEditor(std::optional<Json> value, FieldSaveAction onSave, QWidget* parent)
    : InlineFieldEditor(numberValueText(value), true, std::move(onSave), parent) {
  setObjectName(QStringLiteral("custom_field_number_editor"));
}

std::optional<std::optional<Json>> CustomFieldNumberEditor::valueFor(const QString& text) const {
  // The explicit inner optional matters: returning std::nullopt here would empty the outer one and
  // be taken as unusable input instead of a cleared field.
  if (text.isEmpty()) return std::optional<Json>();
  const std::optional<double> number = parseDecimal(text);
  if (!number) return std::nullopt;
  return std::optional<Json>(Json(*number));
}

// ---- Date

CustomFieldDateEditor::CustomFieldDateEditor(std::optional<Json> value, FieldSaveAction onSave, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("custom_field_date_editor"));
  const std::optional<brenk::DateTime> date = dateValueOf(value);
  QHBoxLayout* row = bareRow(this);
  label_ = fieldValueLabel(date ? formatFieldDate(*date) : noValueLabel(), !date, this);
  label_->setWordWrap(false);
  QPointer<QWidget> self(this);
  // The closure keeps its own copies of date and onSave but only a QPointer to the editor, which
  // turns null if the editor is destroyed.
  row->addWidget(new TapTarget(label_, [self, date, onSave](QWidget*) { brenk::spawn(pickFieldDate(self, date, onSave)); }, this));
  // Clearing needs no popover: the button saves an empty value directly and is left out when there
  // is no date to clear.
  if (date) {
    const QColor dim = withAlpha255(brenk::themeFor(parent).colorScheme.onSurface, 130);
    auto* clear = taskIconButton(glyphs::close, dim, 14, QStringLiteral("Clear"), QStringLiteral("custom_field_date_clear"), this);
    connect(clear, &QToolButton::clicked, this, [onSave] { onSave(std::nullopt); });
    row->addWidget(clear);
  }
  row->addStretch(1);
}

// ---- Select

CustomFieldSelectEditor::CustomFieldSelectEditor(std::shared_ptr<brenk::CustomFieldDefinition> definition, bool multiple,
                                                 std::optional<Json> value, FieldSaveAction onSave, QWidget* parent)
    : QWidget(parent), definition_(std::move(definition)), multiple_(multiple), value_(std::move(value)) {
  setObjectName(QStringLiteral("custom_field_select_editor"));
  const bool has = multiple_ ? !selectedIdsOf(value_).isEmpty() : singleSelectIdOf(value_).has_value();
  QHBoxLayout* row = bareRow(this);
  label_ = fieldValueLabel(displayLabel(), !has, this);
  // A definition without options has nothing to pick, so the label is added without a tap target
  // and opens no popover.
  if (definition_->optionsList().isEmpty()) {
    row->addWidget(label_, 1);
    return;
  }
  QPointer<QWidget> self(this);
  auto* tap = new TapTarget(label_, [self, definition = definition_, multiple, value = value_, onSave](QWidget*) {
    brenk::spawn(pickFieldOptions(self, definition, multiple, value, onSave));
  }, this);
  tap->setCursor(Qt::PointingHandCursor);
  row->addWidget(tap, 1);
}

// A multiple value is read as a list of ids and a single one as one id, so each goes through its
// own helper before the definition's options supply the label.
QString CustomFieldSelectEditor::displayLabel() const {
  if (multiple_) {
    const QStringList ids = selectedIdsOf(value_);
    return ids.isEmpty() ? noValueLabel() : multiSelectLabel(definition_->optionsList(), ids);
  }
  const std::optional<QString> id = singleSelectIdOf(value_);
  return id ? singleSelectLabel(definition_->optionsList(), *id) : noValueLabel();
}

// ---- People

CustomFieldPeopleEditor::CustomFieldPeopleEditor(brenk::ProviderContainer& container, QString projectId,
                                                 std::optional<Json> value, FieldSaveAction onSave, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("custom_field_people_editor"));
  // Members are read once here and copied into the tap handler, so the picker offers the list as
  // it was when the editor was built. The container is captured as a pointer and has to outlive
  // the editor.
  const QList<brenk::User> members = projectMembers(container, projectId);
  const QStringList ids = selectedIdsOf(value);
  const QList<brenk::User> chosen = selectedUsers(members, ids);
  const QString names = peopleNames(chosen);
  QHBoxLayout* row = bareRow(this);
  label_ = fieldValueLabel(names.isEmpty() ? noValueLabel() : names, chosen.isEmpty(), this);
  QPointer<QWidget> self(this);
  brenk::ProviderContainer* holders = &container;
  auto* tap = new TapTarget(label_, [self, holders, members, ids, onSave](QWidget*) {
    brenk::spawn(pickFieldPeople(self, holders, members, ids, onSave));
  }, this);
  tap->setCursor(Qt::PointingHandCursor);
  row->addWidget(tap, 1);
}

}  // namespace vorta
