/*
 * Shows the snapshots of an assessment page by page over its host window, as a centred card or, in
 * a narrow window, as a full page, and lets the user create, open or restore one. The state sits
 * in plain members, and a change to them becomes visible through rebuild(), which replaces the
 * card's widgets and ends in place(). Loading, creating and restoring are coroutines with one
 * pattern: set a flag, rebuild, wait, check that the dialog still exists, clear the flag, then
 * rebuild or close. show() starts it all by loading page 0.
 */
#include "kestrova/screens/assessments/snapshots/snapshots_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/services/api/assessments_api.h"
#include "kestrova/services/providers/snapshot_providers.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kSnapshotsGlyph = 0xE3AF;  // camera
constexpr char16_t kSnapshotsRestoreGlyph = 0xE889;
constexpr char16_t kSnapshotsCreateGlyph = 0xE145;
constexpr int kSnapshotsMaxWidth = 500;
constexpr int kSnapshotsMaxHeight = 600;
const QString kSnapshotsTenderCategory = QStringLiteral("TENDERASSESSMENT");

// A row that opens its snapshot when clicked outside its restore button.
class SnapshotRow : public QFrame {
 public:
  std::function<void()> onClick;
  using QFrame::QFrame;

 protected:
  // The restore button takes its own presses, so clicking it does not open the snapshot too. A
  // release outside the row is ignored, which lets the user cancel by dragging off. `onClick` may
  // dismiss the dialog that holds this row; that is possible here because dismiss() defers the
  // deletion.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
  }
};

}  // namespace

int snapshotsPageCount(qint64 totalCount) {
  // Rounds up: with a page size of 20, 40 snapshots give (40 + 19) / 20 = 2 pages and 41 give 3.
  // Zero or a negative total gives no page.
  return totalCount <= 0 ? 0 : int((totalCount + SnapshotsDialog::kPageSize - 1) / SnapshotsDialog::kPageSize);
}

QString snapshotsCountText(const SnapshotsCountInputs& in) {
  // Loading comes first because the total still belongs to the previous reply while a new page is
  // on its way.
  if (in.loading) return QStringLiteral("Loading...");
  if (in.totalCount == 0) return QStringLiteral("0 snapshots");
  if (snapshotsPageCount(in.totalCount) > 1) {
    // Pages count from 0 and the text from 1. With a page size of 20, page 1 showing 5 of 25
    // snapshots reads 21 to 25; the end uses the rows shown, so a short last page does not claim
    // more than it has. The cast makes the product 64 bits wide.
    const qint64 first = qint64(in.currentPage) * SnapshotsDialog::kPageSize + 1;
    const qint64 last = qint64(in.currentPage) * SnapshotsDialog::kPageSize + in.shownOnPage;
    return QStringLiteral("%1\u2013%2 of %3 snapshots").arg(first).arg(last).arg(in.totalCount);
  }
  return QStringLiteral("%1 snapshot%2").arg(in.totalCount).arg(in.totalCount == 1 ? QString() : QStringLiteral("s"));
}

QString snapshotDateText(const std::optional<brenk::DateTime>& createdAt) {
  if (!createdAt) return QStringLiteral("Unknown date");
  // The locale is fixed, so month names and AM or PM read the same whatever the system's language;
  // the time is turned into local time first, and 15:07 reads 3:07 PM.
  return QLocale(QLocale::English, QLocale::UnitedStates)
      .toString(createdAt->toLocal().toQDateTime(), QStringLiteral("MMM d, yyyy h:mm AP"));
}

QString snapshotPath(const brenk::Assessment& snapshot) {
  // A snapshot without a category compares unequal and takes the general path, which is why
  // navigateTo() fills in a missing category before it calls this.
  return snapshot.category == kSnapshotsTenderCategory ? QStringLiteral("/assessments/tender/") + snapshot.id
                                              : QStringLiteral("/assessments/") + snapshot.id;
}

SnapshotsDialog* SnapshotsDialog::show(QWidget* context, brenk::ProviderContainer& container,
                                       brenk::Assessment assessment, std::function<void()> onRestored,
                                       std::function<void()> onSnapshotCreated) {
  QWidget* window = context ? context->window() : nullptr;
  // Without a window there is nothing to cover: no dialog is made, and the caller gets null.
  if (!window) return nullptr;
  auto* dialog = new SnapshotsDialog(window, container, std::move(assessment), std::move(onRestored),
                                     std::move(onSnapshotCreated));
  // Named with its class because the static show() of this class hides the inherited one.
  dialog->QWidget::show();
  dialog->raise();
  // Comes after the dialog is visible, so the spinner that a load puts up is seen. The constructor
  // alone loads nothing.
  dialog->loadPage(0);
  return dialog;
}

SnapshotsDialog::SnapshotsDialog(QWidget* window, brenk::ProviderContainer& container, brenk::Assessment assessment,
                                 std::function<void()> onRestored, std::function<void()> onSnapshotCreated)
    : QWidget(window),
      container_(container),
      assessment_(std::move(assessment)),
      onRestored_(std::move(onRestored)),
      onSnapshotCreated_(std::move(onSnapshotCreated)) {
  setObjectName(QStringLiteral("snapshotsDialog"));
  card_ = new QFrame(this);
  card_->setObjectName(QStringLiteral("snapshotsCard"));
  column_ = new QVBoxLayout(card_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // The dialog is a child placed by hand, so it does not follow the window by itself; watching the
  // window's resize events keeps it covering the whole window.
  window->installEventFilter(this);
  // Set before the next two calls, since both place() and rebuild() read it.
  narrow_ = isMobileWidth(window->width());
  place();
  rebuild();
}

// Loading is looked at before the error because runLoad() leaves the old error in place until its
// reply arrives; a retry therefore reads "Loading..." and not blank.
QString SnapshotsDialog::countText() const {
  // A page that failed to load has no count.
  if (!loading_ && loadError_) return QString();
  return snapshotsCountText({loading_, totalCount_, currentPage_, int(snapshots_.size())});
}

bool SnapshotsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    const bool narrow = isMobileWidth(parentWidget()->width());
    // An ordinary resize needs just a new position. Building the widgets again is kept for a
    // change between the two forms, and rebuild() then places the card once more with the new
    // form.
    place();
    if (narrow != narrow_) {
      narrow_ = narrow;
      rebuild();
    }
  }
  // The event is passed on, so the window still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

// Presses on rows and labels arrive here too, because those widgets leave them unhandled; the test
// against the card keeps them from closing the dialog. In the page form the card fills the dialog,
// so there is no outside to click.
void SnapshotsDialog::mousePressEvent(QMouseEvent* event) {
  // A click outside the card closes the dialog form.
  if (!narrow_ && !card_->geometry().contains(event->position().toPoint())) {
    dismiss();
    return;
  }
  QWidget::mousePressEvent(event);
}

void SnapshotsDialog::paintEvent(QPaintEvent*) {
  // In the page form the card hides everything behind it, so there is nothing to dim.
  if (narrow_) return;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void SnapshotsDialog::place() {
  QWidget* host = parentWidget();
  setGeometry(host->rect());
  // Both are tested because eventFilter() calls this before it updates `narrow_`, so the flag can
  // be one step behind the width.
  if (narrow_ || isMobileWidth(host->width())) {
    card_->setGeometry(rect());
  } else {
    // The 48 pixels leave a margin of at least 24 on either side.
    const int width = std::min(kSnapshotsMaxWidth, host->width() - 48);
    // The card shrinks to its content, up to the dialog's height.
    int wanted = 0;
    for (int i = 0; i < column_->count(); ++i) {
      QLayoutItem* item = column_->itemAt(i);
      // The larger of the two keeps room for the minimum heights that buildBody() sets. The column
      // has no margins and no spacing, so the plain sum is its full height.
      wanted += std::max(item->sizeHint().height(), item->minimumSize().height());
    }
    // In a host of 1200 by 500 with content 700 high, the height is the least of 600, 452 and 700,
    // so 452, and the card sits at 350 from the left and 24 from the top.
    const int height = std::min({kSnapshotsMaxHeight, host->height() - 48, wanted});
    card_->setGeometry((host->width() - width) / 2, (host->height() - height) / 2, width, height);
  }
}

void SnapshotsDialog::dismiss() {
  hide();
  // The deletion waits for the event loop because the call often comes from a click on a widget
  // inside the dialog. Hiding makes it vanish at once, and a coroutine still waiting finds its
  // QPointer null after the deletion.
  deleteLater();
}

void SnapshotsDialog::rebuild() {
  const auto& theme = brenk::currentTheme();
  const auto& cs = theme.colorScheme;
  card_->setStyleSheet(QStringLiteral("#snapshotsCard { background: %1; border-radius: %2px; }")
                           .arg(brenk::cssColor(cs.surface))
                           .arg(narrow_ ? 0 : 16));
  while (QLayoutItem* item = column_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // The click that led here may come from one of these widgets, such as Retry or Next, so they
      // are deleted later and not now. Hiding them first keeps them from showing through the new
      // ones.
      w->hide();
      w->deleteLater();
    }
    // takeAt() hands over the layout item, which does not own its widget, so the two are released
    // separately.
    delete item;
  }
  // The old buttons are on their way out. The pager's two pointers stay null when there is just
  // one page or none.
  create_ = nullptr;
  next_ = previous_ = nullptr;

  // The heading: a header row in the dialog form, an app bar in the page form.
  auto* header = new QWidget(card_);
  header->setObjectName(QStringLiteral("snapshotsHeader"));
  auto* headRow = new QHBoxLayout(header);
  headRow->setContentsMargins(narrow_ ? 8 : 20, 12, 12, 12);
  headRow->setSpacing(12);
  auto* close = pageIconButton(PageGlyph::close, QStringLiteral("Close"), cs.onSurfaceVariant, 22, header);
  close->setObjectName(QStringLiteral("closeSnapshots"));
  connect(close, &QToolButton::clicked, this, &SnapshotsDialog::dismiss);
  // The same button closes both forms: at the left as in an app bar here, at the right end of the
  // header in the dialog form.
  if (narrow_) headRow->addWidget(close);
  if (!narrow_) {
    auto* badge = pageIcon(kSnapshotsGlyph, cs.primary, 22, header);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    // Added to the icon's style sheet, not set in its place, so the rules it came with stay.
    badge->setStyleSheet(badge->styleSheet() + QStringLiteral(" QLabel { background: %1; border-radius: 10px; }")
                                                   .arg(brenk::cssColor(brenk::theme::withAlpha(cs.primary, 0.12))));
    headRow->addWidget(badge);
  }
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(pageText(QStringLiteral("Snapshots"), 18, 700, cs.onSurface, header));
  auto* count = pageText(countText(), 13, 400, cs.onSurfaceVariant, header);
  count->setObjectName(QStringLiteral("snapshotsCount"));
  titles->addWidget(count);
  headRow->addLayout(titles, 1);
  if (!narrow_) headRow->addWidget(close, 0, Qt::AlignTop);
  column_->addWidget(header);
  column_->addWidget(pageDivider(Qt::Horizontal, card_));

  auto* createHolder = new QWidget(card_);
  auto* createRow = new QHBoxLayout(createHolder);
  createRow->setContentsMargins(16, 12, 16, 12);
  // While a snapshot is being made the button has neither text nor icon, which leaves its middle
  // free for the ring added below.
  create_ = pageButton(creating_ ? QString() : QStringLiteral("Create Snapshot"), "filled", creating_ ? 0 : kSnapshotsCreateGlyph,
                       createHolder);
  create_->setObjectName(QStringLiteral("createSnapshot"));
  create_->setMinimumHeight(40);
  // Disabled while creating, so a second click cannot start another snapshot alongside the first.
  create_->setEnabled(!creating_);
  if (creating_) {
    auto* ring = new brenk::ProgressRing(18, 2.0, cs.onPrimary, create_);
    auto* inner = new QHBoxLayout(create_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(ring, 0, Qt::AlignCenter);
  }
  connect(create_, &QPushButton::clicked, this, [this] { brenk::spawn(runCreate()); });
  createRow->addWidget(create_);
  column_->addWidget(createHolder);
  column_->addWidget(pageDivider(Qt::Horizontal, card_));

  // The stretch gives the body the height left over, so the header stays at the top and the pager
  // and footer at the bottom.
  column_->addWidget(buildBody(), 1);

  // Counted from the last reply that succeeded, so the pager stays in place while another page
  // loads.
  const int pages = snapshotsPageCount(totalCount_);
  if (pages > 1) {
    column_->addWidget(pageDivider(Qt::Horizontal, card_));
    auto* bar = new QWidget(card_);
    bar->setObjectName(QStringLiteral("snapshotsPagination"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 6, 12, 6);
    previous_ = pageIconButton(PageGlyph::chevronLeft, QStringLiteral("Previous"), cs.onSurface, 22, bar);
    previous_->setObjectName(QStringLiteral("previousSnapshots"));
    // With three pages, numbered 0 to 2, this button is off on page 0 and the next one on page 2,
    // which keeps the page they ask for in range.
    previous_->setEnabled(currentPage_ >= 1);
    connect(previous_, &QToolButton::clicked, this, [this] { loadPage(currentPage_ - 1); });
    next_ = pageIconButton(PageGlyph::chevronRight, QStringLiteral("Next"), cs.onSurface, 22, bar);
    next_->setObjectName(QStringLiteral("nextSnapshots"));
    next_->setEnabled(currentPage_ < pages - 1);
    connect(next_, &QToolButton::clicked, this, [this] { loadPage(currentPage_ + 1); });
    for (QToolButton* b : {previous_, next_}) {
      // The icon was made in the full colour, so a disabled button gets a fainter one.
      if (!b->isEnabled()) b->setIcon(brenk::iconFontIcon(b == previous_ ? PageGlyph::chevronLeft : PageGlyph::chevronRight,
                                                          brenk::theme::withAlpha(cs.onSurface, 0.3), 22));
    }
    auto* pageLabel = pageText(QStringLiteral("Page %1 of %2").arg(currentPage_ + 1).arg(pages), 13, 500, cs.onSurface, bar);
    pageLabel->setObjectName(QStringLiteral("snapshotsPage"));
    barRow->addStretch(1);
    barRow->addWidget(previous_);
    barRow->addWidget(pageLabel);
    barRow->addWidget(next_);
    barRow->addStretch(1);
    column_->addWidget(bar);
  }
  if (!narrow_) {
    column_->addWidget(pageDivider(Qt::Horizontal, card_));
    auto* footer = new QWidget(card_);
    auto* footRow = new QHBoxLayout(footer);
    footRow->setContentsMargins(16, 8, 16, 10);
    footRow->addStretch(1);
    auto* done = pageButton(QStringLiteral("Close"), "text", 0, footer);
    done->setObjectName(QStringLiteral("closeSnapshotsFooter"));
    connect(done, &QPushButton::clicked, this, &SnapshotsDialog::dismiss);
    footRow->addWidget(done);
    column_->addWidget(footer);
  }
  // Shown now (not on the layout's next turn), so the card can be measured.
  for (int i = 0; i < column_->count(); ++i) {
    // The layout item of a hidden widget reports an empty size, and place() would then add up zero
    // for it.
    if (QWidget* w = column_->itemAt(i)->widget()) w->show();
  }
  // Comes last, since the height of the card depends on the widgets just added.
  place();
}

// Picks one view in the order loading, error, empty, rows. Loading goes first because the list and
// the error of the previous load are still held while a new one runs.
QWidget* SnapshotsDialog::buildBody() {
  const auto& cs = brenk::currentTheme().colorScheme;
  if (loading_) {
    auto* spinner = pageSpinner(card_, 32);
    spinner->setObjectName(QStringLiteral("snapshotsLoading"));
    spinner->setMinimumHeight(160);
    return spinner;
  }
  if (loadError_) {
    auto* retry = pageButton(QStringLiteral("Retry"), "filled");
    retry->setObjectName(QStringLiteral("retrySnapshots"));
    const int page = currentPage_;
    connect(retry, &QPushButton::clicked, this, [this, page] { loadPage(page); });
    auto* view = pageMessage(PageGlyph::error, cs.error, QStringLiteral("Failed to load snapshots: ") + *loadError_,
                             QString(), retry, card_);
    view->setObjectName(QStringLiteral("snapshotsError"));
    view->setMinimumHeight(200);
    return view;
  }
  if (snapshots_.isEmpty()) {
    auto* view = pageMessage(kSnapshotsGlyph, brenk::theme::withAlpha(cs.onSurfaceVariant, 0.4),
                             QStringLiteral("No snapshots yet"),
                             QStringLiteral("Create a snapshot to save the current state of this assessment."), nullptr,
                             card_);
    view->setObjectName(QStringLiteral("snapshotsEmpty"));
    view->setMinimumHeight(200);
    return view;
  }
  // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (int i = 0; i < snapshots_.size(); ++i) {
    if (i > 0) rows->addWidget(pageDivider(Qt::Horizontal, list));
    rows->addWidget(buildRow(i));
  }
  rows->addStretch(1);
  auto* scroll = new QScrollArea(card_);
  scroll->setObjectName(QStringLiteral("snapshotsList"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(list);
  list->adjustSize();
  // A scroll area does not ask for its content's full height by itself, so the card would come out
  // too short. Rows adding up to 180 pixels ask for 180; rows adding up to 600 ask for 360 and
  // scroll.
  scroll->setMinimumHeight(std::min(list->sizeHint().height(), 360));
  return scroll;
}

QWidget* SnapshotsDialog::buildRow(int row) {
  const auto& cs = brenk::currentTheme().colorScheme;
  const brenk::Assessment& snapshot = snapshots_[row];
  auto* tile = new SnapshotRow;
  tile->setObjectName(QStringLiteral("snapshotRow"));
  tile->setCursor(Qt::PointingHandCursor);
  // Holds the row's index, not the snapshot. The index fits the list this row was built from; new
  // data brings a rebuild and new rows, and openSnapshot() checks the range besides.
  tile->onClick = [this, row] { openSnapshot(row); };
  auto* line = new QHBoxLayout(tile);
  line->setContentsMargins(16, 10, 12, 10);
  line->setSpacing(12);
  auto* icon = pageIcon(kSnapshotsGlyph, cs.onSurfaceVariant, 20, tile);
  icon->setFixedSize(36, 36);
  icon->setAlignment(Qt::AlignCenter);
  icon->setStyleSheet(icon->styleSheet() + QStringLiteral(" QLabel { background: %1; border-radius: 8px; }")
                                               .arg(brenk::cssColor(cs.surfaceContainerHigh)));
  line->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  const QString name = snapshot.name && !snapshot.name->isEmpty() ? *snapshot.name : QStringLiteral("Snapshot");
  auto* title = pageText(name, 14, 500, cs.onSurface, tile);
  title->setObjectName(QStringLiteral("snapshotName"));
  // Together with the Ignored policy this lets a long name be narrower than its text instead of
  // widening the list, which has no horizontal scroll bar; the tooltip shows the name in full.
  title->setMinimumWidth(1);
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  title->setToolTip(name);
  texts->addWidget(title);
  auto* date = pageText(snapshotDateText(snapshot.createdAt), 12, 400, cs.onSurfaceVariant, tile);
  date->setObjectName(QStringLiteral("snapshotDate"));
  texts->addWidget(date);
  line->addLayout(texts, 1);
  // While a restore runs the rows are built without this button, so no second restore can be
  // started from them.
  if (!restoring_) {
    auto* restoreButton = pageIconButton(kSnapshotsRestoreGlyph, QStringLiteral("Restore to this snapshot"), cs.primary, 20, tile);
    restoreButton->setObjectName(QStringLiteral("restoreSnapshot"));
    connect(restoreButton, &QToolButton::clicked, this, [this, row] { restore(row); });
    line->addWidget(restoreButton);
  }
  line->addWidget(pageIcon(PageGlyph::chevronRight, cs.onSurfaceVariant, 20, tile));
  return tile;
}

void SnapshotsDialog::loadPage(int page) { brenk::spawn(runLoad(page)); }

QCoro::Task<> SnapshotsDialog::runLoad(int page) {
  // The user can close the dialog while a request is out. After a wait, no member may be touched
  // until this pointer has been checked.
  QPointer<SnapshotsDialog> self(this);
  brenk::ProviderContainer& container = container_;
  // Needed after the first wait and before the check, when the dialog may be gone, so it is a
  // local copy.
  const QString assessmentId = assessment_.id;
  loading_ = true;
  // Shows the spinner before the first wait; the list, total and page number stay as they were.
  rebuild();
  std::exception_ptr failure;
  AssessmentSnapshotsPage reply;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container.future(brenk::httpClientControllerProvider);
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    const AssessmentsApi api(http);
    // The list is asked for by offset: with a page size of 20, page 2 starts at 40.
    QCoro::Task<AssessmentSnapshotsPage> list = api.listSnapshots(assessmentId, qint64(page) * kPageSize);
    reply = co_await std::move(list);
  } catch (...) {
    // Kept for later, so success and failure both pass the check that the dialog still exists.
    failure = std::current_exception();
  }
  if (!self) co_return;
  loading_ = false;
  if (failure) {
    // A failed load says so, with "Retry"; the count waits for a page that loads.
    loadError_ = brenk::errorText(failure);
  } else {
    loadError_.reset();
    // List, total and page number change together and only on success, so the count text and the
    // pager describe the same reply.
    snapshots_ = reply.snapshots;
    totalCount_ = reply.totalCount;
    currentPage_ = page;
  }
  rebuild();
}

void SnapshotsDialog::navigateTo(brenk::Assessment snapshot) {
  // The category decides the path, so a snapshot that came without one takes that of its
  // assessment. The argument is a copy, and the list entry stays as it was.
  if (!snapshot.category) snapshot.category = assessment_.category;
  const QString path = snapshotPath(snapshot);
  std::shared_ptr<AppRouter> router = container_.read(authRouterProvider);
  // The dialog closes even when there is no router to push to. The lines below can still run,
  // since the deletion waits for the event loop.
  dismiss();
  if (!router) return;
  brenk::RouteExtraMap extra;
  extra[QStringLiteral("assessment")] = snapshot;
  extra[QStringLiteral("isSnapshot")] = true;
  router->push(path, extra);
}

void SnapshotsDialog::openSnapshot(int row) {
  if (row < 0 || row >= snapshots_.size()) return;
  navigateTo(snapshots_[row]);
}

QCoro::Task<> SnapshotsDialog::runCreate() {
  QPointer<SnapshotsDialog> self(this);
  SnapshotController& controller = container_.notifier(snapshotControllerProvider);
  // A copy in the coroutine's own frame, which stays valid through the wait even if the dialog
  // goes.
  const brenk::Assessment assessment = assessment_;
  creating_ = true;
  rebuild();
  std::exception_ptr failure;
  QString snapshotId;
  try {
    QCoro::Task<QString> create = controller.createSnapshot(assessment);
    snapshotId = co_await std::move(create);
  } catch (...) {
    failure = std::current_exception();
  }
  // If the dialog was closed meanwhile, it ends here: no toast, no callback and no navigation.
  if (!self) co_return;
  creating_ = false;
  if (failure) {
    showErrorToast(this, QStringLiteral("Failed to create snapshot: ") + brenk::errorText(failure));
    // Brings back the button with its text, enabled, for another try. The success path needs no
    // rebuild because navigateTo() closes the dialog.
    rebuild();
    co_return;
  }
  if (onSnapshotCreated_) onSnapshotCreated_();
  // The controller returns just an id, so this record carries that and the category of the source
  // assessment, which is enough to choose the path.
  brenk::Assessment created(snapshotId);
  created.category = assessment.category;
  navigateTo(created);
}

void SnapshotsDialog::restore(int row) {
  if (row < 0 || row >= snapshots_.size()) return;
  // The id is read now and passed by value, so a list that changes while the question is open
  // cannot change which snapshot is restored.
  brenk::spawn(runRestore(snapshots_[row].id));
}

QCoro::Task<> SnapshotsDialog::runRestore(QString snapshotId) {
  QPointer<SnapshotsDialog> self(this);
  SnapshotController& controller = container_.notifier(snapshotControllerProvider);
  const brenk::Assessment assessment = assessment_;
  QCoro::Task<bool> ask = DialogUtils::confirm(
      this, QStringLiteral("Restore from Snapshot"),
      QStringLiteral("Restore assessment to this snapshot? A backup of the current state will be created automatically."),
      QStringLiteral("Restore"), kSnapshotsRestoreGlyph);
  const bool yes = co_await std::move(ask);
  // The dialog may go while the question is open, so a "yes" alone is not enough. The flag is set
  // after this point, which leaves nothing to undo when the user declines.
  if (!yes || !self) co_return;
  restoring_ = true;
  rebuild();
  std::exception_ptr failure;
  try {
    QCoro::Task<QString> run = controller.restoreFromSnapshot(assessment, snapshotId);
    co_await std::move(run);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  restoring_ = false;
  if (failure) {
    showErrorToast(this, QStringLiteral("Failed to restore: ") + brenk::errorText(failure));
    // The dialog stays open after a failure, and this gives the rows their restore buttons back.
    rebuild();
    co_return;
  }
  if (onRestored_) onRestored_();
  // Fetched before closing, because the success message goes on the host window; the dialog itself
  // is hidden by then.
  QWidget* window = parentWidget();
  dismiss();
  showSuccessToast(window, QStringLiteral("Assessment restored from snapshot"));
}

}  // namespace kestrova
