/*
 * Shows one board column and turns mouse input on its painted cards into edits of the shared
 * LineItem records. A left press is remembered; release on the same row becomes a click routed by
 * zone to a picker, the postpone menu, navigation or a group toggle, while a longer move starts a
 * QDrag carrying the issue id. The column under the cursor looks that id up through its hooks and
 * decides whether to take the drop. Edits change the record first, call recordsChanged so the
 * board can place its cards again, and undo both if the write is refused. Coroutines hold the
 * column by QPointer, since it may be gone when they resume.
 */
#include "vorta/widgets/board_column_view.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/models/board_column_model.h"
#include "vorta/src/vorta_config.h"
#include "vorta/utils/assignee_diff.h"
#include "vorta/widgets/board_card_delegate.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/issue_tree_view.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

using brenk::LineItem;
using brenk::ProcessingStatus;

namespace {

// Equals the width the column leaves its list: 280 less the 8 px layout margin on each side, 280 -
// 8 - 8 = 264.
constexpr int kBoardDragWidth = 264;

// The drop's write: the record changes first and gets its old status back on a refusal, which
// is logged and goes on to the caller.
QCoro::Task<> writeBoardMove(brenk::ProviderContainer* container, QString projectId, std::shared_ptr<LineItem> issue,
                             ProcessingStatus next, std::function<void()> apply, std::function<void()> revert) {
  // Only the status is sent; the other fields of the record stay out of the write.
  brenk::Json set{{"status", brenk::toWire(next).toStdString()}};
  try {
    co_await writeIssueEdit(*container, projectId, issue, std::move(apply), std::move(revert), std::move(set));
  } catch (...) {
    brenk::logError(QStringLiteral("Failed to move task ") + issue->id + QStringLiteral(" to ") + brenk::toWire(next) +
                    QStringLiteral(": ") + brenk::errorText(std::current_exception()));
    throw;
  }
}

}  // namespace

// ---- BoardDragTracker

BoardDragTracker& BoardDragTracker::instance() {
  static BoardDragTracker tracker;
  return tracker;
}

void BoardDragTracker::end() {
  // Drags are counted, so ended() fires only on the step from 1 to 0: after two begin() calls the
  // first end() is silent and the second emits. An end() without a begin() leaves the count at 0
  // and emits nothing.
  if (active_ > 0 && --active_ == 0) emit ended();
}

// ---- BoardCardList

BoardCardList::BoardCardList(BoardColumnModel* model, BoardCardDelegate* delegate, QWidget* parent)
    : QListView(parent), model_(model), delegate_(delegate) {
  setModel(model);
  setItemDelegate(delegate);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  viewport()->setAttribute(Qt::WA_Hover);
  // List and viewport both refuse drops, so Qt offers a drag over the cards to the nearest
  // ancestor that accepts them, the BoardColumnView. Accepting here would keep the column's drag
  // handlers from running.
  setAcceptDrops(false);
  viewport()->setAcceptDrops(false);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
  viewport()->setCursor(Qt::PointingHandCursor);
}

QRect BoardCardList::cardRect(const QString& issueId) const {
  const int row = model_->rowOfCard(issueId);
  return row < 0 ? QRect() : visualRect(model_->index(row));
}

QPixmap BoardCardList::dragPixmap(const LineItem& issue) const {
  const qreal dpr = devicePixelRatioF();
  const QPixmap card = delegate_->cardPixmap(issue, kBoardDragWidth, dpr);
  // QPixmap::size() counts device pixels, so the copy is as large as the source; setting the ratio
  // before the painter opens makes it draw in logical units. The transparent fill is needed
  // because a new pixmap starts with undefined content.
  QPixmap out(card.size());
  out.setDevicePixelRatio(dpr);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setOpacity(0.9);
  p.drawPixmap(0, 0, card);
  return out;
}

void BoardCardList::mousePressEvent(QMouseEvent* event) {
  // A left press is kept from QListView, which would otherwise start its own press handling; other
  // buttons still reach it. A press on empty space stores an invalid index, which later turns off
  // both drag and click.
  if (event->button() != Qt::LeftButton) return QListView::mousePressEvent(event);
  pressPos_ = event->position().toPoint();
  pressed_ = indexAt(pressPos_);
  event->accept();
}

void BoardCardList::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || !pressed_.isValid()) return QListView::mouseMoveEvent(event);
  // The distance is the sum of both axes: with a start distance of 10, a move of (6, 3) gives 9
  // and is still a click, (6, 4) gives 10 and lifts the card.
  if ((event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
  const QModelIndex index = pressed_;
  // Cleared before the drag so that neither a further move starts a second one nor the release
  // counts as a click. This holds for group headers too: pulling one past the distance neither
  // drags nor toggles it.
  pressed_ = QPersistentModelIndex();
  if (!index.data(BoardColumnModel::IsHeaderRole).toBool()) startCardDrag(index);
}

void BoardCardList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_.isValid()) return QListView::mouseReleaseEvent(event);
  const QModelIndex index = pressed_;
  // The persistent index follows its row if the model changes between press and release, and turns
  // invalid if the row is removed. The press is cleared before the callback, which may change the
  // model.
  pressed_ = QPersistentModelIndex();
  const QPoint pos = event->position().toPoint();
  // Press and release must hit the same row, but the zone is taken from the release point alone.
  if (indexAt(pos) != index) return;
  const QRect rowRect = visualRect(index);
  const BoardCardZone zone = delegate_->zoneAt(rowRect, index, pos);
  if (zone != BoardCardZone::none && onClicked) onClicked(index, static_cast<int>(zone), rowRect);
}

void BoardCardList::startCardDrag(const QModelIndex& index) {
  const auto issue = index.data(BoardColumnModel::IssueRole).value<std::shared_ptr<LineItem>>();
  if (!issue) return;
  const QRect rowRect = visualRect(index);
  // The drag belongs to the window: a drop may rebuild the board (and this list) before exec returns.
  auto* drag = new QDrag(window());
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kIssueMimeType), issue->id.toUtf8());
  drag->setMimeData(mime);
  drag->setPixmap(dragPixmap(*issue));
  drag->setHotSpot(pressPos_ - rowRect.topLeft());
  // exec() runs an event loop until the drag finishes, so this list may be destroyed inside it.
  // The code after exec() therefore uses only locals and the tracker, never a member.
  QPointer<BoardColumnModel> model(model_);
  model_->setDraggedId(issue->id);
  BoardDragTracker::instance().begin();
  drag->exec(Qt::MoveAction);
  // The dragged mark goes before end(), because end() may emit ended() and let a waiting list be
  // applied at once.
  if (model) model->setDraggedId(std::nullopt);
  BoardDragTracker::instance().end();
}

// ---- BoardColumnView

BoardColumnView::BoardColumnView(TaskViewEnv env, QString projectId, BoardColumnDef column, Hooks hooks, QWidget* parent)
    : QFrame(parent), env_(std::move(env)), projectId_(std::move(projectId)), column_(std::move(column)),
      hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("board_column_") + column_.title);
  setFixedWidth(kWidth);
  setAcceptDrops(true);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 10, 8, 4);
  layout->setSpacing(6);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(4, 0, 4, 0);
  header->setSpacing(8);
  auto* dot = new QLabel(this);
  dot->setFixedSize(10, 10);
  dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(semanticEntry(this, column_.accentEntry).name()));
  header->addWidget(dot);
  auto* title = new QLabel(column_.title, this);
  title->setObjectName(QStringLiteral("board_column_title"));
  title->setFont(taskFont(this, 14, QFont::DemiBold));
  header->addWidget(title);
  count_ = new QLabel(QStringLiteral("0"), this);
  count_->setObjectName(QStringLiteral("board_column_count"));
  count_->setFont(taskFont(this, 12, QFont::Medium));
  count_->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
  header->addWidget(count_);
  header->addStretch(1);
  layout->addLayout(header);

  model_ = new BoardColumnModel(column_, this);
  auto* holder = new QWidget(this);
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  // The delegate takes its theme from the holder, not the list: the list needs the delegate in its
  // constructor and does not exist yet.
  delegate_ = new BoardCardDelegate(column_, holder);
  list_ = new BoardCardList(model_, delegate_, holder);
  list_->setObjectName(QStringLiteral("board_cards_") + column_.title);
  list_->onClicked = [this](const QModelIndex& index, int zone, const QRect& rowRect) { onCardClicked(index, zone, rowRect); };
  holderLayout->addWidget(list_, 1);
  empty_ = new QLabel(QStringLiteral("No tasks"), holder);
  empty_->setObjectName(QStringLiteral("board_column_empty"));
  QFont italic = taskFont(this, 13);
  italic.setItalic(true);
  empty_->setFont(italic);
  empty_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  empty_->setContentsMargins(0, 24, 0, 0);
  empty_->setStyleSheet(QStringLiteral("color: %1;").arg(withAlpha255(scheme.onSurfaceVariant, 170).name(QColor::HexArgb)));
  holderLayout->addWidget(empty_, 1);
  layout->addWidget(holder, 1);

  hoverAnimation_ = new QVariantAnimation(this);
  hoverAnimation_->setDuration(120);
  connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    hoverLevel_ = value.toDouble();
    update();
  });
  // Sets the first state, count 0 with "No tasks" shown and the list hidden; it needs the model,
  // the list and both labels to exist.
  refreshCount();
}

QString BoardColumnView::countText() const { return count_->text(); }

// Reads the label's own hidden flag rather than isVisible(), which would be false as long as a
// parent is not shown.
bool BoardColumnView::showsEmptyText() const { return !empty_->isHidden(); }

void BoardColumnView::setCards(const IssueRecords& leaves, BoardGroupMode mode, const IssueIdMap& ids) {
  model_->setCards(leaves, mode, ids);
  refreshCount();
}

// Goes straight to the model without calling collapsedChanged, which is kept for toggles made by
// the user.
void BoardColumnView::restoreCollapsed(const QSet<QString>& collapsed) { model_->setCollapsedGroups(collapsed); }

void BoardColumnView::refreshCount() {
  const bool empty = model_->cards().isEmpty();
  count_->setText(QString::number(model_->cards().size()));
  // The label and the list share one layout with equal stretch, so exactly one of them may be
  // shown or they would split the height.
  empty_->setVisible(empty);
  list_->setVisible(!empty);
}

void BoardColumnView::onCardClicked(const QModelIndex& index, int zone, const QRect& rowRect) {
  // Handled first, since a header is identified by its group key and the code below needs an
  // issue.
  if (static_cast<BoardCardZone>(zone) == BoardCardZone::groupHeader) {
    model_->toggleGroup(index.data(BoardColumnModel::GroupKeyRole).toString());
    if (hooks_.collapsedChanged) hooks_.collapsedChanged(model_->collapsedGroups());
    return;
  }
  const auto issue = index.data(BoardColumnModel::IssueRole).value<std::shared_ptr<LineItem>>();
  if (!issue) return;
  // Built from the same row rectangle the click was tested against, so the picker or menu opens at
  // the piece that was hit.
  const BoardCardLayout layout = delegate_->cardLayout(rowRect, *issue);
  switch (static_cast<BoardCardZone>(zone)) {
    case BoardCardZone::pill: pickStatus(issue, layout.pill); break;
    case BoardCardZone::assignees: pickAssignee(issue, layout.assignees); break;
    case BoardCardZone::postpone: openPostponeMenu(issue, layout.postpone); break;
    case BoardCardZone::card: openIssue(issue); break;
    default: break;
  }
}

// The cards are painted, so a picker has no widget to attach to; this makes an empty one over the
// zone. It lets mouse events through to the list. The caller must delete it, though it also goes
// with the viewport.
QWidget* BoardColumnView::anchorAt(const QRect& zone) {
  auto* anchor = new QWidget(list_->viewport());
  anchor->setObjectName(QStringLiteral("board_anchor"));
  anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
  anchor->setGeometry(zone);
  anchor->show();
  return anchor;
}

void BoardColumnView::writeCardEdit(const std::shared_ptr<LineItem>& issue, std::function<void()> apply,
                                    std::function<void()> revert, brenk::Json set, std::optional<brenk::Json> remove) {
  // The hook is copied because the write can outlast this column; the lambdas below then need no
  // pointer to it.
  const std::function<void()> changed = hooks_.recordsChanged;
  auto applyAndShow = [apply, changed] {
    apply();
    if (changed) changed();
  };
  auto revertAndShow = [revert, changed] {
    revert();
    if (changed) changed();
  };
  // A refusal puts the old value back and goes on to the handler of escaped failures.
  brenk::spawn(writeIssueEdit(*env_.container, projectId_, issue, applyAndShow, revertAndShow, std::move(set),
                              std::move(remove)));
}

void BoardColumnView::pickStatus(const std::shared_ptr<LineItem>& issue, const QRect& zone) {
  QPointer<BoardColumnView> self(this);
  QPointer<QWidget> anchor(anchorAt(zone));
  // The lambda captures nothing and gets its values as parameters, which are copied into the
  // coroutine's frame. Captures would live in the temporary lambda and be gone once the coroutine
  // resumes after the picker.
  brenk::spawn([](QPointer<BoardColumnView> self, QPointer<QWidget> anchor, std::shared_ptr<LineItem> issue) -> QCoro::Task<> {
    const std::optional<ProcessingStatus> picked = co_await showStatusPicker(anchor, issue->status);
    if (anchor) anchor->deleteLater();
    // Closing the picker without a choice, or choosing the current status, writes nothing. The
    // status is read again here, after the wait, so the value to restore is the one in force just
    // before the edit.
    if (!self || !picked || picked == issue->status) co_return;
    const auto old = issue->status;
    const ProcessingStatus chosen = *picked;
    self->writeCardEdit(issue, [issue, chosen] { issue->status = chosen; }, [issue, old] { issue->status = old; },
                        brenk::Json{{"status", brenk::toWire(chosen).toStdString()}});
  }(self, anchor, issue));
}

void BoardColumnView::pickAssignee(const std::shared_ptr<LineItem>& issue, const QRect& zone) {
  QPointer<BoardColumnView> self(this);
  QPointer<QWidget> anchor(anchorAt(zone));
  brenk::spawn([](QPointer<BoardColumnView> self, QPointer<QWidget> anchor, brenk::ProviderContainer* container,
                  std::shared_ptr<LineItem> issue) -> QCoro::Task<> {
    QList<brenk::User> current;
    for (const auto& user : issue->assignedUser) {
      if (user) current << *user;
    }
    const std::optional<PickedUsers> result = co_await showUserPicker(anchor, *container, current);
    if (anchor) anchor->deleteLater();
    if (!self || !result) co_return;
    QList<std::shared_ptr<brenk::User>> picked;
    for (const brenk::User& user : result->picked) picked << std::make_shared<brenk::User>(user);
    // The picked users are compared with the assignees held now, not with the list taken before
    // the picker opened. An empty difference ends here without a write; when only removals remain,
    // an empty object is sent as the set part.
    const AssigneeDiff diff = computeAssigneeDiff(issue->assignedUser, picked);
    if (diff.isEmpty()) co_return;
    const auto old = issue->assignedUser;
    self->writeCardEdit(issue, [issue, picked] { issue->assignedUser = picked; },
                        [issue, old] { issue->assignedUser = old; }, diff.set.value_or(brenk::Json::object()), diff.remove);
  }(self, anchor, env_.container, issue));
}

void BoardColumnView::openPostponeMenu(const std::shared_ptr<LineItem>& issue, const QRect& zone) {
  auto* button = new PostponeMenuButton(env_, issue, projectId_, list_->viewport());
  button->setGeometry(zone);
  const std::function<void()> changed = hooks_.recordsChanged;
  button->setOnChanged([changed] {
    if (changed) changed();
  });
  // The button is never seen: it only supplies the menu. popup() returns at once, so the button
  // must live until the menu hides, and deleteLater() puts its deletion off until control is back
  // in the event loop.
  button->hide();
  QMenu* menu = button->menu();
  connect(menu, &QMenu::aboutToHide, button, &QObject::deleteLater);
  menu->popup(list_->viewport()->mapToGlobal(zone.bottomLeft()));
}

void BoardColumnView::openIssue(const std::shared_ptr<LineItem>& issue) {
  const QString path = VortaConfig::of(this).resolve(QStringLiteral("/projects/") + projectId_ +
                                                     QStringLiteral("/issues/") + issue->id);
  // push is preferred and go is the fallback; with neither set, the click does nothing.
  if (env_.navigation.push) {
    env_.navigation.push(path, QVariant());
  } else if (env_.navigation.go) {
    env_.navigation.go(path);
  }
}

void BoardColumnView::handleDrop(const std::shared_ptr<LineItem>& issue) {
  if (!issue || !column_.canAccept(issue->status)) return;
  // Taken before the write starts, because apply overwrites the status in the shared record and
  // revert needs the earlier one, which may be unset.
  const std::optional<ProcessingStatus> old = issue->status;
  const ProcessingStatus next = column_.dropStatus();
  const std::function<void()> changed = hooks_.recordsChanged;
  auto apply = [issue, next, changed] {
    issue->status = next;
    if (changed) changed();
  };
  auto revert = [issue, old, changed] {
    issue->status = old;
    if (changed) changed();
  };
  QPointer<BoardColumnView> self(this);
  brenk::spawnFor(
      this, writeBoardMove(env_.container, projectId_, issue, next, apply, revert), [] {},
      [self](std::exception_ptr failure) {
        showTaskError(self, QStringLiteral("Failed to move task: ") + brenk::errorText(failure));
      });
}

std::shared_ptr<LineItem> BoardColumnView::draggedIssue(const QMimeData* mime) const {
  const QString type = QString::fromLatin1(kIssueMimeType);
  // Drags of another format, or a column without the lookup hook, give null, which the drag
  // handlers treat as a refusal.
  if (!mime || !mime->hasFormat(type) || !hooks_.issueById) return nullptr;
  return hooks_.issueById(QString::fromUtf8(mime->data(type)));
}

void BoardColumnView::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  hoverAnimation_->stop();
  // Starts from the present level so a reversal does not jump: leaving at 0.4 fades from 0.4 to 0,
  // again over the full 120 ms.
  hoverAnimation_->setStartValue(hoverLevel_);
  hoverAnimation_->setEndValue(hovered ? 1.0 : 0.0);
  hoverAnimation_->start();
}

void BoardColumnView::dragEnterEvent(QDragEnterEvent* event) {
  const auto issue = draggedIssue(event->mimeData());
  if (!issue || !column_.canAccept(issue->status)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
  setHovered(true);
}

void BoardColumnView::dragMoveEvent(QDragMoveEvent* event) {
  // hovered_ holds the decision made on entry, which saves looking up the record at each move.
  if (!hovered_) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void BoardColumnView::dragLeaveEvent(QDragLeaveEvent*) { setHovered(false); }

void BoardColumnView::dropEvent(QDropEvent* event) {
  // Qt sends no leave event after a drop, so the tint must be ended here, also when the drop is
  // refused below.
  setHovered(false);
  const auto issue = draggedIssue(event->mimeData());
  // Checked anew because the record may have changed status since the drag entered.
  if (!issue || !column_.canAccept(issue->status)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
  handleDrop(issue);
}

void BoardColumnView::paintEvent(QPaintEvent*) {
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const brenk::ColorScheme& scheme = theme.colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 2 px border is centred on the path; the 1 px inset keeps its outer half inside the widget.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath path;
  path.addRoundedRect(box, 12, 12);
  p.fillPath(path, theme.brightness == brenk::Brightness::dark ? scheme.surfaceContainer : scheme.surfaceContainerLow);
  if (hoverLevel_ > 0) {
    const QColor accent = semanticEntry(this, column_.accentEntry);
    // The level scales both alphas: at 0.5 the fill gets 12 and the border 127, at 1 they get 25
    // and 255.
    p.fillPath(path, withAlpha255(accent, static_cast<int>(25 * hoverLevel_)));
    p.setPen(QPen(withAlpha255(accent, static_cast<int>(255 * hoverLevel_)), 2));
    p.drawPath(path);
  }
}

}  // namespace vorta
