/*
 * Shows the possible parents as an indented list and reports the one that is clicked. The
 * constructor adds one row per option in the same order, so a row's index is also its index in
 * options_, and stores the depth in Qt::UserRole for the delegate to indent by. A click goes
 * through choose(), which stores the item, emits parentChosen and accepts; Cancel rejects and
 * leaves chosen_ untouched.
 */
#include "kestrova/screens/assessments/line_items/move_line_items_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova::lineitems {

namespace {

// Dense rows indented 12 + 14 per level on the left and 8 on the right.
class MoveTargetIndentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Narrows a copy of the rect and leaves the rest to the base class. At depth 2 the left edge
  // moves in by 12 + 14 * 2 = 40.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem indented = option;
    indented.rect.adjust(12 + 14 * index.data(Qt::UserRole).toInt(), 0, -8, 0);
    QStyledItemDelegate::paint(painter, indented, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The 20 is the 12 on the left plus the 8 on the right that paint() takes away, so the two
    // must change together.
    return {QStyledItemDelegate::sizeHint(option, index).width() + 20 + 14 * index.data(Qt::UserRole).toInt(), 32};
  }
};

}  // namespace

MoveLineItemsDialog::MoveLineItemsDialog(QList<MoveTargetOption> options, int selectedCount, QWidget* parent)
    : QDialog(parent), options_(std::move(options)), list_(new QListWidget) {
  setObjectName(QStringLiteral("move_line_items_dialog"));
  setWindowTitle(QStringLiteral("Move line items"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Move line items"));
  QFont titleFont = title->font();
  titleFont.setPixelSize(18);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  layout->addWidget(title);
  auto* prompt = new QLabel(QStringLiteral("Select a parent for ") + QString::number(selectedCount) +
                            QStringLiteral(" selected line item(s)."));
  prompt->setWordWrap(true);
  layout->addWidget(prompt);
  layout->addSpacing(8);
  const QSize content = contentSizeFor(parent ? parent->window()->size() : QSize(1200, 800));
  list_->setFixedSize(content.width(), std::max(80, content.height() - 60));
  list_->setObjectName(QStringLiteral("move_target_list"));
  list_->setUniformItemSizes(true);
  const QIcon icon = brenk::iconFontIcon(0xE5DA, brenk::currentTheme().colorScheme.primary, 14);
  for (const MoveTargetOption& option : options_) {
    auto* row = new QListWidgetItem(icon, optionLabel(*option.item));
    row->setData(Qt::UserRole, option.depth);
    row->setToolTip(optionLabel(*option.item));
    list_->addItem(row);
  }
  list_->setItemDelegate(new MoveTargetIndentDelegate(list_));
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox;
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setAutoDefault(false);  // Enter picks from the list; it never cancels
  cancel->setObjectName(QStringLiteral("move_cancel"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The clicked row is turned back into an index of options_, which holds as long as the list is
  // not sorted or filtered.
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* row) { choose(list_->row(row)); });
}

QSize MoveLineItemsDialog::contentSizeFor(const QSize& window) {
  // Each side is judged alone: a 500 × 700 window gives 450 × 320.
  const int width = window.width() >= 520 ? 420 : static_cast<int>(window.width() * 0.9);
  const int height = window.height() >= 520 ? 320 : static_cast<int>(window.height() * 0.55);
  return {width, height};
}

QString MoveLineItemsDialog::optionLabel(const brenk::LineItem& item) {
  // An empty name counts as missing and falls through to the description.
  if (item.name && !item.name->isEmpty()) return *item.name;
  if (item.description && !item.description->isEmpty()) return *item.description;
  return QStringLiteral("Line Item");
}

void MoveLineItemsDialog::choose(int index) {
  // QListWidget::row() gives -1 for an unknown item, and public callers may pass any number; both
  // end here with the dialog still open.
  if (index < 0 || index >= options_.size()) return;
  // Stored before the signal and accept(), so receivers of either can already read chosen().
  chosen_ = options_[index].item;
  emit parentChosen(chosen_);
  accept();
}

}  // namespace kestrova::lineitems
