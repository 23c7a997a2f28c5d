/*
 * Shows an issue's custom field values as a wrapping row of pill-shaped buttons and lets each be
 * edited in place. The row listens to the project's field definitions and keeps one chip per
 * definition, updating chips where it can and recreating them where it must. Clicking a chip opens
 * the editor for its field type, writes the answer through save(), and reports it through saved,
 * which the row passes on as valueSaved. Chips read their value from the shared issue object
 * whenever they measure or paint, so none is cached. Chip widths come from one static function,
 * which lets heightFor() measure a row without creating widgets.
 */
#include "vorta/widgets/custom_field_chips.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QLayoutItem>
#include <algorithm>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "vorta/providers/custom_field_providers.h"
#include "vorta/providers/custom_field_value_writes.h"
#include "vorta/providers/project_providers.h"
#include "vorta/utils/custom_field_values.h"
#include "vorta/widgets/custom_field_glyphs.h"
#include "vorta/widgets/custom_field_popovers.h"
#include "vorta/widgets/date_range_editor.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

using brenk::CustomFieldType;
using brenk::Json;

namespace vorta {

namespace {

constexpr int kChipGlyph = 12;
constexpr int kChipPadding = 8;
constexpr int kChipGap = 4;

// A chip's place in a measuring pass: its size, shrinking to any width as the chip does.
class ChipPlaceholder : public QLayoutItem {
 public:
  explicit ChipPlaceholder(QSize size) : size_(size) {}
  QSize sizeHint() const override { return size_; }
  QSize minimumSize() const override { return QSize(0, size_.height()); }
  QSize maximumSize() const override { return size_; }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool isEmpty() const override { return false; }
  void setGeometry(const QRect& rect) override { geometry_ = rect; }
  QRect geometry() const override { return geometry_; }

 private:
  QSize size_;
  QRect geometry_;
};

}  // namespace

bool projectHasCustomFields(brenk::ProviderContainer& container, const QString& projectId) {
  // With no project there is nothing to look up. Definitions that are still loading or failed to
  // load also count as none.
  if (projectId.isEmpty()) return false;
  const auto state = container.read(customFieldsProvider(projectId));
  return !state.hasError() && state.hasValue() && !state.valueOrNull()->isEmpty();
}

QList<brenk::User> projectMembers(brenk::ProviderContainer& container, const QString& projectId) {
  const auto state = container.read(projectProvider);
  const auto* projects = state.valueOrNull();
  // Until the projects have loaded, or when the id is not among them, the list is empty, so
  // callers must cope with having no members.
  if (!projects) return {};
  for (const auto& project : *projects) {
    if (project && project->id == projectId) return liveProjectUsers(*project);
  }
  return {};
}

// ---- Chip

CustomFieldChip::CustomFieldChip(brenk::ProviderContainer& container, QString projectId,
                                 std::shared_ptr<brenk::LineItem> issue,
                                 std::shared_ptr<brenk::CustomFieldDefinition> definition, QWidget* parent)
    : QAbstractButton(parent),
      container_(container),
      projectId_(std::move(projectId)),
      issue_(std::move(issue)),
      definition_(std::move(definition)) {
  // The definition is dereferenced straight away and must not be null; the row skips null entries
  // before making a chip. The members are read here because the parameters have already been moved
  // from.
  setObjectName(QStringLiteral("custom_field_chip_") + definition_->id);
  setCursor(Qt::PointingHandCursor);
  setToolTip(definition_->name);
  // As wide as its text; a row narrower than that cuts the value short.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(kHeight);
  connect(this, &QAbstractButton::clicked, this, [this] { brenk::spawn(openEditor()); });
}

std::optional<Json> CustomFieldChip::value() const {
  const Json fields = issue_->customFieldValuesMap();
  const auto found = fields.find(definition_->id.toStdString());
  // A field without an entry gives no value at all, which is distinct from an entry that stores a
  // JSON null.
  if (found == fields.end()) return std::nullopt;
  return *found;
}

// The object name is left alone because it contains only the id, and the row calls this only for a
// definition with the same id. The name may differ, and with it the width, so the layout has to
// measure again.
void CustomFieldChip::setDefinition(std::shared_ptr<brenk::CustomFieldDefinition> definition) {
  definition_ = std::move(definition);
  setToolTip(definition_->name);
  updateGeometry();
  update();
}

QString CustomFieldChip::valueText() const {
  // Members are needed only to turn stored user ids into names, so other field types avoid the
  // project lookup.
  const QList<brenk::User> members =
      definition_->fieldType == CustomFieldType::PEOPLE ? projectMembers(container_, projectId_) : QList<brenk::User>();
  return chipValueText(*definition_, value(), members);
}

bool CustomFieldChip::hasValue() const { return customFieldHasValue(value()); }

int CustomFieldChip::widthFor(const QWidget* context, const brenk::CustomFieldDefinition& definition,
                              const QString& valueText, bool hasValue) {
  const QFont nameFont = taskFont(context, 11);
  const QFont valueFont = taskFont(context, 11, hasValue ? QFont::DemiBold : QFont::Normal);
  const int valueWidth = qMin(kValueMaxWidth, QFontMetrics(valueFont).horizontalAdvance(valueText));
  // Follows the steps paintEvent() takes from left to right. With a name 40 wide and a value 30
  // wide the sum is 8 + 12 + 4 + 40 + 6 + 30 + 8 = 108. A changed gap here must be changed in the
  // painting too, or values would be cut short or leave a hole.
  return kChipPadding + kChipGlyph + 4 + QFontMetrics(nameFont).horizontalAdvance(definition.name) + 6 + valueWidth +
         kChipPadding;
}

QSize CustomFieldChip::sizeHint() const { return QSize(widthFor(this, *definition_, valueText(), hasValue()), kHeight); }

void CustomFieldChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const bool filled = hasValue();
  QPainterPath pill;
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
  // Four strengths of the same colour: a chip with a value is stronger than an empty one, and
  // hovering strengthens either.
  p.fillPath(pill, withAlpha255(scheme.primary, filled ? (underMouse() ? 56 : 40) : (underMouse() ? 26 : 14)));
  p.setPen(QPen(withAlpha255(scheme.primary, filled ? 70 : 36), 1));
  p.drawPath(pill);
  int x = kChipPadding;
  const QColor dim = withAlpha255(scheme.onSurface, 150);
  brenk::iconFontIcon(fieldglyphs::forType(definition_->fieldType), dim, kChipGlyph)
      .paint(&p, QRect(x, (height() - kChipGlyph) / 2, kChipGlyph, kChipGlyph));
  x += kChipGlyph + 4;
  const QFont nameFont = taskFont(this, 11);
  p.setFont(nameFont);
  p.setPen(dim);
  const int nameWidth = QFontMetrics(nameFont).horizontalAdvance(definition_->name);
  p.drawText(QRect(x, 0, nameWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, definition_->name);
  x += nameWidth + 6;
  const QFont valueFont = taskFont(this, 11, filled ? QFont::DemiBold : QFont::Normal);
  p.setFont(valueFont);
  p.setPen(filled ? scheme.onSurface : withAlpha255(scheme.onSurface, 130));
  // What remains for the value after the name. In a chip 108 wide with a name of 40, the value
  // starts at 70 and gets 30; squeezed to 90 it gets 12 and is elided. The lower bound of 0 covers
  // a chip too narrow even for its name.
  const int room = qMax(0, qMin(kValueMaxWidth, width() - x - kChipPadding));
  const QString shown = QFontMetrics(valueFont).elidedText(valueText(), Qt::ElideRight, room);
  p.drawText(QRect(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

QCoro::Task<> CustomFieldChip::openEditor() {
  QPointer<CustomFieldChip> self(this);
  // Held locally because setDefinition() can swap the member while an editor is open; the answer
  // is then still interpreted by the definition the editor was opened with.
  const std::shared_ptr<brenk::CustomFieldDefinition> definition = definition_;
  const std::optional<Json> current = value();
  // The value to store (none clears the field); no answer changes nothing.
  std::optional<std::optional<Json>> next;
  switch (definition->fieldType) {
    case CustomFieldType::TEXT:
    case CustomFieldType::NUMBER: {
      const bool numeric = definition->fieldType == CustomFieldType::NUMBER;
      const QString initial = numeric ? numberValueText(current) : textValueOf(current).value_or(QString());
      QCoro::Task<std::optional<QString>> editing = editTextValue(this, definition->name, initial, numeric);
      const std::optional<QString> answer = co_await std::move(editing);
      if (!answer) break;
      const QString trimmed = answer->trimmed();
      if (trimmed.isEmpty()) {
        // Sets the outer optional and leaves the inner one empty, meaning "clear the field".
        // Assigning std::nullopt instead would empty the outer one, meaning "change nothing".
        next.emplace();
      } else if (!numeric) {
        next = std::optional<Json>(Json(trimmed.toStdString()));
      } else if (const std::optional<double> number = parseDecimal(trimmed)) {
        next = std::optional<Json>(Json(*number));
      }
      break;
    }
    case CustomFieldType::DATE: {
      // The range editor is reused for a single date: the start is passed as empty and only the
      // end is read back. Closing it without changing the end writes nothing.
      QCoro::Task<std::optional<DateRangeEditResult>> editing = showDateRangeEditor(this, std::nullopt, dateValueOf(current));
      const std::optional<DateRangeEditResult> answer = co_await std::move(editing);
      if (!answer || !answer->endChanged) break;
      next = answer->end ? std::optional<Json>(Json(dateValueText(*answer->end).toStdString())) : std::optional<Json>();
      break;
    }
    case CustomFieldType::SINGLE_SELECT: {
      const QList<brenk::CustomFieldOption> options = definition->optionsList();
      // Without options there is nothing to choose from, so the click opens nothing. The
      // multi-select case does the same.
      if (options.isEmpty()) break;
      QCoro::Task<std::optional<QString>> picking = pickSingleOption(this, options, singleSelectIdOf(current));
      const std::optional<QString> answer = co_await std::move(picking);
      if (!answer) break;
      // An empty id is the answer for no selection and clears the field, while a missing answer
      // was handled above as a dismissal.
      next = answer->isEmpty() ? std::optional<Json>() : std::optional<Json>(Json(answer->toStdString()));
      break;
    }
    case CustomFieldType::MULTI_SELECT: {
      const QList<brenk::CustomFieldOption> options = definition->optionsList();
      if (options.isEmpty()) break;
      QCoro::Task<std::optional<QStringList>> picking = pickOptions(this, options, selectedIdsOf(current));
      const std::optional<QStringList> answer = co_await std::move(picking);
      if (answer) next = listValue(*answer);
      break;
    }
    case CustomFieldType::PEOPLE: {
      const QList<brenk::User> members = projectMembers(container_, projectId_);
      QCoro::Task<std::optional<PickedUsers>> picking =
          showUserPicker(this, container_, selectedUsers(members, selectedIdsOf(current)), members);
      const std::optional<PickedUsers> answer = co_await std::move(picking);
      if (!answer) break;
      QStringList ids;
      for (const auto& user : answer->picked) ids << user.id;
      next = listValue(ids);
      break;
    }
  }
  // A row rebuild can delete this chip while its editor is open, and the answer is then dropped.
  // The pointer must be tested before save(), which uses members.
  if (!self || !next) co_return;
  QCoro::Task<> saving = save(std::move(*next));
  co_await std::move(saving);
}

// Writes one field, with an empty value clearing it. Redrawing and the signal come only after the
// write has finished, and an exception from it skips both. The layout is told as well, because a
// new value text can change the chip's width.
QCoro::Task<> CustomFieldChip::save(std::optional<Json> value) {
  QPointer<CustomFieldChip> self(this);
  QCoro::Task<> saving = saveIssueListFieldValue(container_, projectId_, issue_, definition_->id, std::move(value));
  co_await std::move(saving);
  if (!self) co_return;
  updateGeometry();
  update();
  emit saved();
}

// ---- Row

CustomFieldChipRow::CustomFieldChipRow(brenk::ProviderContainer& container, QString projectId,
                                       std::shared_ptr<brenk::LineItem> issue, QWidget* parent)
    : QWidget(parent), container_(container), projectId_(std::move(projectId)), issue_(std::move(issue)) {
  setObjectName(QStringLiteral("custom_field_chips_") + issue_->id);
  // The layout has to exist before the listener is registered, since rebuild() works on row_.
  row_ = new brenk::FlowLayout(kChipGap, kLineGap, this);
  row_->setTopAligned(true);
  definitions_ = container_.listen(customFieldsProvider(projectId_), this, [this](const auto&) { rebuild(); }, true);
}

// Gives the height a row would need at a given width without building it. It must skip the same
// definitions and use the same gaps and chip widths as the real row, or the reserved height and
// the drawn chips would disagree.
int CustomFieldChipRow::heightFor(brenk::ProviderContainer& container, const QString& projectId,
                                  const brenk::LineItem& issue, int width, const QWidget* context) {
  if (projectId.isEmpty()) return 0;
  const auto state = container.read(customFieldsProvider(projectId));
  const auto* definitions = state.hasError() ? nullptr : state.valueOrNull();
  if (!definitions) return 0;
  const Json fields = issue.customFieldValuesMap();
  std::optional<QList<brenk::User>> members;
  // The chips as blank items of their sizes, wrapped by the same layout the row uses.
  brenk::FlowLayout flow(kChipGap, kLineGap);
  for (const auto& definition : *definitions) {
    if (!definition) continue;
    std::optional<Json> value;
    if (const auto found = fields.find(definition->id.toStdString()); found != fields.end()) value = *found;
    // Members are looked up at the first people field and reused for later ones, so a project
    // without such fields never pays for it.
    if (definition->fieldType == CustomFieldType::PEOPLE && !members) members = projectMembers(container, projectId);
    const QString text = chipValueText(*definition, value, members ? *members : QList<brenk::User>());
    const int chipWidth = CustomFieldChip::widthFor(context, *definition, text, customFieldHasValue(value));
    flow.addItem(new ChipPlaceholder(QSize(chipWidth, CustomFieldChip::kHeight)));
  }
  return flow.heightForWidth(width);
}

// Returned in layout order, which is the order of the definitions without null entries; rebuild()
// relies on this to pair chips with definitions.
QList<CustomFieldChip*> CustomFieldChipRow::chips() const {
  QList<CustomFieldChip*> out;
  for (int i = 0; i < row_->count(); ++i) {
    if (auto* chip = qobject_cast<CustomFieldChip*>(row_->itemAt(i)->widget())) out << chip;
  }
  return out;
}

void CustomFieldChipRow::rebuild() {
  const auto state = container_.read(customFieldsProvider(projectId_));
  const auto* definitions = state.hasError() ? nullptr : state.valueOrNull();
  const CustomFieldList next = definitions ? *definitions : CustomFieldList();
  const QList<CustomFieldChip*> present = chips();
  // built_ matters on the first run: with no definitions and no chips the counts would match at 0,
  // and the code below that collapses an empty row would be skipped.
  bool sameFields = built_ && present.size() == int(std::count_if(next.begin(), next.end(), [](const auto& d) { return d != nullptr; }));
  for (int i = 0, shownAt = 0; sameFields && i < next.size(); ++i) {
    if (!next[i]) continue;
    // shownAt moves only past real definitions. For a list of A, null, B the chips at 0 and 1 are
    // compared with A and B. The equal counts checked above keep this index in range.
    const auto& before = present[shownAt++]->definition();
    // The name is left out of the comparison on purpose of updating: a rename goes to the existing
    // chips, while a different id, type, option set or order leads to new ones.
    sameFields = before->id == next[i]->id && before->fieldType == next[i]->fieldType && before->options == next[i]->options;
  }
  if (sameFields) {
    // The same fields again (a new load, a rename): the chips take the new records and repaint,
    // so a chip whose editor is open stays.
    int shownAt = 0;
    for (const auto& definition : next) {
      if (definition) present[shownAt++]->setDefinition(definition);
    }
    shown_ = next;
    return;
  }
  built_ = true;
  shown_ = next;
  while (QLayoutItem* item = row_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // The chip disappears from the row at once, but its deletion waits for the event loop,
      // because this may run while one of the chip's own handlers is still on the stack.
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete item;
  }
  // An empty row takes no space. The fixed height of 0 sets both the minimum and the maximum, so
  // both are released again below once there are chips to show.
  if (shown_.isEmpty()) {
    setFixedHeight(0);
    hide();
    return;
  }
  for (const auto& definition : std::as_const(shown_)) {
    if (!definition) continue;
    auto* chip = new CustomFieldChip(container_, projectId_, issue_, definition, this);
    connect(chip, &CustomFieldChip::saved, this, &CustomFieldChipRow::valueSaved);
    row_->addWidget(chip);
  }
  setMinimumHeight(0);
  setMaximumHeight(QWIDGETSIZE_MAX);
  show();
}

}  // namespace vorta
