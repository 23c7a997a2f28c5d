/*
 * Feeds the matching slash commands to a list view and paints their rows. setCommands hands the
 * records to the model and fixes the view's height from the row count; the delegate then draws
 * each row from the current theme. The highlight is a plain integer held by the view, not Qt's own
 * selection, so a change of it has to repaint the viewport, where the delegate compares row
 * numbers. Scrolling to the highlight waits for the next event loop turn, and a click leaves as a
 * row number.
 */
#include "brenk_common/widgets/chat/chat_slash_command_list.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_scope.h"

namespace brenk {

namespace {

// Serves as the hinted width and as the name column; the name text itself gets 12 px less, that is
// 208.
constexpr int kSlashNameColumn = 220;

class ChatSlashCommandDelegate : public QStyledItemDelegate {
 public:
  ChatSlashCommandDelegate(ChatSlashCommandList* list) : QStyledItemDelegate(list), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {kSlashNameColumn, ChatSlashCommandList::kRowHeight};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ThemeData& theme = themeFor(list_);
    const ColorScheme& c = theme.colorScheme;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(4, 1, -4, -1);
    // The highlight wins over hover, so a highlighted row under the mouse is filled once, with the
    // stronger tint.
    if (index.row() == list_->selectedIndex()) {
      QColor fill = c.primary;
      fill.setAlphaF(0.12f);
      p->setPen(Qt::NoPen);
      p->setBrush(fill);
      p->drawRoundedRect(row, 6, 6);
    } else if (option.state & QStyle::State_MouseOver) {
      QColor fill = c.onSurface;
      fill.setAlphaF(0.05f);
      p->setPen(Qt::NoPen);
      p->setBrush(fill);
      p->drawRoundedRect(row, 6, 6);
    }
    QFont nameFont = theme.textTheme.bodyMedium.toFont();
    nameFont.setWeight(QFont::DemiBold);
    const QRect nameRect(row.left() + 8, row.top(), kSlashNameColumn - 12, row.height());
    p->setFont(nameFont);
    p->setPen(c.onSurface);
    p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(nameFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRect.width()));
    const QFont descriptionFont = theme.textTheme.bodySmall.toFont();
    // QRect::right() is the last pixel inside, not the edge after it. For an option rect at x 0
    // and 400 wide, row spans 4 to 395, the name 12 to 219, and the description starts at 227 with
    // a width of 395 - 219 - 16 = 160.
    const QRect descriptionRect(nameRect.right() + 8, row.top(), row.right() - nameRect.right() - 16, row.height());
    p->setFont(descriptionFont);
    p->setPen(c.onSurfaceVariant);
    p->drawText(descriptionRect, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(descriptionFont)
                    .elidedText(index.data(ChatSlashCommandModel::DescriptionRole).toString(), Qt::ElideRight,
                                descriptionRect.width()));
    p->restore();
  }

 private:
  ChatSlashCommandList* list_;
};

}  // namespace

void ChatSlashCommandModel::setCommands(QList<AgentSlashCommandSpec> commands) {
  beginResetModel();
  commands_ = std::move(commands);
  endResetModel();
}

int ChatSlashCommandModel::rowCount(const QModelIndex& parent) const {
  // A flat list has no children, so a valid parent has zero rows.
  return parent.isValid() ? 0 : static_cast<int>(commands_.size());
}

QVariant ChatSlashCommandModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= commands_.size()) return {};
  const AgentSlashCommandSpec& command = commands_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
    case NameRole:
      return QLatin1Char('/') + command.name +
             (command.argumentHint.isEmpty() ? QString() : QLatin1Char(' ') + command.argumentHint);
    case DescriptionRole:
    case Qt::ToolTipRole:
      return command.description;
    default:
      return {};
  }
}

ChatSlashCommandList::ChatSlashCommandList(QWidget* parent)
    : QListView(parent), model_(new ChatSlashCommandModel(this)), scrollAnimation_(nullptr) {
  setObjectName(QStringLiteral("chatSlashCommandList"));
  setModel(model_);
  setItemDelegate(new ChatSlashCommandDelegate(this));
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  // Makes the scroll bar's value a pixel offset, which lets the animation below glide instead of
  // jumping by whole rows.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView#chatSlashCommandList { background: transparent; }"));
  scrollAnimation_ = new QPropertyAnimation(verticalScrollBar(), "value", this);
  scrollAnimation_->setDuration(120);
  scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { emit commandClicked(index.row()); });
}

// Leaves selected_ as it is: an index past the new end highlights no row until setSelectedIndex is
// called.
void ChatSlashCommandList::setCommands(const QList<AgentSlashCommandSpec>& commands) {
  model_->setCommands(commands);
  setFixedHeight(sizeHint().height());
  viewport()->update();
}

void ChatSlashCommandList::setSelectedIndex(int index) {
  if (index == selected_) return;
  selected_ = index;
  viewport()->update();
}

QSize ChatSlashCommandList::sizeHint() const {
  // Three commands give 3 * 30 + 2 = 92; six would give 182 and are held at 168, from where the
  // list scrolls. An empty list still asks for 2.
  return {kSlashNameColumn, std::min(kMaxHeight, static_cast<int>(model_->rowCount()) * kRowHeight + 2)};
}

void ChatSlashCommandList::scrollSelectionIntoView() {
  // The delay lets the view lay out new rows first, so that maximum() belongs to the current
  // commands.
  QTimer::singleShot(0, this, [this] {
    const int count = model_->rowCount();
    const int maxExtent = verticalScrollBar()->maximum();
    if (!isVisible() || maxExtent <= 0 || count < 2) return;
    // With 11 rows, a maximum of 160 and row 5 selected, the target is 160 * 5 / 10 = 80. The
    // count check above keeps the divisor from being zero, and the clamp catches an index outside
    // the list.
    const int target = std::clamp(maxExtent * selected_ / (count - 1), 0, maxExtent);
    scrollAnimation_->stop();
    scrollAnimation_->setStartValue(verticalScrollBar()->value());
    scrollAnimation_->setEndValue(target);
    scrollAnimation_->start();
  });
}

}  // namespace brenk
