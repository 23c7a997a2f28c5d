/*
 * Shows one damage item as a column of blocks: id, title, code compliance, description and
 * explanation. rebuild() makes the whole body anew from item_, options_ and the title editing
 * state, so every change sets those members first and then calls it. The title is edited in place,
 * while the two texts open a dialog. Edits leave the view as small JSON objects through
 * options_.onUpdate and are not written to item_ here; the owner hands changed data back through
 * setDamageItem().
 */
#include "kestrova/screens/assessments/widgets/damage_item_details_view.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/line_item_details_view.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/markdown_text_view.h"
#include "kestrova/widgets/overlay_dialog_support.h"

namespace kestrova {

namespace {

constexpr char16_t kDamageDetailsInfoGlyph = 0xE8F4;   // visibility
constexpr char16_t kDamageDetailsMoreGlyph = 0xE5D3;   // more
constexpr char16_t kDamageDetailsPlusGlyph = 0xE145;   // add
constexpr char16_t kDamageDetailsChevron = 0xE5CC;     // chevron right

// A frame that runs an action on a left click.
class DamageDetailsTapFrame : public QFrame {
 public:
  // When empty, a click is treated as on a plain QFrame.
  std::function<void()> onTap;

 protected:
  // The release must fall inside the frame, so a press that is dragged off before letting go does
  // nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) {
      const auto tap = onTap;  // the view may be rebuilt by the action
      // Runs after this handler has returned, so an action that rebuilds the view does not pull
      // the frame away from under its own event. With the frame as context, the call is dropped if
      // the frame is deleted first.
      QTimer::singleShot(0, this, tap);
      event->accept();
      return;
    }
    QFrame::mouseReleaseEvent(event);
  }
};

// Created without a parent; the layout it is added to gives it one.
QLabel* damageDetailsMuted(const QString& text, const char* name = nullptr) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  if (name) label->setObjectName(QLatin1String(name));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(brenk::currentTheme().colorScheme.onSurfaceVariant)));
  return label;
}

// The style selector includes the object name, so the background stays on this card and isn't
// taken over by the frames nested in it.
QFrame* damageDetailsCard(const char* name) {
  auto* card = new QFrame;
  card->setObjectName(QLatin1String(name));
  card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 10px; }")
                          .arg(QLatin1String(name), cssColor(brenk::currentTheme().colorScheme.surfaceContainerHighest)));
  return card;
}

QToolButton* damageDetailsIconButton(const char* name, char16_t glyph, const QColor& color, const QString& tip) {
  auto* button = new QToolButton;
  button->setObjectName(QLatin1String(name));
  button->setAutoRaise(true);
  button->setToolTip(tip);
  button->setIcon(brenk::iconFontIcon(glyph, color, 18));
  return button;
}

// The text of a title cut to `lines` lines of `width` with an ellipsis.
QString damageDetailsElided(const QFontMetrics& fm, const QString& text, int width, int lines) {
  // Line breaks and runs of spaces are folded first, so that one width can stand for the whole
  // text. With a width of 280 and 4 lines the budget is 1120 pixels; a longer text is cut to 1120
  // less two average characters, 1102 if those are 9 wide. This is an estimate, as word wrapping
  // leaves unused room at line ends.
  const QString flat = text.simplified();
  if (fm.horizontalAdvance(flat) <= width * lines) return flat;
  return fm.elidedText(flat, Qt::ElideRight, width * lines - fm.averageCharWidth() * 2);
}

}  // namespace

// The damage type wins over the name. With neither, the result is empty and each caller picks its
// own fallback: "Unknown Damage" for display, an empty text for the editor.
std::optional<QString> damageItemShownTitle(const brenk::DamageItem& item) {
  if (item.damageType) return brenk::toString(*item.damageType);
  if (item.name) return *item.name;
  return std::nullopt;
}

// The item may be null; rebuild() then leaves out the blocks that read it.
DamageItemDetailsView::DamageItemDetailsView(std::shared_ptr<brenk::DamageItem> item, DamageItemDetailsOptions options,
                                             QWidget* parent)
    : QWidget(parent), item_(std::move(item)), options_(std::move(options)) {
  setObjectName(QStringLiteral("damage_item_details_view"));
  setAutoFillBackground(true);
  QPalette ground = palette();
  ground.setColor(QPalette::Window, brenk::currentTheme().colorScheme.surface);
  setPalette(ground);
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  root_->setSpacing(0);
  rebuild();
}

// A reload of the same item keeps a title edit open along with the text typed so far, which
// rebuild() carries over. A different id, or null on either side, drops the edit, so text typed
// for one item can't be saved to another.
void DamageItemDetailsView::setDamageItem(std::shared_ptr<brenk::DamageItem> item) {
  const bool otherItem = !item_ || !item || item_->id != item->id;
  item_ = std::move(item);
  if (otherItem && editingTitle_) {
    editingTitle_ = false;
    editedTitle_.clear();
  }
  rebuild();
}

// Starts the editor from the title as shown. Without an item there is nothing to edit, and a
// read-only view refuses.
void DamageItemDetailsView::editDamageType() {
  if (options_.isReadOnly || !item_) return;
  editingTitle_ = true;
  editedTitle_ = damageItemShownTitle(*item_).value_or(QString());
  rebuild();
}

void DamageItemDetailsView::saveDamageType() {
  if (!editingTitle_) return;
  // Copied before the callback runs, because the owner may answer with setDamageItem(), which
  // rebuilds the view and replaces the editor.
  const QString text = titleEditor_ ? titleEditor_->text() : editedTitle_;
  if (options_.onUpdate) options_.onUpdate(brenk::Json{{"name", text.toStdString()}});
  // Closes the editor after a save as well; the title shown still comes from item_ until the owner
  // sets a new one.
  cancelDamageTypeEdit();
}

// The flag must be cleared before rebuild(), which would otherwise take over the typed text and
// build the editor again.
void DamageItemDetailsView::cancelDamageTypeEdit() {
  editingTitle_ = false;
  editedTitle_.clear();
  rebuild();
}

void DamageItemDetailsView::editDescription() {
  if (item_) openTextDialog(QStringLiteral("Edit Description"), QStringLiteral("description"), item_->description);
}

void DamageItemDetailsView::editExplanation() {
  if (item_) openTextDialog(QStringLiteral("Edit Explanation"), QStringLiteral("explanation"), item_->explanation);
}

// Serves both long texts; `key` names the one JSON field that is sent, for example "description".
// A missing text opens as an empty one.
void DamageItemDetailsView::openTextDialog(const QString& title, const QString& key, const std::optional<QString>& text) {
  if (options_.isReadOnly) return;
  // The dialog's callback holds its own copy and not the view, since the dialog is parented to the
  // window and may outlive this view.
  const std::function<void(brenk::Json)> onUpdate = options_.onUpdate;
  auto* dialog = new lineitems::EditTextDialog(
      title, text.value_or(QString()),
      [onUpdate, key](const QString& edited) {
        if (onUpdate) onUpdate(brenk::Json{{key.toStdString(), edited.toStdString()}});
      },
      options_.rewriter, window());
  // When this hook is set, it takes over the dialog: nothing is shown here and no deletion on
  // close is arranged.
  if (dialogOpened) {
    dialogOpened(dialog);
    return;
  }
  // The full-screen form is opened as a dialog of its own and deletes itself on close; the smaller
  // form is shown in an overlay.
  if (dialog->isFullScreenForm()) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  } else {
    showDialogInOverlay(this, dialog);
  }
}

// Throws away the old body and builds a new one. Text being typed is saved first, because the line
// edit that holds it goes with the body.
void DamageItemDetailsView::rebuild() {
  if (titleEditor_ && editingTitle_) editedTitle_ = titleEditor_->text();
  // Must not point into the old body; buildTitleBlock() sets it again only while the title is
  // being edited, and the focus step at the end relies on that.
  titleEditor_ = nullptr;
  if (body_) {
    root_->removeWidget(body_);
    body_->hide();
    body_->setParent(nullptr);  // out of the tree at once; deleted once its events are done
    body_->deleteLater();
  }
  body_ = new QWidget;
  auto* frame = new QVBoxLayout(body_);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);
  auto* blocks = new QWidget;
  auto* column = new QVBoxLayout(blocks);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(10);
  if (item_) {
    auto* id = damageDetailsMuted(QString(), "damage_details_id");
    // Cut at 320 pixels whatever the view's width; the tooltip has the whole id.
    id->setText(id->fontMetrics().elidedText(QStringLiteral("ID: ") + item_->id, Qt::ElideRight, 320));
    id->setToolTip(item_->id);
    column->addWidget(id);
    column->addWidget(buildTitleBlock());
    column->addWidget(buildCodeComplianceSection());
    column->addWidget(buildTextSection(QStringLiteral("Description"), item_->description,
                                       QStringLiteral("No description available"), "damage_details_description",
                                       [this] { editDescription(); }));
    column->addWidget(buildTextSection(QStringLiteral("Explanation"), item_->explanation,
                                       QStringLiteral("No explanation available"), "damage_details_explanation",
                                       [this] { editExplanation(); }));
  }
  // In a host of limited height the blocks scroll, and the stretch keeps them at the top.
  // Otherwise the view grows with its content and ends in a footer with a Close button, disabled
  // when there is no close action.
  if (options_.boundedHeight) {
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(blocks);
    frame->addWidget(scroll);
  } else {
    frame->addWidget(blocks);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    frame->addWidget(line);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 12);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("damage_details_close"));
    close->setEnabled(static_cast<bool>(options_.onClose));
    connect(close, &QPushButton::clicked, this, [this] {
      if (options_.onClose) options_.onClose();
    });
    footer->addStretch(1);
    footer->addWidget(close);
    frame->addLayout(footer);
  }
  root_->addWidget(body_);
  if (titleEditor_) {
    titleEditor_->setFocus();
    // Asks for the focus again once the event loop is back, as the new body may not be shown yet
    // and the click that started the edit may still be in progress. With the editor as context,
    // the call is dropped if another rebuild deletes it first.
    QTimer::singleShot(0, titleEditor_, [editor = titleEditor_] { editor->setFocus(); });
  }
}

// Needs item_ to be set, which rebuild() checks. Read-only wins over an edit in progress, so that
// form never offers the editor.
QWidget* DamageItemDetailsView::buildTitleBlock() {
  const brenk::ThemeData& t = brenk::currentTheme();
  const std::optional<QString> shown = damageItemShownTitle(*item_);
  if (options_.isReadOnly || !editingTitle_) {
    auto* block = new DamageDetailsTapFrame;
    block->setObjectName(QStringLiteral("damage_details_title_block"));
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("damage_details_title"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont bold = t.textTheme.titleLarge.toFont(title->font());
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    const QString text = shown.value_or(QStringLiteral("Unknown Damage"));
    // The cut assumes 280 pixels and 4 lines, not the label's real width; the tooltip keeps the
    // full title.
    title->setText(damageDetailsElided(QFontMetrics(bold), text, 280, 4));
    title->setToolTip(text);
    row->addWidget(title, 1);
    if (!options_.isReadOnly) {
      auto* pencil = iconLabel(brenk::IconGlyph::edit, t.colorScheme.onSurfaceVariant, 16);
      pencil->setObjectName(QStringLiteral("damage_details_title_pencil"));
      row->addWidget(pencil, 0, Qt::AlignTop);
      block->setCursor(Qt::PointingHandCursor);
      // The tap covers the whole block, title included; the pencil only marks it as editable.
      block->onTap = [this] { editDamageType(); };
    }
    return block;
  }
  auto* block = new QWidget;
  block->setObjectName(QStringLiteral("damage_details_title_editing"));
  auto* row = new QHBoxLayout(block);
  row->setContentsMargins(0, 0, 0, 0);
  // Filled from editedTitle_, which rebuild() has just refreshed from the previous editor, so
  // typed text survives a rebuild.
  titleEditor_ = new QLineEdit(editedTitle_);
  titleEditor_->setObjectName(QStringLiteral("damage_details_title_editor"));
  row->addWidget(titleEditor_, 1);
  auto* save = damageDetailsIconButton("damage_details_title_save", brenk::IconGlyph::check, brenk::semanticColors(t).success,
                                       QStringLiteral("Save"));
  // Saving rebuilds the body and takes this button out of it, so it waits until the click has been
  // handled. Cancel does the same.
  connect(save, &QToolButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { saveDamageType(); }); });
  row->addWidget(save);
  auto* cancel = damageDetailsIconButton("damage_details_title_cancel", brenk::IconGlyph::close, t.colorScheme.error,
                                         QStringLiteral("Cancel"));
  connect(cancel, &QToolButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { cancelDamageTypeEdit(); }); });
  row->addWidget(cancel);
  return block;
}

// Shows up to three entries and a way to the full details. The header button, the empty row and
// the chip all run the same action, which does nothing when the owner gave none.
QWidget* DamageItemDetailsView::buildCodeComplianceSection() {
  const brenk::ThemeData& t = brenk::currentTheme();
  const auto showCompliance = [this] {
    if (options_.onShowCodeCompliance) options_.onShowCodeCompliance();
  };
  QFrame* card = damageDetailsCard("damage_details_compliance");
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 10, 12, 12);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Code Compliance"));
  QFont bold = title->font();
  bold.setWeight(QFont::DemiBold);
  title->setFont(bold);
  header->addWidget(title, 1);
  auto* details = damageDetailsIconButton("damage_details_compliance_button", kDamageDetailsInfoGlyph, t.colorScheme.primary,
                                          QStringLiteral("Code Compliance Details"));
  connect(details, &QToolButton::clicked, this, showCompliance);
  header->addWidget(details);
  column->addLayout(header);

  // A missing list and an empty one are shown alike, as "No data".
  const QList<brenk::CodeCompliance> entries = item_->codeCompliances.value_or(QList<brenk::CodeCompliance>{});
  if (entries.isEmpty()) {
    auto* empty = new DamageDetailsTapFrame;
    empty->setObjectName(QStringLiteral("damage_details_compliance_empty"));
    empty->setCursor(Qt::PointingHandCursor);
    empty->setStyleSheet(QStringLiteral("QFrame#damage_details_compliance_empty { border: 1px solid %1; border-radius: 6px; }")
                             .arg(cssColor(t.colorScheme.outlineVariant)));
    auto* row = new QHBoxLayout(empty);
    row->addWidget(iconLabel(kDamageDetailsPlusGlyph, t.colorScheme.primary, 16));
    row->addWidget(damageDetailsMuted(QStringLiteral("No data")), 1);
    row->addWidget(iconLabel(kDamageDetailsChevron, t.colorScheme.onSurfaceVariant, 16));
    empty->onTap = showCompliance;
    column->addWidget(empty);
    return card;
  }
  for (int i = 0; i < entries.size() && i < 3; ++i) {
    // A copy, so that clearing the placeholder text "No description" changes what is shown and not
    // the item.
    brenk::CodeCompliance shown = entries[i];
    if (shown.description && *shown.description == QLatin1String("No description")) shown.description.reset();
    column->addWidget(lineitems::buildCodeComplianceEntry(shown));
  }
  auto* chip = new DamageDetailsTapFrame;
  chip->setObjectName(QStringLiteral("damage_details_compliance_more"));
  chip->setCursor(Qt::PointingHandCursor);
  chip->setStyleSheet(QStringLiteral("QFrame#damage_details_compliance_more { background: %1; border-radius: 6px; }")
                          .arg(cssColor(faded(t.colorScheme.primary, 0.12))));
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(8, 4, 8, 4);
  // With 5 entries, three are listed and the chip reads "+2 more"; with exactly 3 or fewer it
  // reads "Details".
  const bool more = entries.size() > 3;
  row->addWidget(iconLabel(more ? kDamageDetailsMoreGlyph : kDamageDetailsInfoGlyph, t.colorScheme.primary, 14));
  auto* text = new QLabel(more ? QStringLiteral("+%1 more").arg(entries.size() - 3) : QStringLiteral("Details"));
  text->setObjectName(QStringLiteral("damage_details_compliance_more_text"));
  text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.primary)));
  row->addWidget(text);
  row->addStretch(1);
  chip->onTap = showCompliance;
  column->addWidget(chip, 0, Qt::AlignLeft);
  return card;
}

// Builds the card for one long text. `name` is the card's object name and, with "_edit" added, the
// pencil's; the inner text box has the same name in both sections, so it must be looked up within
// its card.
QWidget* DamageItemDetailsView::buildTextSection(const QString& title, const std::optional<QString>& text,
                                                 const QString& emptyText, const char* name, std::function<void()> edit) {
  const brenk::ThemeData& t = brenk::currentTheme();
  QFrame* card = damageDetailsCard(name);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 10, 12, 12);
  auto* header = new QHBoxLayout;
  auto* label = new QLabel(title);
  QFont bold = label->font();
  bold.setWeight(QFont::DemiBold);
  label->setFont(bold);
  header->addWidget(label, 1);
  if (!options_.isReadOnly) {
    auto* pencil = damageDetailsIconButton((std::string(name) + "_edit").c_str(), brenk::IconGlyph::edit,
                                           t.colorScheme.primary, QStringLiteral("Edit"));
    // Deferred like the title's buttons, so the dialog opens after the click is finished.
    connect(pencil, &QToolButton::clicked, this, [this, edit] { QTimer::singleShot(0, this, edit); });
    header->addWidget(pencil);
  }
  column->addLayout(header);
  auto* box = new DamageDetailsTapFrame;
  box->setObjectName(QStringLiteral("damage_details_text_box"));
  auto* boxColumn = new QVBoxLayout(box);
  boxColumn->setContentsMargins(0, 0, 0, 0);
  // An empty text counts as missing and shows `emptyText`.
  if (text && !text->isEmpty()) {
    auto* view = new MarkdownTextView(*text);
    view->setObjectName(QStringLiteral("damage_details_markdown"));
    view->setTextInteractionFlags(Qt::NoTextInteraction);
    // Without this the text view would take the clicks itself and the box around it would not see
    // the tap. It also means that links in the text can't be followed here.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    boxColumn->addWidget(view);
  } else {
    auto* empty = damageDetailsMuted(emptyText, "damage_details_empty_text");
    boxColumn->addWidget(empty);
  }
  // A read-only box gets neither the hand cursor nor an action; openTextDialog() checks the same
  // option again.
  if (!options_.isReadOnly) {
    box->setCursor(Qt::PointingHandCursor);
    box->onTap = edit;
  }
  column->addWidget(box);
  return card;
}

}  // namespace kestrova
