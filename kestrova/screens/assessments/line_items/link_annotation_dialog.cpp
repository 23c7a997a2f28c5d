/*
 * Lets the user tie an annotation to a line item or untie it. The coroutine at the end loads the
 * item tree, finds the items whose measurement refs name the annotation, and opens the dialog with
 * both lists. The dialog itself makes no service call: it records one choice and closes, and the
 * coroutine then reads that choice and sends it. Widgets and the container can disappear during
 * the waits, so they are held by QPointer and checked again afterwards.
 */
#include "kestrova/screens/assessments/line_items/link_annotation_dialog.h"

#include <QCoroSignal>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/api/line_items_api.h"
#include "kestrova/services/line_items/line_item_save.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/service_calls.h"
#include "kestrova/widgets/toast.h"

namespace kestrova::lineitems {

namespace {

constexpr char16_t kLinkAnnotationGlyph = 0xE157;  // link
constexpr char16_t kLinkSearchGlyph = 0xE8B6;      // search

// An item with a missing or empty name is shown by its id, so that no row or chip is blank.
QString linkAnnotationItemText(const LineItemPtr& item) {
  return item->name && !item->name->isEmpty() ? *item->name : item->id;
}

// Qt::UserRole itself holds the item's id, so the linked flag takes the next role.
constexpr int kLinkAnnotationLinkedRole = Qt::UserRole + 1;

// Rows with the link mark of a linked item at their end, after the name.
class LinkAnnotationRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool linked = index.data(kLinkAnnotationLinkedRole).toBool();
    QStyleOptionViewItem shown = option;
    // The name is painted in a narrowed rectangle so that long text ends before the mark. With a
    // right edge of 199 the text stops at 175 and the 16-pixel mark starts at 179.
    if (linked) shown.rect.setRight(shown.rect.right() - kMark - 8);
    QStyledItemDelegate::paint(painter, shown, index);
    if (!linked) return;
    const QRect mark(option.rect.right() - kMark - 4, option.rect.center().y() - kMark / 2, kMark, kMark);
    brenk::iconFontIcon(kLinkAnnotationGlyph, brenk::currentTheme().colorScheme.primary, kMark).paint(painter, mark);
  }

 private:
  static constexpr int kMark = 16;
};

// Depth first, parent before children: a root A with children B and C, where B has a child D,
// gives A, B, D, C.
void linkAnnotationFlatten(const LineItemPtr& item, QList<LineItemPtr>& out) {
  out << item;
  for (const LineItemPtr& child : item->childLineItems) linkAnnotationFlatten(child, out);
}

}  // namespace

QList<LineItemPtr> LinkAnnotationDialog::flatItems(const QList<LineItemPtr>& roots) {
  QList<LineItemPtr> out;
  for (const LineItemPtr& root : roots) linkAnnotationFlatten(root, out);
  return out;
}

LinkAnnotationDialog::LinkAnnotationDialog(QList<LineItemPtr> allItems, QList<LineItemPtr> linkedItems, QWidget* parent)
    : QDialog(parent), flat_(flatItems(allItems)), search_(new QLineEdit), list_(new QListWidget) {
  setObjectName(QStringLiteral("link_annotation_dialog"));
  setWindowTitle(QStringLiteral("Link to line item"));
  setModal(true);
  const brenk::ThemeData& t = brenk::currentTheme();
  // Filled before the first refill, which uses these ids to mark the linked rows.
  for (const LineItemPtr& item : linkedItems) linkedIds_.insert(item->id);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Link to line item"));
  title->setFont(t.textTheme.titleLarge.toFont(font()));
  layout->addWidget(title);
  auto* content = new QWidget;
  content->setFixedSize(400, 480);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  search_->setObjectName(QStringLiteral("link_annotation_search"));
  search_->setPlaceholderText(QStringLiteral("Search line items..."));
  search_->addAction(brenk::iconFontIcon(kLinkSearchGlyph, t.colorScheme.onSurfaceVariant, 16), QLineEdit::LeadingPosition);
  column->addWidget(search_);
  if (!linkedItems.isEmpty()) {
    auto* caption = new QLabel(QStringLiteral("Currently linked"));
    caption->setObjectName(QStringLiteral("link_annotation_linked_caption"));
    QFont f = caption->font();
    f.setPixelSize(11);
    caption->setFont(f);
    QPalette p = caption->palette();
    p.setColor(QPalette::WindowText, t.colorScheme.onSurfaceVariant);
    caption->setPalette(p);
    column->addWidget(caption);
    auto* chips = new QWidget;
    auto* flow = new brenk::FlowLayout(6, 6, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const LineItemPtr& item : linkedItems) {
      auto* chip = new QPushButton(linkAnnotationItemText(item) + QStringLiteral("  ✕"));
      chip->setObjectName(QStringLiteral("link_annotation_chip"));
      chip->setProperty("buttonKind", QStringLiteral("chip"));
      chip->setToolTip(QStringLiteral("Remove link"));
      // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in the search
      // field could press a chip and remove its link.
      chip->setAutoDefault(false);
      // Copied, because the click comes long after the loop variable is gone.
      const QString id = item->id;
      connect(chip, &QPushButton::clicked, this, [this, id] { choose({id, false}); });
      flow->addWidget(chip);
    }
    column->addWidget(chips);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
  }
  list_->setObjectName(QStringLiteral("link_annotation_list"));
  list_->setItemDelegate(new LinkAnnotationRowDelegate(list_));
  list_->setFrameShape(QFrame::NoFrame);
  column->addWidget(list_, 1);
  layout->addWidget(content);
  auto* buttons = new QDialogButtonBox;
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setAutoDefault(false);  // Enter picks from the list; it never cancels
  cancel->setObjectName(QStringLiteral("link_annotation_cancel"));
  cancel->setProperty("buttonKind", QStringLiteral("text"));
  cancel->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  connect(search_, &QLineEdit::textChanged, this, &LinkAnnotationDialog::refill);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* row) {
    const QString id = row->data(Qt::UserRole).toString();
    // Linked rows stay enabled and so still report clicks; without this check a click would link
    // the item a second time.
    if (!linkedIds_.contains(id)) choose({id, true});
  });
  refill();
  search_->setFocus();
}

// Rebuilds the list from flat_ on every change of the text, keeping tree order. Both sides are
// lowercased, so "roof" finds "Metal Roof". Only names are searched: an unnamed item, shown by its
// id, appears while the field is empty and drops out once something is typed.
void LinkAnnotationDialog::refill() {
  const QString query = search_->text().toLower();
  list_->clear();
  for (const LineItemPtr& item : flat_) {
    if (!query.isEmpty() && !item->name.value_or(QString()).toLower().contains(query)) continue;
    auto* row = new QListWidgetItem(linkAnnotationItemText(item), list_);
    row->setData(Qt::UserRole, item->id);
    if (linkedIds_.contains(item->id)) {
      row->setData(kLinkAnnotationLinkedRole, true);
      // Leaving out the selectable flag prevents selection, while enabled keeps the row from being
      // greyed out.
      row->setFlags(Qt::ItemIsEnabled);  // already linked: not chosen again
      row->setToolTip(QStringLiteral("Linked"));
    }
  }
}

QStringList LinkAnnotationDialog::listedIds() const {
  QStringList ids;
  for (int i = 0; i < list_->count(); ++i) ids << list_->item(i)->data(Qt::UserRole).toString();
  return ids;
}

void LinkAnnotationDialog::choose(LinkAnnotationResult result) {
  // Stored before accept(), because closing emits finished and the waiting coroutine reads the
  // result after that. When the dialog is cancelled the result stays empty.
  result_ = std::move(result);
  accept();
}

// The ids are taken by value so that the coroutine owns them across its waits. A failed load ends
// with an error toast and no dialog.
QCoro::Task<> showLinkAnnotationDialog(brenk::ProviderContainer& container, QString annotationId, QString assessmentId,
                                       QWidget* context, std::function<void()> onDone) {
  QPointer<QWidget> guard(context);
  QPointer<brenk::ProviderContainer> holder(&container);
  LineItemTree tree;
  try {
    const auto http = co_await readSharedClient(container);
    const brenk::Json reply = co_await LineItemsApi(http).getLineItemsTree(assessmentId);
    QList<LineItemPtr> all;
    // A reply without an allItems array is not treated as an error; the tree is then built from an
    // empty list.
    if (reply.contains("allItems") && reply["allItems"].is_array()) {
      for (const brenk::Json& entry : reply["allItems"]) all << std::make_shared<brenk::LineItem>(brenk::LineItem::fromJson(entry));
    }
    tree = LineItemTree::build(all);
  } catch (...) {
    if (guard) showErrorToast(guard, QStringLiteral("Failed to load line items: ") + lineItemFailureMessage(std::current_exception()));
    co_return;
  }
  // The context widget may have been destroyed during the load, and the dialog needs its window as
  // parent.
  if (!guard) co_return;
  QList<LineItemPtr> linked;
  for (const auto& [item, depth] : tree.preorder()) {
    for (const brenk::MeasurementRef& ref : item->measurementRefs) {
      if (ref.annotationId == annotationId) {
        linked << item;
        // One matching ref is enough; going on would list an item twice, and give it two chips, if
        // two of its refs name the same annotation.
        break;
      }
    }
  }
  // The parent window owns the dialog and may destroy it while it is open, in which case this
  // pointer becomes null.
  QPointer<LinkAnnotationDialog> dialog = new LinkAnnotationDialog(tree.roots(), linked, guard->window());
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return;
  // This is the dialog's own result(), which hides QDialog's integer code; it is empty unless an
  // item or chip was chosen.
  const std::optional<LinkAnnotationResult> result = dialog->result();
  // Deferred, since the dialog may still be in the middle of emitting finished when the coroutine
  // resumes.
  dialog->deleteLater();
  if (!result || !holder) co_return;
  try {
    const auto http = co_await readSharedClient(*holder);
    const LineItemsApi api(http);
    if (result->link) {
      co_await api.linkAnnotation(result->lineItemId, annotationId);
    } else {
      co_await api.unlinkAnnotation(result->lineItemId, annotationId);
    }
    if (guard) showSuccessToast(guard, result->link ? QStringLiteral("Annotation linked to line item") : QStringLiteral("Annotation unlinked"));
    // Depends on the container, not on the widget, so other views are told of the change even if
    // the context has closed.
    if (holder) notifyLineItemsChanged(*holder, assessmentId);
    if (onDone) onDone();
  } catch (...) {
    if (guard) showErrorToast(guard, QStringLiteral("Link operation failed: ") + lineItemFailureMessage(std::current_exception()));
  }
}

}  // namespace kestrova::lineitems
