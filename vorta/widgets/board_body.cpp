/*
 * Lays out the board's header and its row of columns, then deals the issues out to them.
 * placeCards is the one path for the cards: it takes the leaves of issues_, splits them by column
 * and gives each column its share with the present group mode. What should outlast the body lives
 * in the shared state_: the destructor writes the scroll positions there, and the constructor of
 * the next body reads them back.
 */
#include "vorta/widgets/board_body.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/models/board_column_model.h"
#include "vorta/widgets/board_column_view.h"
#include "vorta/widgets/task_view_parts.h"

namespace vorta {

// ids_ is built from the member issues_, since the parameter has been moved from by then; this
// relies on issues_ being declared before ids_. A null state gives the body a fresh one of its
// own.
BoardBody::BoardBody(TaskViewEnv env, QString projectId, IssueRecords issues, std::shared_ptr<BoardViewState> state,
                     QWidget* parent)
    : QWidget(parent),
      env_(std::move(env)),
      projectId_(std::move(projectId)),
      issues_(std::move(issues)),
      ids_(issueIdMapOf(issues_)),
      state_(state ? std::move(state) : std::make_shared<BoardViewState>()) {
  setObjectName(QStringLiteral("board_body"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 12);
  column->setSpacing(10);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  modes_ = new brenk::SegmentedButton({QStringLiteral("Status"), QStringLiteral("× Epic"), QStringLiteral("× Sprint")}, this);
  modes_->setObjectName(QStringLiteral("board_group_mode"));
  // The casts between index and mode need the segments to stand in the order of the BoardGroupMode
  // values.
  modes_->setCurrentIndex(static_cast<int>(state_->mode));
  connect(modes_, &brenk::SegmentedButton::currentIndexChanged, this,
          [this](int index) { setMode(static_cast<BoardGroupMode>(index)); });
  header->addWidget(modes_);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("board_count"));
  count_->setFont(taskFont(this, 13, QFont::Medium));
  count_->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::themeFor(this).colorScheme.onSurfaceVariant.name()));
  header->addWidget(count_);
  header->addStretch(1);
  column->addLayout(header);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("board_scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  // Each column has a scroll bar of its own for its cards, so the outer area scrolls only
  // sideways.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto* row = new QWidget(scroll_);
  row->setObjectName(QStringLiteral("board_columns"));
  row->setAutoFillBackground(false);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(12);

  // The hooks hold the body through a QPointer, so a call that comes after the body has gone does
  // nothing, or gives a null issue.
  QPointer<BoardBody> self(this);
  BoardColumnView::Hooks hooks;
  hooks.issueById = [self](const QString& id) -> std::shared_ptr<brenk::LineItem> {
    return self ? self->ids_.value(id) : nullptr;
  };
  hooks.recordsChanged = [self] {
    if (self) self->placeCards();
  };
  for (const BoardColumnDef& def : boardColumns()) {
    BoardColumnView::Hooks own = hooks;
    const QString title = def.title;
    own.collapsedChanged = [self, title](const QSet<QString>& collapsed) {
      if (self) self->state_->collapsed.insert(title, collapsed);
    };
    auto* view = new BoardColumnView(env_, projectId_, def, std::move(own), row);
    rowLayout->addWidget(view);
    columns_.append(view);
  }
  rowLayout->addStretch(1);
  scroll_->setWidget(row);
  column->addWidget(scroll_, 1);

  // A column with no stored set is given an empty one.
  placeCards();
  for (BoardColumnView* view : columns_) view->restoreCollapsed(state_->collapsed.value(view->column().title));
  // The scroll positions of the body this one replaces, once the rows are laid out.
  QTimer::singleShot(0, this, [this] {
    scroll_->horizontalScrollBar()->setValue(state_->scrollX);
    for (BoardColumnView* view : columns_) view->list()->verticalScrollBar()->setValue(state_->scrollY.value(view->column().title));
  });
}

// The scroll bars can still be read here, because the child widgets are deleted later, in the
// QWidget destructor.
BoardBody::~BoardBody() { saveScroll(); }

void BoardBody::saveScroll() {
  state_->scrollX = scroll_->horizontalScrollBar()->value();
  for (BoardColumnView* view : columns_) state_->scrollY.insert(view->column().title, view->list()->verticalScrollBar()->value());
}

BoardColumnView* BoardBody::column(const QString& title) const {
  for (BoardColumnView* view : columns_) {
    if (view->column().title == title) return view;
  }
  return nullptr;
}

QString BoardBody::countText() const { return count_->text(); }

void BoardBody::setMode(BoardGroupMode mode) {
  if (mode == state_->mode) return;
  // The mode is stored before the selector is moved: if that signals back into setMode, the second
  // call finds the mode equal and returns.
  state_->mode = mode;
  // The collapsed sets belong to the groups of the old mode.
  state_->collapsed.clear();
  if (modes_->currentIndex() != static_cast<int>(mode)) modes_->setCurrentIndex(static_cast<int>(mode));
  placeCards();
}

void BoardBody::placeCards() {
  const IssueRecords leaves = boardLeaves(issues_);
  const QList<IssueRecords> placed = placeBoardLeaves(leaves);
  // Columns and lists are paired by index, so placeBoardLeaves has to return one list per column
  // in the order of boardColumns().
  for (int i = 0; i < columns_.size(); ++i) columns_[i]->setCards(placed[i], state_->mode, ids_);
  count_->setText(QString::number(leaves.size()) + QStringLiteral(" items"));
}

}  // namespace vorta
