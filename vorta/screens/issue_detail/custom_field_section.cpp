/*
 * Shows a project's custom fields for one issue as rows and sends edits back through the provider
 * container. A listener on the field definitions compares a list of ids and names with the one
 * last shown and calls the rebuild only on a difference; a new issue rebuilds without that test.
 * The rebuild makes a row per definition, choosing the editor by field type and giving it a save
 * action bound to the issue and field ids. The row menu starts coroutines that first wait for a
 * dialog's answer and then call the definitions' notifier, so a rename or deletion comes back to
 * the rows through the listener.
 */
#include "vorta/screens/issue_detail/custom_field_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/custom_field_providers.h"
#include "vorta/providers/custom_field_value_writes.h"
#include "vorta/screens/issue_detail/add_custom_field_flow.h"
#include "vorta/screens/issue_detail/custom_field_editors.h"
#include "vorta/screens/issue_detail/issue_detail_parts.h"
#include "vorta/utils/custom_field_values.h"
#include "vorta/widgets/custom_field_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

using brenk::CustomFieldType;
using brenk::Json;

namespace vorta {

namespace {

// A small modal card: title, body, "Cancel" and one action.
brenk::AppCard* fieldDialogCard(const QString& title, QWidget* parent) {
  // The caller adds its body to the content layout next and the action row last, because the
  // layout stacks its parts in the order they are added.
  auto* card = new brenk::AppCard(parent);
  card->setElevated(true);
  card->setPadding(QMargins(24, 20, 24, 12));
  card->setFixedWidth(360);
  card->contentLayout()->setSpacing(16);
  auto* heading = new QLabel(title, card);
  heading->setFont(brenk::themeFor(parent).textTheme.titleLarge.toFont(heading->font()));
  card->contentLayout()->addWidget(heading);
  return card;
}

// The card owns both buttons; the caller only connects them to the dialog's answer.
struct FieldDialogActions {
  QPushButton* cancel;
  QPushButton* confirm;
};

// The key prefixes the object names: "rename_field" gives "rename_field_cancel" and
// "rename_field_confirm". Nothing is connected here, so a button does nothing until the caller
// wires it.
FieldDialogActions fieldDialogActions(brenk::AppCard* card, const QString& confirmText, const QString& key) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), card);
  cancel->setObjectName(key + QStringLiteral("_cancel"));
  brenk::setButtonKind(cancel, brenk::ButtonKind::text);
  auto* confirm = new QPushButton(confirmText, card);
  confirm->setObjectName(key + QStringLiteral("_confirm"));
  brenk::setButtonKind(confirm, brenk::ButtonKind::text);
  row->addWidget(cancel);
  row->addWidget(confirm);
  card->contentLayout()->addLayout(row);
  return {cancel, confirm};
}

}  // namespace

// The builder keeps its own copy of the current name and makes the card once it is given a host.
// The coroutine then waits until one of the connected signals passes a result to complete, or the
// dialog ends without one.
QCoro::Task<std::optional<QString>> askFieldName(QWidget* context, QString current) {
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<QString>)> builder =
      [current](QWidget* host, brenk::OverlayComplete<QString> complete) -> QWidget* {
    brenk::AppCard* card = fieldDialogCard(QStringLiteral("Rename field"), host);
    card->setObjectName(QStringLiteral("rename_field_dialog"));
    const brenk::ThemeData& theme = brenk::themeFor(host);
    card->contentLayout()->addWidget(styledLabel(QStringLiteral("Field name"), theme.textTheme.labelMedium.toFont(card->font()),
                                                 withAlpha255(theme.colorScheme.onSurface, 170), card));
    auto* input = new QLineEdit(current, card);
    input->setObjectName(QStringLiteral("rename_field_input"));
    card->contentLayout()->addWidget(input);
    const FieldDialogActions actions = fieldDialogActions(card, QStringLiteral("Rename"), QStringLiteral("rename_field"));
    QObject::connect(actions.cancel, &QPushButton::clicked, card, [complete] { complete(std::nullopt); });
    // The button and Enter share this answer. "  Cost " comes back as "Cost", while a blank input
    // comes back as an empty string and not as none, so callers must test for both.
    auto answer = [complete, input] { complete(input->text().trimmed()); };
    QObject::connect(actions.confirm, &QPushButton::clicked, card, answer);
    QObject::connect(input, &QLineEdit::returnPressed, card, answer);
    // The zero timer puts focus off until control is back in the event loop, after the card has
    // been returned to its host. With the input as context, the call is dropped if the input is
    // destroyed first. Selecting the text lets typing replace the old name.
    QTimer::singleShot(0, input, [input] {
      input->setFocus();
      input->selectAll();
    });
    return card;
  };
  auto showing = brenk::showOverlayDialog<QString>(context, std::move(builder));
  auto answer = co_await std::move(showing);
  co_return answer;
}

// Works like the rename dialog, but each button completes with a fixed bool, so no input has to be
// read.
QCoro::Task<bool> confirmFieldDelete(QWidget* context, QString name) {
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<bool>)> builder =
      [name](QWidget* host, brenk::OverlayComplete<bool> complete) -> QWidget* {
    brenk::AppCard* card = fieldDialogCard(QStringLiteral("Delete field"), host);
    card->setObjectName(QStringLiteral("delete_field_dialog"));
    const brenk::ThemeData& theme = brenk::themeFor(host);
    QLabel* text = styledLabel(QStringLiteral("Delete \"") + name + QStringLiteral("\"? Values on existing tasks will be orphaned."),
                               theme.textTheme.bodyMedium.toFont(card->font()), theme.colorScheme.onSurface, card);
    // A label guesses its text format by default. Plain text makes a field named "<b>Cost</b>"
    // appear exactly as typed instead of in bold.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    card->contentLayout()->addWidget(text);
    const FieldDialogActions actions = fieldDialogActions(card, QStringLiteral("Delete"), QStringLiteral("delete_field"));
    QObject::connect(actions.cancel, &QPushButton::clicked, card, [complete] { complete(false); });
    QObject::connect(actions.confirm, &QPushButton::clicked, card, [complete] { complete(true); });
    return card;
  };
  auto showing = brenk::showOverlayDialog<bool>(context, std::move(builder));
  const std::optional<bool> answer = co_await std::move(showing);
  // A dialog that ends without an answer counts as a refusal, so nothing is deleted unless the
  // confirm button was pressed.
  co_return answer.value_or(false);
}

// No rows are built directly here: they come from the listener's callback or from a later
// setIssue. The column must exist before the listener is registered, since the callback may
// rebuild into it.
CustomFieldSection::CustomFieldSection(brenk::ProviderContainer& container, QString projectId,
                                       std::shared_ptr<brenk::LineItem> issue, QWidget* parent)
    : QWidget(parent), container_(container), projectId_(std::move(projectId)), issue_(std::move(issue)) {
  setObjectName(QStringLiteral("custom_field_section"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 8, 0, 8);
  column_->setSpacing(0);
  definitions_ = container_.listen(customFieldsProvider(projectId_), this, [this](const auto&) {
    // Built again only when the fields or their names changed, so an open editor keeps its text.
    const auto state = container_.read(customFieldsProvider(projectId_));
    // An error takes precedence over any value the state may still hold, here and in rebuild, so
    // both agree on when the section is hidden.
    const CustomFieldList* definitions = state.hasError() ? nullptr : state.valueOrNull();
    QStringList shape;
    if (definitions) {
      // A field with id "f1" and name "Cost" adds "f1", a line break and "Cost". Order counts too,
      // so moved fields also cause a rebuild. A null entry adds an empty string.
      for (const auto& d : *definitions) shape << (d ? d->id + QLatin1Char('\n') + d->name : QString());
    } else {
      // This marker keeps "no definitions" apart from a project without fields, whose shape is an
      // empty list. Going from loading to an empty project therefore still rebuilds and brings up
      // the header with its add button. The member's initial value differs from both, so the first
      // callback gets past the comparison.
      shape << QStringLiteral("\n-");
    }
    if (shape == shownShape_) return;
    shownShape_ = shape;
    rebuild();
  }, true);
}

// The shape is not consulted, because the values can differ while the fields stay the same. Each
// editor is made anew, so text being typed is not carried over. The issue must not be null once
// there are fields, as buildEditor reads it.
void CustomFieldSection::setIssue(std::shared_ptr<brenk::LineItem> issue) {
  issue_ = std::move(issue);
  rebuild();
}

// Gives null for an unknown id, and also when the widget has been destroyed, since the map holds
// guarded pointers.
QWidget* CustomFieldSection::editorOf(const QString& fieldId) const { return editors_.value(fieldId); }

QToolButton* CustomFieldSection::menuButtonOf(const QString& fieldId) const { return menus_.value(fieldId); }

// The lookups and the add button are reset before the early return, so a hidden section does not
// hand out widgets of the previous rows.
void CustomFieldSection::rebuild() {
  clearLayout(column_);
  editors_.clear();
  menus_.clear();
  add_ = nullptr;
  const auto state = container_.read(customFieldsProvider(projectId_));
  const CustomFieldList* definitions = state.hasError() ? nullptr : state.valueOrNull();
  if (!definitions) {
    hide();
    return;
  }
  show();
  const brenk::ThemeData& theme = brenk::themeFor(this);
  auto* header = new QWidget(this);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 4);
  headerRow->addWidget(sidebarSectionTitle(QStringLiteral("Fields"), header));
  headerRow->addStretch(1);
  add_ = taskIconButton(fieldglyphs::add, withAlpha255(theme.colorScheme.onSurface, 160), 16, QStringLiteral("Add field"),
                        QStringLiteral("custom_field_add"), header);
  // The handler works on copies and a guarded button pointer, so it reads no member of the
  // section.
  QPointer<QToolButton> anchor(add_);
  brenk::ProviderContainer* holders = &container_;
  const QString projectId = projectId_;
  connect(add_, &QToolButton::clicked, this, [anchor, holders, projectId] {
    if (anchor) brenk::spawn(showAddCustomFieldFlow(anchor, *holders, projectId));
  });
  headerRow->addWidget(add_);
  column_->addWidget(header);
  for (const auto& definition : *definitions) {
    // Null definitions get no row, although they do take a place in the shape.
    if (definition) column_->addWidget(buildRow(definition, this));
  }
}

// Names get a fixed 80 pixels so that the editors line up across rows; a longer name is elided.
// The editor takes the remaining width. Editor and menu are entered under the field id, and if an
// id occurred twice the later row would be the one found.
QWidget* CustomFieldSection::buildRow(const std::shared_ptr<brenk::CustomFieldDefinition>& definition, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(this);
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("custom_field_row_") + definition->id);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 6, 0, 6);
  line->setSpacing(8);
  auto* name = new brenk::ElidedLabel(row);
  name->setText(definition->name);
  name->setFixedWidth(80);
  name->setFont(theme.textTheme.bodySmall.toFont(font()));
  QPalette palette = name->palette();
  palette.setColor(QPalette::WindowText, withAlpha255(theme.colorScheme.onSurface, 140));
  name->setPalette(palette);
  line->addWidget(name, 0, Qt::AlignVCenter);
  QWidget* editor = buildEditor(definition, row);
  editors_.insert(definition->id, editor);
  line->addWidget(editor, 1);
  QToolButton* menu = taskIconButton(fieldglyphs::moreHorizontal, withAlpha255(theme.colorScheme.onSurface, 140), 16,
                                     QStringLiteral("Field actions"), QStringLiteral("custom_field_menu_") + definition->id, row);
  menus_.insert(definition->id, menu);
  connect(menu, &QToolButton::clicked, this, [this, definition, menu] { showMenu(definition, menu); });
  line->addWidget(menu, 0, Qt::AlignVCenter);
  return row;
}

// Looks up the issue's value by field id. The map is kept in a local because the iterator points
// into it. An absent key becomes none, whereas a stored JSON null is passed on as a value.
QWidget* CustomFieldSection::buildEditor(const std::shared_ptr<brenk::CustomFieldDefinition>& definition, QWidget* parent) {
  const Json fields = issue_->customFieldValuesMap();
  const auto found = fields.find(definition->id.toStdString());
  const std::optional<Json> value = found == fields.end() ? std::nullopt : std::optional<Json>(*found);
  brenk::ProviderContainer* holders = &container_;
  const QString issueId = issue_->id;
  const QString fieldId = definition->id;
  // The action captures the container's address and two ids, but neither the section nor the
  // editor, so it does not depend on the row that started it. The container has to outlive it.
  FieldSaveAction save = [holders, issueId, fieldId](std::optional<Json> next) {
    brenk::spawn(saveIssueDetailFieldValue(*holders, issueId, fieldId, std::move(next)));
  };
  switch (definition->fieldType) {
    // Text is the one type converted before it reaches its editor; the others receive the raw
    // JSON. Both select types share a class and differ in the flag, and people also need the
    // container and project to find the members.
    case CustomFieldType::TEXT: return new CustomFieldTextEditor(textValueOf(value), save, parent);
    case CustomFieldType::NUMBER: return new CustomFieldNumberEditor(value, save, parent);
    case CustomFieldType::DATE: return new CustomFieldDateEditor(value, save, parent);
    case CustomFieldType::SINGLE_SELECT: return new CustomFieldSelectEditor(definition, false, value, save, parent);
    case CustomFieldType::MULTI_SELECT: return new CustomFieldSelectEditor(definition, true, value, save, parent);
    case CustomFieldType::PEOPLE: return new CustomFieldPeopleEditor(container_, projectId_, value, save, parent);
  }
  // Reached only for a type value outside the cases above; the empty widget keeps the row's layout
  // and the lookup entry valid.
  return new QWidget(parent);
}

// The menu deletes itself on closing, so repeated clicks do not pile up menus under the button. It
// is opened with popup, which returns at once, so the choice arrives later through the connected
// actions.
void CustomFieldSection::showMenu(const std::shared_ptr<brenk::CustomFieldDefinition>& definition, QToolButton* button) {
  auto* menu = new QMenu(button);
  menu->setObjectName(QStringLiteral("custom_field_actions"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* rename = menu->addAction(QStringLiteral("Rename"));
  QAction* remove = menu->addAction(QStringLiteral("Delete"));
  QPointer<CustomFieldSection> self(this);
  connect(rename, &QAction::triggered, this, [self, definition] {
    if (self) brenk::spawn(self->renameField(definition));
  });
  connect(remove, &QAction::triggered, this, [self, definition] {
    if (self) brenk::spawn(self->deleteField(definition));
  });
  // The offset is the button's height: for a button 24 pixels high the menu's top left corner is
  // placed at (0, 24), directly under it.
  menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Container and project id are copied to locals before the wait, because the section may be gone
// when the dialog is answered. After that point no member is used, and the shared pointer
// parameter keeps the definition alive in the coroutine.
QCoro::Task<> CustomFieldSection::renameField(std::shared_ptr<brenk::CustomFieldDefinition> definition) {
  brenk::ProviderContainer* holders = &container_;
  const QString projectId = projectId_;
  auto asking = askFieldName(this, definition->name);
  const std::optional<QString> name = co_await std::move(asking);
  // Cancelling and a blank name both end here without a write.
  if (!name || name->isEmpty()) co_return;
  auto renaming = holders->notifier(customFieldsProvider(projectId)).renameField(definition, *name);
  co_await std::move(renaming);
}

// Follows the same rule as renameField: whatever is needed after the dialog is copied before the
// wait.
QCoro::Task<> CustomFieldSection::deleteField(std::shared_ptr<brenk::CustomFieldDefinition> definition) {
  brenk::ProviderContainer* holders = &container_;
  const QString projectId = projectId_;
  auto asking = confirmFieldDelete(this, definition->name);
  const bool confirmed = co_await std::move(asking);
  if (!confirmed) co_return;
  auto deleting = holders->notifier(customFieldsProvider(projectId)).deleteField(definition);
  co_await std::move(deleting);
}

}  // namespace vorta
