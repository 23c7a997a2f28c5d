/*
 * Shows one assessment as one of four stacked pages: loading, error, the tabbed workspace or a
 * full-page measurement view. The controller state for the assessment's id drives it all: each
 * change reaches render(), which picks the page, works out the edit rights and hands fresh data
 * and callbacks to the header and tabs. User actions go to the actions object or the controller
 * instead of changing the page directly. A wide and a narrow tab bar share one content stack, and
 * narrow_ decides which bar is obeyed. The first load starts after the screen is first shown.
 */
#include "kestrova/screens/assessments/tender/tender_assessment_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/providers/chat/go_agent_session_providers.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "brenk_common/providers/auth_controller.h"
#include "kestrova/screens/assessments/line_items/line_items_tab.h"
#include "kestrova/screens/assessments/measurement/image_measurement_content.h"
#include "kestrova/screens/assessments/quotes/customer_quotes_tab.h"
#include "kestrova/screens/assessments/quotes/quote_requests_tab.h"
#include "kestrova/screens/assessments/tender/tender_workspace_actions.h"
#include "kestrova/screens/assessments/tender/tender_workspace_chat.h"
#include "kestrova/screens/assessments/widgets/files_tab_view.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/screens/assessments/tender/widgets/elided_label.h"
#include "kestrova/screens/assessments/tender/widgets/overview_tab.h"
#include "kestrova/screens/assessments/tender/widgets/tender_header.h"
#include "kestrova/screens/assessments/tender/widgets/tender_measure_tab.h"
#include "kestrova/screens/reports/reports_tab.h"
#include "kestrova/services/chat/tender_workspace_link.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/services/providers/line_items_provider.h"
#include "kestrova/services/providers/rbac_provider.h"
#include "kestrova/services/providers/tender_assessment_provider.h"
#include "kestrova/widgets/toast.h"
#include "kestrova/widgets/layouts/header_tab_bar.h"

namespace kestrova {

namespace {

// Entry i is the narrow-bar position of wide tab i, so wide 1 (Measure) sits at narrow 3 (Preview)
// and wide 2 (Line Items) at narrow 1 (Items). Narrow 2, Chat, is missing because no wide tab
// matches it. A tab that is added or moved needs this table, both label lists and the order of the
// content pages changed together.
constexpr std::array<int, TenderAssessmentDetailScreen::kWideTabCount> kTenderNarrowOfWide{0, 3, 1, 4, 5, 6, 7, 8, 9};
// The chat page is added to the content stack after the wide tabs' pages, so its index equals
// their count.
constexpr int kTenderChatContent = TenderAssessmentDetailScreen::kWideTabCount;
// This and the next constant are wide positions; switchToTab() translates them when the narrow bar
// is in use.
constexpr int kTenderMeasureTab = 1;
constexpr int kTenderLineItemsTab = 2;
constexpr char16_t kTenderSnapshotGlyph = 0xE3AF;  // camera
constexpr char16_t kTenderErrorGlyph = 0xE000;

// The order must match the pages added to contents_, because a wide tab's index is used directly
// as the page index. The list is built on the first call and kept, so its translations are those
// in force at that moment.
const QStringList& tenderWideLabels() {
  static const QStringList labels{QObject::tr("Overview"), QObject::tr("Measure"),  QObject::tr("Line Items"),
                                  QObject::tr("Files"),    QObject::tr("Team"),     QObject::tr("Memory"),
                                  QObject::tr("Reports"),  QObject::tr("Quote Requests"), QObject::tr("Customer Quotes")};
  return labels;
}

// These positions are the values stored in kTenderNarrowOfWide, with Chat at 2 as the one entry
// without a wide tab.
const QStringList& tenderNarrowLabels() {
  static const QStringList labels{QObject::tr("Overview"), QObject::tr("Items"),   QObject::tr("Chat"),
                                  QObject::tr("Preview"),  QObject::tr("Files"),   QObject::tr("Team"),
                                  QObject::tr("Memory"),   QObject::tr("Reports"), QObject::tr("Quote Requests"),
                                  QObject::tr("Customer Quotes")};
  return labels;
}

}  // namespace

// Searches the table backwards: narrow 3 is found at wide 1, while narrow 2 (Chat) or an index out
// of range matches nothing and gives nullopt.
std::optional<int> TenderAssessmentDetailScreen::wideIndexOfNarrowTab(int narrowIndex) {
  for (int wide = 0; wide < kWideTabCount; ++wide) {
    if (kTenderNarrowOfWide[wide] == narrowIndex) return wide;
  }
  return std::nullopt;
}

// Clamping keeps the table access in range, so -1, which a tab bar reports when it has no current
// tab, gives the Overview position 0.
int TenderAssessmentDetailScreen::narrowIndexOfWideTab(int wideIndex) {
  return kTenderNarrowOfWide[std::clamp(wideIndex, 0, kWideTabCount - 1)];
}

// Builds all pages up front, then connects signals and state, and lays out last. That order
// matters because render() and applyLayout() use the header, tabs, contents and chat without null
// checks.
TenderAssessmentDetailScreen::TenderAssessmentDetailScreen(brenk::ProviderContainer& container,
                                                           brenk::Assessment assessment, bool isSnapshot,
                                                           std::function<void()> onBack, QWidget* parent)
    : QWidget(parent),
      container_(&container),
      assessment_(std::move(assessment)),
      isSnapshot_(isSnapshot),
      onBack_(std::move(onBack)) {
  // The callback takes a wide tab index, so the actions object need not know which layout is
  // showing.
  actions_ = new TenderWorkspaceActions(this, container, assessment_.id, [this](int wide) { switchToTab(wide); });
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  outer->addWidget(pages_);

  loadingPage_ = new QWidget(pages_);
  {
    auto* column = new QVBoxLayout(loadingPage_);
    column->addStretch();
    auto* progress = new QProgressBar(loadingPage_);
    // An empty range makes the bar a busy indicator, as no progress figure is available.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    column->addWidget(progress, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(new QLabel(tr("Loading tender assessment..."), loadingPage_), 0, Qt::AlignHCenter);
    column->addStretch();
  }
  pages_->addWidget(loadingPage_);

  errorPage_ = new QWidget(pages_);
  {
    auto* column = new QVBoxLayout(errorPage_);
    column->addStretch();
    auto* icon = new QLabel(errorPage_);
    icon->setPixmap(brenk::iconFontIcon(kTenderErrorGlyph, scheme.error, 64).pixmap(64, 64));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(tr("Error loading assessment"), errorPage_);
    QFont font = title->font();
    // A font sized in pixels reports a point size of -1, so the scaling uses whichever unit is
    // set: 10 pt becomes 13 pt, and 13 px becomes 16 px after truncation.
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.3);
  else font.setPixelSize(int(font.pixelSize() * 1.3));
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title, 0, Qt::AlignHCenter);
    errorText_ = new QLabel(errorPage_);
    errorText_->setWordWrap(true);
    errorText_->setAlignment(Qt::AlignHCenter);
    errorText_->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    column->addWidget(errorText_);
    auto* back = new QPushButton(brenk::iconFontIcon(brenk::IconGlyph::arrowBack, scheme.onPrimary, 18),
                                 tr("Back to Assessments"), errorPage_);
    back->setDefault(true);
    connect(back, &QPushButton::clicked, this, [this] {
      // The host may pass no callback, and calling an empty std::function would throw.
      if (onBack_) onBack_();
    });
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch();
  }
  pages_->addWidget(errorPage_);

  workspacePage_ = new QWidget(pages_);
  auto* column = new QVBoxLayout(workspacePage_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  banner_ = new QLabel(workspacePage_);
  {
    const QColor tone = scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    // A copy takes the transparency, so the text below can still use the full tone.
    QColor fill = tone;
    fill.setAlphaF(0.15);
    banner_->setText(tr("Snapshot - Read Only"));
    banner_->setAlignment(Qt::AlignCenter);
    banner_->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); color: %5; font-weight: 600; padding: 6px;")
                               .arg(fill.red())
                               .arg(fill.green())
                               .arg(fill.blue())
                               .arg(fill.alphaF())
                               .arg(tone.name()));
    banner_->setVisible(isSnapshot_);
  }
  column->addWidget(banner_);
  wideTabs_ = new HeaderTabBar;
  for (const QString& label : tenderWideLabels()) wideTabs_->addTab(label);
  header_ = new TenderHeader(wideTabs_, workspacePage_);
  column->addWidget(header_);
  contents_ = new QStackedWidget(workspacePage_);
  // The tabs share one area, which takes the widest page's minimum: the Measure tab's panes
  // must not hold the window wider than the screen, so each page fits the width it is given.
  contents_->setMinimumWidth(1);
  overview_ = new OverviewTab(contents_);
  contents_->addWidget(overview_);
  TenderMeasureHandlers measureHandlers;
  measureHandlers.onDownloadFile = [this](const brenk::AssessmentFile& file) {
    actions_->start(actions_->downloadFile(file));
  };
  measureHandlers.onCitationTap = [this](const brenk::LineItemCitation& citation) {
    actions_->jumpToCitation(citation);
  };
  measureTab_ = new TenderMeasureTab(container, assessment_.id, std::move(measureHandlers), contents_);
  contents_->addWidget(measureTab_);
  // Pages must be added in the order of the wide labels. A branch that added no page, or two,
  // would shift the later tabs and the chat page away from their indexes.
  for (int wide = 2; wide < kWideTabCount; ++wide) {
    if (wide == 2) {
      // The Line Items tab is made once the assessment it lists has loaded.
      lineItemsSlot_ = new QWidget(contents_);
      // The slot holds content index 2 for the life of the screen, so the tab inside can be
      // replaced without moving the other pages.
      lineItemsSlot_->setObjectName(QStringLiteral("lineItemsSlot"));
      new QVBoxLayout(lineItemsSlot_);
      lineItemsSlot_->layout()->setContentsMargins(0, 0, 0, 0);
      contents_->addWidget(lineItemsSlot_);
    } else if (wide == 3) {
      filesTab_ = new FilesTabView(container, contents_);
      contents_->addWidget(filesTab_);
    } else if (wide == 4) {
      contents_->addWidget(workspaceNeighbours().assessmentTeam(container, assessment_, contents_));
    } else if (wide == 5) {
      contents_->addWidget(workspaceNeighbours().assessmentMemory(container, assessment_.id, contents_));
    } else if (wide == 6) {
      // Settled once, from the assessment given to the constructor, whereas canEdit_ is worked out
      // again on each render with an assessment.
      const bool allowReports = !isSnapshot_ && canEditAssessment(assessment_, container);
      contents_->addWidget(new ReportsTab(container, assessment_, allowReports, contents_));
    } else if (wide == 7) {
      contents_->addWidget(new QuoteRequestsTab(container, assessment_, contents_));
    } else if (wide == 8) {
      contents_->addWidget(new CustomerQuotesTab(container, assessment_, contents_));
    }
  }
  // The layout is passed as a function, not a value, so the chat reads the current narrow_ after a
  // resize too.
  chat_ = new TenderWorkspaceChat(container, assessment_.id, isSnapshot_, [this] { return narrow_; }, this);
  // Has to follow the loop above, because kTenderChatContent expects this page right behind the
  // wide ones.
  contents_->addWidget(chat_->chatTab());
  column->addWidget(contents_, 1);
  narrowTabs_ = new QTabBar(workspacePage_);
  narrowTabs_->setExpanding(false);
  narrowTabs_->setUsesScrollButtons(true);
  narrowTabs_->setShape(QTabBar::RoundedSouth);
  for (const QString& label : tenderNarrowLabels()) narrowTabs_->addTab(label);
  column->addWidget(narrowTabs_);
  pages_->addWidget(workspacePage_);

  measurePage_ = new QWidget(pages_);
  {
    measureColumn_ = new QVBoxLayout(measurePage_);
    measureColumn_->setContentsMargins(0, 0, 0, 0);
    measureColumn_->setSpacing(0);
    auto* bar = new QFrame(measurePage_);
    // The name lets the style rule match this frame alone; a bare QFrame rule would also give its
    // border to the label inside, since QLabel is a QFrame.
    bar->setObjectName(QStringLiteral("tenderMeasureBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#tenderMeasureBar { background: %1; border: none; border-bottom: 1px solid %2; }")
                           .arg(brenk::cssColor(scheme.surface), brenk::cssColor(brenk::currentTheme().dividerColor)));
    auto* row = new QHBoxLayout(bar);
    auto* close = new QToolButton(bar);
    close->setAutoRaise(true);
    close->setIcon(brenk::iconFontIcon(brenk::IconGlyph::close, scheme.onSurface, 20));
    close->setToolTip(tr("Close measurement"));
    // The button does not change the page itself. render() returns to the workspace and drops the
    // view once a state outside measure mode arrives.
    connect(close, &QToolButton::clicked, this, [this] { controller().closeMeasurement(); });
    row->addWidget(close);
    measureTitle_ = new ElidedLabel(bar);
    // With the Ignored policy the layout disregards the text's width, so a long file name cannot
    // force the window wider.
    measureTitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(measureTitle_, 1);
    measureColumn_->addWidget(bar);
    // The measurement view of the open file follows below the bar (mountMeasurementView).
  }
  pages_->addWidget(measurePage_);

  // Connected after the tabs were added, because QTabBar emits currentChanged when its first tab
  // becomes current, and that would have reached the handlers during construction.
  connect(wideTabs_, &QTabBar::currentChanged, this, &TenderAssessmentDetailScreen::onWideTabChanged);
  connect(narrowTabs_, &QTabBar::currentChanged, this, &TenderAssessmentDetailScreen::onNarrowTabChanged);

  // The assistant beside the wide layout reads the measurement view while one is mounted.
  const QPointer<TenderAssessmentDetailScreen> self(this);
  chat_->setMeasurementReaders(
      [self]() -> std::optional<MeasurementCanvasDrawables> {
        // A destroyed screen and an unmounted view both end in nullopt, which lets the caller tell
        // "no view" from a view with nothing drawn.
        ImageMeasurementViewState* view = self ? self->measurementViewState() : nullptr;
        if (!view) return std::nullopt;
        return view->getCurrentDrawables();
      },
      [self]() -> std::optional<QList<std::shared_ptr<brenk::Annotation>>> {
        ImageMeasurementViewState* view = self ? self->measurementViewState() : nullptr;
        if (!view) return std::nullopt;
        return view->getAnnotationsForChat();
      });

  stateSubscription_ = container.listen(
      tenderAssessmentControllerProvider(assessment_.id), this,
      [this](const TenderAssessmentState& state) { render(state); }, true);
  assistantSubscription_ = container.listen(
      brenk::goAgentSessionControllerProvider(assessment_.id), this,
      [this](const brenk::GoAgentSessionState& session) { assistantProcessingChanged(session.isProcessing); }, true);
  link_ = std::make_shared<TenderWorkspaceLink>(container, assessment_.id);
  // Registered under the assessment's id; the destructor undoes this with the same id and link.
  container.read(assessmentWorkspaceLinksProvider)->registerLink(assessment_.id, link_);
  // Takes the layout from the starting width and does a render, so the screen is consistent before
  // any resize event.
  applyLayout();
}

TenderAssessmentDetailScreen::~TenderAssessmentDetailScreen() {
  // The container may be gone before the screen, in which case there is nothing left to unregister
  // from.
  if (container_) container_->read(assessmentWorkspaceLinksProvider)->unregisterLink(assessment_.id, link_.get());
}

// Looks the controller up by id on each call and needs container_ to be alive.
TenderAssessmentController& TenderAssessmentDetailScreen::controller() {
  return container_->notifier(tenderAssessmentControllerProvider(assessment_.id));
}

// Three pages are compared by pointer; the workspace is the only other page in the stack, so it is
// the fallback.
QString TenderAssessmentDetailScreen::page() const {
  QWidget* current = pages_->currentWidget();
  if (current == loadingPage_) return QStringLiteral("loading");
  if (current == errorPage_) return QStringLiteral("error");
  if (current == measurePage_) return QStringLiteral("measure");
  return QStringLiteral("workspace");
}

QWidget* TenderAssessmentDetailScreen::currentContent() const { return contents_->currentWidget(); }

ImageMeasurementContent* TenderAssessmentDetailScreen::measurementView() const { return measurementView_.data(); }

// Asks the key only while a view is mounted. A discarded view lives on until the event loop
// deletes it, and this check keeps its state from being handed out meanwhile.
ImageMeasurementViewState* TenderAssessmentDetailScreen::measurementViewState() const {
  return measurementView_ ? measurementKey_.currentState() : nullptr;
}

// Requires state.measurementFile to be set, as it is dereferenced unchecked; render() calls this
// only in measure mode.
void TenderAssessmentDetailScreen::mountMeasurementView(const TenderAssessmentState& state) {
  const brenk::AssessmentFile& file = *state.measurementFile;
  // Rebuilds keep the view of the same file; another file gets a fresh one.
  const QString name = QStringLiteral("measure_") + file.id + QStringLiteral("_img");
  // For file id "f1" the expected name is "measure_f1_img". The name is not set here, so the
  // widget itself must carry that pattern, or each render would replace the view.
  if (measurementView_ && measurementView_->objectName() == name) return;
  discardMeasurementView();
  measurementView_ = new ImageMeasurementContent(*container_, assessment_.id, file, actions_->unitSystem(),
                                                 measurementKey_, Debouncer::Options{ImageMeasurementContent::kSaveDelay},
                                                 measurePage_);
  measureColumn_->addWidget(measurementView_, 1);
}

// Does nothing without a view, so render() can call it for any state outside measure mode.
void TenderAssessmentDetailScreen::discardMeasurementView() {
  if (!measurementView_) return;
  ImageMeasurementContent* view = measurementView_.data();
  // Cleared before the teardown, so measurementViewState() reports no view from here on, although
  // the widget still exists until its deferred deletion.
  measurementView_ = nullptr;
  measureColumn_->removeWidget(view);
  view->hide();
  // A state change can arrive while the view is busy (a dialog of its own open): it goes once
  // control is back in the event loop.
  view->deleteLater();
}

void TenderAssessmentDetailScreen::assistantProcessingChanged(bool processing) {
  // Must be computed before the stored flag is overwritten. Only the step from true to false
  // counts: for false, true, true, false the view is refreshed once, at the last value.
  const bool ended = assistantProcessing_ && !processing;
  assistantProcessing_ = processing;
  // Measurements the assistant wrote while it worked show once it is done.
  if (!ended) return;
  if (ImageMeasurementViewState* view = measurementViewState()) view->refresh();
}

void TenderAssessmentDetailScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events recur, for example when the window is restored; the flag in startFirstLoad() lets
  // only the first one load.
  startFirstLoad();
}

void TenderAssessmentDetailScreen::startFirstLoad() {
  if (firstLoadStarted_) return;
  // Set before the timer is queued, so a second show event arriving before it fires cannot start
  // another load.
  firstLoadStarted_ = true;
  // The load starts once the first frame is on screen.
  QTimer::singleShot(0, this, [this] {
    // Success and failure emit the same signal, so a listener waiting for the first load to end
    // hears of it either way.
    brenk::spawnFor(this, firstLoad(), [this] { emit firstLoadSettled(); },
                    [this](std::exception_ptr) { emit firstLoadSettled(); });
  });
}

// Loads the assessment, then chooses the opening tab: with files the current tab stays, and
// without files but with line items the Line Items tab opens. The guards and the id are copied
// before the first wait because the screen can be destroyed during it, and members must not be
// touched after that.
QCoro::Task<> TenderAssessmentDetailScreen::firstLoad() {
  QPointer<TenderAssessmentDetailScreen> self(this);
  QPointer<brenk::ProviderContainer> container = container_;
  const QString id = assessment_.id;
  co_await controller().loadAssessment(assessment_);
  if (!self || !container) co_return;
  if (!container->read(tenderAssessmentControllerProvider(id)).files.isEmpty()) co_return;
  const LineItemsGroupedData tree = co_await container->future(assessmentLineItemsProvider(id));
  // The second wait needs its own check, since the screen may have gone while the line items were
  // loading.
  if (!self) co_return;
  if (tree.totalCount > 0) switchToTab(kTenderLineItemsTab);
}

// Takes a wide index in both layouts: 2 selects wide tab 2, or narrow tab 1. Only the bar is moved
// here; its currentChanged handler switches the content.
void TenderAssessmentDetailScreen::switchToTab(int wideIndex) {
  if (narrow_) narrowTabs_->setCurrentIndex(narrowIndexOfWideTab(wideIndex));
  else wideTabs_->setCurrentIndex(wideIndex);
}

void TenderAssessmentDetailScreen::onWideTabChanged(int index) {
  // Signals from the bar not in use are ignored, so moving it cannot disturb the content.
  if (narrow_ || index < 0) return;
  contents_->setCurrentIndex(index);
  controller().setCurrentTab(index);
}

void TenderAssessmentDetailScreen::onNarrowTabChanged(int index) {
  if (!narrow_ || index < 0) return;
  const std::optional<int> wide = wideIndexOfNarrowTab(index);
  contents_->setCurrentIndex(wide ? *wide : kTenderChatContent);
  // The controller counts in wide tabs, so it is not told about Chat and keeps the last wide tab
  // it was given.
  if (wide) controller().setCurrentTab(*wide);
}

void TenderAssessmentDetailScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout();
}

void TenderAssessmentDetailScreen::applyLayout() {
  // A width of exactly kMobileWidth still counts as wide.
  const bool narrow = width() < kMobileWidth;
  const bool changed = narrow != narrow_;
  // Must be updated before the tab is carried over, because the tab handlers check narrow_ and
  // would otherwise ignore the bar now in use.
  narrow_ = narrow;
  header_->setMobile(narrow_);
  narrowTabs_->setVisible(narrow_);
  if (changed) carryTabAcrossLayouts();
  // Rendered again because the header's clear-chat action depends on narrow_.
  if (container_) render(container_->read(tenderAssessmentControllerProvider(assessment_.id)));
}

void TenderAssessmentDetailScreen::carryTabAcrossLayouts() {
  // The bar now in use opens on the tab the user was on, and the content follows it. The narrow
  // Chat tab has no wide counterpart: widening from it leaves the wide bar on its own tab.
  if (narrow_) {
    // Leaving wide Measure (1) gives target 3, the narrow Preview tab.
    const int target = narrowIndexOfWideTab(wideTabs_->currentIndex());
    if (narrowTabs_->currentIndex() != target) {
      narrowTabs_->setCurrentIndex(target);
    } else {
      // QTabBar emits nothing when the index is unchanged, so the handler is called directly;
      // otherwise the content could stay on the other layout's page.
      onNarrowTabChanged(target);
    }
    return;
  }
  // From narrow Items (1) the target is wide 2. From Chat the lookup is empty and the wide bar's
  // own index is used, so the branch below calls the handler and the chat page gives way to that
  // tab.
  const int target = wideIndexOfNarrowTab(narrowTabs_->currentIndex()).value_or(wideTabs_->currentIndex());
  if (wideTabs_->currentIndex() != target) {
    wideTabs_->setCurrentIndex(target);
  } else {
    onWideTabChanged(target);
  }
}

void TenderAssessmentDetailScreen::followNavigation(const std::optional<AssessmentNavRequest>& request) {
  // A request stays in the state across renders, resizes included. Without the sequence check each
  // one would pull the user back to the requested tab.
  if (!request || request->sequence == lastNavigationSequence_) return;
  // Stored before the switch, because switching tabs calls the controller, and a render caused by
  // that must find the request already handled.
  lastNavigationSequence_ = request->sequence;
  switchToTab(request->target == AssessmentNavTarget::measure ? kTenderMeasureTab : kTenderLineItemsTab);
}

// Safe to repeat for an unchanged state: it rebuilds the callbacks and passes the data on, while
// the measurement view and the Line Items tab are kept unless their file or edit right changes.
// The workspace is updated even while the measure page covers it.
void TenderAssessmentDetailScreen::render(const TenderAssessmentState& state) {
  if (!container_) return;
  // An error takes over the screen only when no assessment is loaded; with one present, the
  // workspace or measure page stays.
  if (!state.assessment) {
    discardMeasurementView();
    if (state.error) {
      errorText_->setText(*state.error);
      pages_->setCurrentWidget(errorPage_);
    } else {
      pages_->setCurrentWidget(loadingPage_);
    }
    return;
  }
  // Worked out before anything below, since the header, the overview, the measure tab and the Line
  // Items tab all depend on it. A snapshot is never editable, whatever the user's rights.
  canEdit_ = !isSnapshot_ && canEditAssessment(*state.assessment, *container_);
  if (state.isMeasureMode()) {
    measureTitle_->setText(tr("Measure — %1").arg(state.measurementFile->name.value_or(tr("Image"))));
    mountMeasurementView(state);
    pages_->setCurrentWidget(measurePage_);
  } else {
    discardMeasurementView();
    pages_->setCurrentWidget(workspacePage_);
  }

  TenderHeaderStatus status;
  status.status = state.assessment->status;
  status.hasAssessment = true;
  status.hasIndexedFilesWithoutScope = state.hasIndexedFilesWithoutScope();
  status.isScopeRunning = isScopeRunStatus(state.assessment->status);
  // Starts empty on each render, so an action whose condition no longer holds is left unset
  // instead of lingering from an earlier state.
  TenderHeaderActions actions;
  actions.onRefresh = [this] { actions_->start(actions_->refresh()); };
  actions.onBack = onBack_;
  if (canEdit_) {
    actions.onRunScopeGeneration = [this] { actions_->start(actions_->runScopeGeneration()); };
    actions.onStatusRetry = actions.onRunScopeGeneration;
    actions.onGenerateReport = [this] { actions_->start(actions_->generateReport()); };
  }
  if (!isSnapshot_) actions.onShowSnapshots = [this] { actions_->showSnapshots(); };
  actions.onExport = [this] { actions_->showExport(); };
  // Clearing the chat needs files and a non-snapshot, but not canEdit_: someone who may not edit
  // this assessment still qualifies through canEditAssessmentsProvider.
  const bool assistantAllowed =
      !isSnapshot_ && !state.files.isEmpty() && (canEdit_ || container_->read(canEditAssessmentsProvider));
  if (narrow_ && assistantAllowed) {
    actions.onClearChat = [this] { actions_->start(actions_->clearChat()); };
    // The chat cannot be cleared while the assistant is working.
    status.canClearChat = !tenderWorkspaceServices().assistantSession(*container_, assessment_.id)->isProcessing();
  }
  header_->update(status, std::move(actions));

  OverviewTabActions overview;
  overview.onOpenFile = [this](std::shared_ptr<brenk::AssessmentFile> file) { actions_->navigateToFile(std::move(file)); };
  overview.onDownloadFile = [this](std::shared_ptr<brenk::AssessmentFile> file) {
    if (file) actions_->start(actions_->downloadFile(*file));
  };
  if (canEdit_) {
    overview.onDeleteFile = [this](std::shared_ptr<brenk::AssessmentFile> file) {
      if (file) actions_->start(actions_->deleteFile(*file));
    };
    overview.onRetryIndex = [this](std::shared_ptr<brenk::AssessmentFile> file) {
      if (file) actions_->start(actions_->retryIndex(*file));
    };
    overview.onUploadFiles = [this] { actions_->start(actions_->uploadFiles()); };
    overview.onFilesDropped = [this](const QStringList& paths) {
      QList<DroppedFile> files;
      for (const QString& path : paths) files.append(DroppedFile{path, std::nullopt});
      actions_->start(actions_->filesDropped(std::move(files)));
    };
    overview.onRegenerateSummary = [this] { actions_->regenerateSummary(); };
    overview.onAppendFromFiles = [this] { actions_->start(actions_->appendFromFiles()); };
    overview.onAppendFromRecords = [this] { actions_->start(actions_->appendFromRecords()); };
  }
  overview_->setContent(state.files, state.allFilesSummary, state.isRegeneratingSummary, std::move(overview));
  measureTab_->render(state, canEdit_);
  // Comes before followNavigation(), so the Line Items slot is filled by the time a request opens
  // it.
  showLineItemsTab(*state.assessment);
  filesTab_->setAssessment(*state.assessment);

  followNavigation(state.navigationRequest);
  chat_->stateChanged(state);
}

// Builds the tab on the first state with an assessment and again only when canEdit_ changes,
// because the editing callbacks are fixed at construction. In between, the existing tab is kept
// with the copy of the assessment it was given.
void TenderAssessmentDetailScreen::showLineItemsTab(const brenk::Assessment& assessment) {
  if (lineItemsTab_ && lineItemsEditable_ == canEdit_) return;
  // Deletion waits for the event loop, so a handler of the old tab that led to this change can
  // still return.
  if (lineItemsTab_) lineItemsTab_->deleteLater();
  lineItemsEditable_ = canEdit_;
  lineitems::LineItemsTabInputs inputs;
  inputs.assessment = std::make_shared<brenk::Assessment>(assessment);
  if (canEdit_) {
    inputs.onDelete = [this](LineItemPtr item) { actions_->start(actions_->deleteLineItem(std::move(item))); };
    inputs.onEdit = [this](LineItemPtr item) { actions_->editLineItem(std::move(item)); };
    inputs.onAddChild = [this](LineItemPtr parent) { actions_->addChildLineItem(std::move(parent)); };
    inputs.onAdd = [this] { actions_->addLineItem(); };
  }
  // These two, like the jumps below, are set for readers as well as editors.
  inputs.onOpenQuoteRequests = [this] { actions_->showQuoteRequests(); };
  inputs.onShowCustomerQuotes = [this] { actions_->showCustomerQuotes(); };
  const auto session = container_->read(brenk::authControllerProvider);
  // Tax settings are taken only from a session that has loaded without error and has a user;
  // otherwise the defaults of the inputs stay. A missing tax name also keeps its default.
  if (session.hasValue() && !session.hasError() && session.value()) {
    inputs.taxRate = session.value()->taxRate;
    if (session.value()->taxName) inputs.taxName = *session.value()->taxName;
  }
  inputs.readOnly = !canEdit_;
  inputs.onJumpToMeasurement = [this](const brenk::MeasurementRef& ref, const QStringList& ids) {
    // The ids become a set, so duplicates collapse and their order is lost.
    actions_->jumpToMeasurement(ref, QSet<QString>(ids.begin(), ids.end()));
  };
  inputs.onCitationTap = [this](const brenk::LineItemCitation& citation) { actions_->jumpToCitation(citation); };
  lineItemsTab_ = new lineitems::LineItemsTab(*container_, std::move(inputs), lineItemsSlot_);
  lineItemsSlot_->layout()->addWidget(lineItemsTab_);
}

}  // namespace kestrova
