/*
 * Asks for a field type, then for a name and options, and hands the awaiting caller the definition
 * that the project's custom field notifier creates. Both steps run in overlays whose content
 * reports back through one completion callback, where an empty optional means the user backed out.
 * The dialog keeps the entered options in a list and redraws its rows from that list after each
 * change. A submitting flag guards the request: it is set before the request starts and cleared
 * only on failure, since success ends the dialog.
 */
#include "vorta/screens/issue_detail/add_custom_field_flow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/custom_field_providers.h"
#include "vorta/screens/issue_detail/issue_detail_parts.h"
#include "vorta/utils/custom_field_values.h"
#include "vorta/widgets/app_shell.h"
#include "vorta/widgets/bottom_sheet.h"
#include "vorta/widgets/custom_field_glyphs.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/popover.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

using brenk::CustomFieldType;

namespace vorta {

// ---- Type picker

FieldTypePickerContent::FieldTypePickerContent(bool inSheet, std::function<void(std::optional<CustomFieldType>)> done,
                                               QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("field_type_picker"));
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const QColor onSurface = theme.colorScheme.onSurface;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, inSheet ? 8 : 0, 0, inSheet ? 12 : 4);
  column->setSpacing(0);
  QFont titleFont = inSheet ? theme.textTheme.titleMedium.toFont(font()) : theme.textTheme.labelSmall.toFont(font());
  titleFont.setWeight(QFont::Bold);
  QLabel* title = styledLabel(QStringLiteral("Field type"), titleFont, inSheet ? onSurface : withAlpha255(onSurface, 150), this);
  title->setContentsMargins(inSheet ? 20 : 12, 6, 12, 6);
  column->addWidget(title);
  auto* divider = new QFrame(this);
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.dividerColor.name(QColor::HexArgb)));
  column->addWidget(divider);
  for (const CustomFieldType type : allCustomFieldTypes()) {
    const char16_t glyph = fieldglyphs::forType(type);
    const QColor iconColor = withAlpha255(onSurface, 170);
    // The lambda paints after this loop has ended, so it holds its own glyph and colour. It
    // centres a 20 by 20 icon in the given box: a 40 by 40 box at the origin has its integer
    // centre at 19, so the icon covers 9 to 28.
    auto* row = new PickerRow(customFieldTypeLabel(type), [glyph, iconColor](QPainter& p, const QRect& box) {
      brenk::iconFontIcon(glyph, iconColor, 20).paint(&p, QRect(box.center().x() - 10, box.center().y() - 10, 20, 20));
    }, this);
    row->setObjectName(QStringLiteral("field_type_") + brenk::toWire(type));
    connect(row, &PickerRow::clicked, this, [done, type] { done(type); });
    column->addWidget(row);
  }
  if (inSheet) {
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("field_type_cancel"));
    brenk::setButtonKind(cancel, brenk::ButtonKind::text);
    // An empty optional makes showAddCustomFieldFlow() return null without opening the create
    // dialog.
    connect(cancel, &QPushButton::clicked, this, [done] { done(std::nullopt); });
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 8, 12, 0);
    row->addWidget(cancel, 1);
    column->addLayout(row);
  }
}

// Both hosts pass their completion callback straight to the content widget, so a clicked row
// finishes the awaited overlay with its type. The window is measured once, before the overlay
// opens; a later resize does not switch between sheet and popover.
QCoro::Task<std::optional<CustomFieldType>> pickFieldType(QWidget* anchor) {
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<CustomFieldType>)> sheet =
      [](QWidget* host, brenk::OverlayComplete<CustomFieldType> complete) -> QWidget* {
    return new FieldTypePickerContent(true, complete, host);
  };
  if (AppShell::isNarrow(anchor)) {
    auto showing = showBottomSheet<CustomFieldType>(anchor, std::move(sheet));
    auto picked = co_await std::move(showing);
    co_return picked;
  }
  auto showing = showPopover<CustomFieldType>(
      anchor,
      [](QWidget* host, brenk::OverlayComplete<CustomFieldType> complete) -> QWidget* {
        return new FieldTypePickerContent(false, complete, host);
      },
      240, 380);
  auto picked = co_await std::move(showing);
  co_return picked;
}

// ---- Create dialog

CreateFieldDialog::CreateFieldDialog(brenk::ProviderContainer& container, QString projectId, CustomFieldType type,
                                     std::function<void(std::optional<std::shared_ptr<brenk::CustomFieldDefinition>>)> done,
                                     QWidget* parent)
    : brenk::AppCard(parent), container_(container), projectId_(std::move(projectId)), type_(type), done_(std::move(done)) {
  setObjectName(QStringLiteral("create_field_dialog"));
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  setElevated(true);
  setPadding(QMargins(24, 20, 24, 12));
  QVBoxLayout* column = contentLayout();
  column->setSpacing(0);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  titleRow->addWidget(taskGlyphLabel(fieldglyphs::forType(type_), theme.colorScheme.onSurface, 20, this));
  auto* title = new QLabel(QStringLiteral("New ") + customFieldTypeLabel(type_) + QStringLiteral(" field"), this);
  title->setObjectName(QStringLiteral("create_field_title"));
  title->setFont(theme.textTheme.titleLarge.toFont(title->font()));
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  column->addSpacing(16);

  auto* content = new QWidget(this);
  content->setFixedWidth(360);
  auto* body = new QVBoxLayout(content);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(styledLabel(QStringLiteral("Field name"), theme.textTheme.labelMedium.toFont(font()),
                              withAlpha255(theme.colorScheme.onSurface, 170), content));
  body->addSpacing(4);
  name_ = new QLineEdit(content);
  name_->setObjectName(QStringLiteral("create_field_name"));
  name_->setPlaceholderText(QStringLiteral("e.g. Priority"));
  body->addWidget(name_);
  // For types without options, option_ and optionRows_ stay null. addOption() reads option_
  // unchecked, so it may be called only for a type with options.
  if (customFieldTypeHasOptions(type_)) {
    body->addSpacing(12);
    QFont heading = theme.textTheme.labelMedium.toFont(font());
    heading.setWeight(QFont::DemiBold);
    body->addWidget(styledLabel(QStringLiteral("Options"), heading, theme.colorScheme.onSurface, content));
    body->addSpacing(8);
    auto* optionBox = new QWidget(content);
    optionRows_ = new QVBoxLayout(optionBox);
    optionRows_->setContentsMargins(0, 0, 0, 0);
    optionRows_->setSpacing(4);
    body->addWidget(optionBox);
    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    option_ = new QLineEdit(content);
    option_->setObjectName(QStringLiteral("create_field_option"));
    option_->setPlaceholderText(QStringLiteral("Add option\u2026"));
    addRow->addWidget(option_, 1);
    auto* add = new QPushButton(QStringLiteral("Add"), content);
    add->setObjectName(QStringLiteral("create_field_add_option"));
    brenk::setButtonKind(add, brenk::ButtonKind::text);
    addRow->addWidget(add);
    body->addSpacing(4);
    body->addLayout(addRow);
    // With options, Enter here adds one, and Enter in the name field is not connected to submit(),
    // so it cannot send a half-filled option list.
    connect(option_, &QLineEdit::returnPressed, this, &CreateFieldDialog::addOption);
    connect(add, &QPushButton::clicked, this, &CreateFieldDialog::addOption);
  } else {
    connect(name_, &QLineEdit::returnPressed, this, &CreateFieldDialog::submit);
  }
  column->addWidget(content);
  column->addSpacing(16);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("create_field_cancel"));
  brenk::setButtonKind(cancel_, brenk::ButtonKind::text);
  actions->addWidget(cancel_);
  create_ = new QPushButton(QStringLiteral("Create"), this);
  create_->setObjectName(QStringLiteral("create_field_create"));
  brenk::setButtonKind(create_, brenk::ButtonKind::filled);
  create_->setMinimumWidth(84);
  // The ring is a child of the button but belongs to no layout, so setSubmitting() has to place it
  // by hand.
  auto* ring = new brenk::ProgressRing(16, 2, theme.colorScheme.onPrimary, create_);
  ring->hide();
  spinner_ = ring;
  actions->addWidget(create_);
  column->addLayout(actions);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // Ignored while a request runs; otherwise done_ could be called here and again when the
    // request succeeds.
    if (!submitting_) done_(std::nullopt);
  });
  connect(create_, &QPushButton::clicked, this, &CreateFieldDialog::submit);
  // The overlay focuses its content once shown: the name takes the focus after that.
  QTimer::singleShot(0, name_, [input = name_] { input->setFocus(); });
}

// The label is trimmed, so " High " is stored as "High", and blank text adds nothing. Equal labels
// are accepted, as each option gets its own random id.
void CreateFieldDialog::addOption() {
  const QString label = option_->text().trimmed();
  if (label.isEmpty()) return;
  options_.append(brenk::CustomFieldOption{QUuid::createUuid().toString(QUuid::WithoutBraces), label, std::nullopt});
  option_->clear();
  showOptions();
}

// An index out of range is ignored. Removing index 1 of A, B, C moves C from 2 to 1, so the rows
// are rebuilt to give its button the new index.
void CreateFieldDialog::removeOption(int index) {
  if (index < 0 || index >= options_.size()) return;
  options_.removeAt(index);
  showOptions();
}

// Has to run after each change to options_, which is the record that submit() sends; the rows only
// mirror it. Does nothing for types without an option list.
void CreateFieldDialog::showOptions() {
  if (!optionRows_) return;
  clearLayout(optionRows_);
  QWidget* host = optionRows_->parentWidget();
  const brenk::ThemeData& theme = brenk::themeFor(this);
  for (int i = 0; i < options_.size(); ++i) {
    auto* row = new QWidget(host);
    row->setObjectName(QStringLiteral("create_field_option_row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel* label = styledLabel(options_[i].label, theme.textTheme.bodySmall.toFont(font()), theme.colorScheme.onSurface, row);
    // QLabel detects rich text by default; as plain text, HTML typed into a label is shown
    // literally.
    label->setTextFormat(Qt::PlainText);
    line->addWidget(label, 1);
    QToolButton* remove = taskIconButton(fieldglyphs::close, withAlpha255(theme.colorScheme.onSurface, 130), 16,
                                         QStringLiteral("Remove"), QStringLiteral("create_field_remove_option"), row);
    remove->setFixedSize(22, 22);
    // The index is captured by value. It stays right because adding and removing both end in
    // showOptions(), which replaces these buttons.
    connect(remove, &QToolButton::clicked, this, [this, i] { removeOption(i); });
    line->addWidget(remove);
    optionRows_->addWidget(row);
  }
  adjustSize();
}

// Locks both buttons but leaves the text inputs editable, so submit() has to check submitting_
// itself.
void CreateFieldDialog::setSubmitting(bool submitting) {
  submitting_ = submitting;
  cancel_->setEnabled(!submitting);
  create_->setEnabled(!submitting);
  create_->setText(submitting ? QString() : QStringLiteral("Create"));
  // Computed on each call from the button's current size: at a width of 84, the 16 wide ring
  // starts at (84 - 16) / 2 = 34.
  spinner_->move((create_->width() - 16) / 2, (create_->height() - 16) / 2);
  spinner_->setVisible(submitting);
}

// Runs from "Create" and, for types without options, from Enter in the name field. Enter still
// works while the button is disabled, so the flag is what stops a second request. A blank name is
// ignored without a message, and a type with options may be created with none.
void CreateFieldDialog::submit() {
  const QString name = name_->text().trimmed();
  if (name.isEmpty() || submitting_) return;
  setSubmitting(true);
  const QList<brenk::CustomFieldOption> options = customFieldTypeHasOptions(type_) ? options_ : QList<brenk::CustomFieldOption>();
  // On success the flag stays set, so both buttons remain locked while done_ ends the dialog. Only
  // a failure unlocks them for another try.
  brenk::spawnFor(
      this, container_.notifier(customFieldsProvider(projectId_)).createField(type_, name, options),
      [this](std::shared_ptr<brenk::CustomFieldDefinition> created) { done_(created); },
      [this](std::exception_ptr error) {
        brenk::logError(QStringLiteral("Failed to create custom field: ") + brenk::errorText(error));
        setSubmitting(false);
      });
}

// ---- Flow

QCoro::Task<std::shared_ptr<brenk::CustomFieldDefinition>> showAddCustomFieldFlow(QWidget* anchor,
                                                                                  brenk::ProviderContainer& container,
                                                                                  QString projectId) {
  // The anchor may be destroyed while the picker is open, so it is tracked here and checked after
  // the wait; without it no dialog opens.
  QPointer<QWidget> opener(anchor);
  auto picking = pickFieldType(anchor);
  const std::optional<CustomFieldType> type = co_await std::move(picking);
  if (!type || !opener) co_return std::shared_ptr<brenk::CustomFieldDefinition>();
  // The builder keeps this pointer and the dialog a reference, so the container must outlive the
  // whole flow.
  brenk::ProviderContainer* holders = &container;
  const CustomFieldType picked = *type;
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<std::shared_ptr<brenk::CustomFieldDefinition>>)> builder =
      [holders, projectId, picked](QWidget* host,
                                   brenk::OverlayComplete<std::shared_ptr<brenk::CustomFieldDefinition>> complete) -> QWidget* {
    return new CreateFieldDialog(*holders, projectId, picked, complete, host);
  };
  auto showing = brenk::showOverlayDialog<std::shared_ptr<brenk::CustomFieldDefinition>>(opener, std::move(builder));
  const auto created = co_await std::move(showing);
  // An empty optional becomes a null pointer, so the caller gets null alike for a cancelled
  // picker, a vanished anchor and a cancelled dialog.
  co_return created ? *created : std::shared_ptr<brenk::CustomFieldDefinition>();
}

}  // namespace vorta
