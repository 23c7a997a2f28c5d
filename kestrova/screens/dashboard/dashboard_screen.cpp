/*
 * Builds the dashboard page: counters, search and filter controls, a tab switch and one list of
 * assessment cards per tab. List answers, filter changes and page changes lead to rebuild(), which
 * reads the providers again and remakes the bodies of the tabs concerned. typeFilter_, status_ and
 * searchText_ are the filter state that the controls write and both lists are filtered by. Work is
 * spread over time: the own list is asked for first, the team's list and the counters follow its
 * first paint, and cards beyond the first rows are made in later turns of the event loop. Work put
 * off this way is tied to a widget or guarded by a QPointer, since the page may be gone by then.
 */
#include "kestrova/screens/dashboard/dashboard_screen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"
#include "brenk_common/text/safe_text_document.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/lazy_popup_combo_box.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "kestrova/screens/dashboard/assessment_card.h"
#include "kestrova/screens/dashboard/dashboard_counters.h"
#include "kestrova/screens/dashboard/dashboard_filter_sheet.h"
#include "kestrova/screens/dashboard/new_assessment_menus.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/services/providers/dashboard_providers.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/services/providers/update_notice_provider.h"
#include "kestrova/services/utils/changelog.h"
#include "kestrova/services/utils/shell_actions.h"
#include "kestrova/widgets/layouts/content_layout.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/assessment_creation_button.h"
#include "kestrova/widgets/shared/whats_new_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// Compared with the active route and used as the key the page's actions are published under, so it
// has to match the shell's route exactly.
const QString kDashboardRoute = QStringLiteral("/dashboard");
// The preference that holds the version whose changes were last dealt with. Under another key the
// next start would count as a first one and show no changes.
const QString kLastSeenVersionKey = QStringLiteral("last_seen_version");
constexpr int kDashboardMobileWidth = 768;
constexpr int kDashboardDesktopWidth = 1024;
constexpr int kDashboardFabInset = 24;
// Tab numbers are also the index into stack_, tabBodies_ and gridInTab_, and the bit position in
// rebuild()'s mask, so the own tab has to stay 0 and the team's 1.
constexpr int kDashboardOwnTab = 0;
constexpr int kDashboardTeamTab = 1;
// How many rows of cards are made before the page's first frame (a window's height of grid cards
// or list rows, with some to spare), and how many list rows each later step makes (a grid step
// makes one row).
constexpr int kDashboardFirstFrameGridRows = 3;
constexpr int kDashboardFirstFrameListRows = 10;
constexpr int kDashboardListRowsPerStep = 5;
// How long the rest of a page waits for its first frame when it is not painted (a page made while
// the screen is hidden).
constexpr int kDashboardRestUnpaintedMs = 200;

void logCreationFailure(const QString& message) {
  // The handler takes an exception, so the plain message is wrapped in one without being thrown.
  brenk::CentralizedErrorHandler::instance().handleException(std::make_exception_ptr(brenk::StateError(message)),
                                                             QStringLiteral("Failed to create assessment"));
}

// The glyph of one half of the list/grid toggle, chosen or not; the theme's sheet draws its
// outline and its chosen fill.
void styleViewModeButton(QToolButton* button, char16_t glyph, bool checked) {
  // Passes the scheme's member rather than a colour, so the glyph can be coloured again when the
  // theme changes.
  brenk::setThemedGlyph(button, glyph, checked ? &brenk::ColorScheme::onPrimaryContainer : &brenk::ColorScheme::onSurfaceVariant, 20);
  button->setChecked(checked);
}

// Runs `then` on the turn after `widget`'s first paint, or once kDashboardRestUnpaintedMs have
// passed without one. A call posted before the paint would run ahead of it: the window's paint
// request waits behind every posted call, so each step of a page would delay its first frame.
class DashboardAfterFirstPaint : public QObject {
 public:
  // The object is a child of the widget, so if the widget is destroyed first, both timers go with
  // it and the callback does not run.
  DashboardAfterFirstPaint(QWidget* widget, std::function<void()> then) : QObject(widget), then_(std::move(then)) {
    widget->installEventFilter(this);
    QTimer::singleShot(kDashboardRestUnpaintedMs, this, [this] { run(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // painted_ keeps later paints from starting more timers. The event itself is passed on
    // untouched.
    if (watched == parent() && event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      // The filter sees the event before the widget handles it; the zero timer puts the callback
      // after this paint.
      QTimer::singleShot(0, this, [this] { run(); });
    }
    return false;
  }

 private:
  void run() {
    // The paint and the fallback timer can both end here; the second finds the callback already
    // taken.
    if (!then_) return;
    const std::function<void()> then = std::move(then_);
    then_ = nullptr;
    // Asked for before the callback runs, because the callback may destroy the widget and this
    // object with it. Nothing of the object is touched after then(), and the callback lives on in
    // the local copy.
    deleteLater();
    then();
  }

  std::function<void()> then_;
  bool painted_ = false;
};

// Makes one half of the list/grid toggle. It connects nothing; rebuildControls adds the click
// handlers and the exclusive group.
QToolButton* viewModeButton(char16_t glyph, const QString& tip, bool checked, QWidget* parent) {
  auto* button = pageIconButton(glyph, tip, brenk::currentTheme().colorScheme.onSurfaceVariant, 20, parent);
  button->setCheckable(true);
  button->setFixedSize(36, 32);
  button->setProperty("buttonKind", QStringLiteral("toggle"));
  styleViewModeButton(button, glyph, checked);
  return button;
}

}  // namespace

DashboardScreen::DashboardScreen(brenk::ProviderContainer& container, ShellRouting routing, QWidget* parent)
    : QWidget(parent), container_(container), routing_(std::move(routing)) {
  setObjectName(QStringLiteral("dashboardScreen"));
  // The page follows a theme switch without being built again (themed labels and glyphs, the
  // theme sheet's property rules, painted parts, recoloured sheets).
  // The scroll area goes into its frame, and the page into the scroll area, before the page holds
  // anything: a widget moved into another is styled again with all it holds.
  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("dashboardScroll"));
  // The page takes the viewport's width, and with the horizontal bar off the cards have to fit it;
  // listWidth() and the grid's column count build on this.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ContentLayout(scroll_, std::nullopt, this));
  auto* page = new QWidget;
  scroll_->setWidget(page);
  page->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  controlsHost_ = new QWidget(page);
  auto* controlsColumn = new QVBoxLayout(controlsHost_);
  controlsColumn->setContentsMargins(0, 0, 0, 0);
  column->addWidget(controlsHost_);
  tabsHost_ = new QWidget(page);
  auto* tabsColumn = new QVBoxLayout(tabsHost_);
  tabsColumn->setContentsMargins(0, 0, 0, 0);
  column->addWidget(tabsHost_);
  stack_ = new QStackedWidget(page);
  stack_->setObjectName(QStringLiteral("dashboardTabs"));
  // The stack starts with the own tab's empty host; updateTabCount adds the second when there is a
  // team list to show.
  stack_->addWidget(new QWidget(stack_));
  column->addWidget(stack_, 1);

  // Each list rebuilds only its own tab: after sign-in the lists and the version come one by one,
  // and the cards already shown stay. The own list is asked for alone; the team's list and this
  // month's counters once its first cards are painted (startLaterLists), so that the service
  // answers the first cards' list first and their frame is not shared with the later answers.
  own_ = container_.listen(allAssessmentsProvider, this, [this](const auto&) { rebuild(kOwnTabOnly); });
  counters_ = new DashboardCountersRow(container_, page);
  // Inserted at the top, above the controls. It shows a spinner until startLaterLists calls its
  // start().
  column->insertWidget(0, counters_);
  page_ = container_.listen(assessmentPaginationProvider, this, [this](const auto&) { rebuild(kOwnTabOnly); });
  // The toggle is restyled in place: rebuilding the controls would replace the search field and
  // lose its focus and cursor. The cards are then rebuilt, since each is made for one view mode.
  mode_ = container_.listen(assessmentsViewModeProvider, this, [this](const auto&) {
    updateViewToggle();
    rebuild();
  });
  // The grid's columns follow the width the cards really get, which reaches the viewport only
  // once the screen is on show (a page made or shown again while hidden has no width yet).
  scroll_->viewport()->installEventFilter(this);
  // When this page becomes the active route again, its actions have to be published again.
  route_ = container_.listen(activeRouteLocationProvider, this, [this](const QString&) { setupPageActions(); });

  // Set before the calls below, as the controls, the tab switch and the floating button choose
  // their form by it.
  shownClass_ = widthClass();
  rebuildControls();
  rebuild();
  setupPageActions();

  // The installed version for the version line; a failure leaves it out.
  if (auto source = container_.read(installedVersionSourceProvider)) {
    // The answer may come before or after the own list is built: showVersion() writes into a line
    // that exists, and a line made later picks up the stored version.
    brenk::spawnFor(
        this, source->installedVersion(),
        [this](QString version) {
          appVersion_ = version;
          showVersion();
        },
        [](std::exception_ptr) {});
  }
  brenk::spawn(checkAndShowChangelog());
}

DashboardScreen::WidthClass DashboardScreen::widthClass() const {
  // Measures the whole window, as the counters do, so both change their form at the same widths
  // whatever else the window shows beside the page.
  const int width = window()->width();
  if (width < kDashboardMobileWidth) return WidthClass::mobile;
  if (width < kDashboardDesktopWidth) return WidthClass::tablet;
  return WidthClass::desktop;
}

QList<std::shared_ptr<brenk::Assessment>> DashboardScreen::filtered(int tab) const {
  const auto value = tab == kDashboardTeamTab ? container_.read(teamAssessmentsProvider) : container_.read(allAssessmentsProvider);
  const auto* list = value.valueOrNull();
  // A list that is still loading or failed gives the same empty result as one with no match, so
  // callers cannot take an empty result as proof that there are no assessments.
  if (!list) return {};
  return dashboard::filterAssessments(*list, typeFilter_, status_, searchText_);
}

int DashboardScreen::pageCount(int tab) const { return dashboard::totalPages(filtered(tab).size()); }

int DashboardScreen::shownPage(int tab) const {
  // The team's page is a member of this screen, while the own page lives in a provider. Either may
  // lie beyond the end after a filter change, so the page to show is worked out against the
  // present count.
  const int wanted = tab == kDashboardTeamTab ? teamPage_ : container_.read(assessmentPaginationProvider);
  return dashboard::shownPage(wanted, filtered(tab).size());
}

QList<std::shared_ptr<brenk::Assessment>> DashboardScreen::visibleAssessments(int tab) const {
  return dashboard::pageItems(filtered(tab), shownPage(tab));
}

void DashboardScreen::clampTeamPage() {
  const int count = static_cast<int>(filtered(kDashboardTeamTab).size());
  // With nothing to count, the page is left alone, so an empty search result does not throw it
  // back to 1. Otherwise page 4 of a list that now has three pages becomes 3.
  if (count > 0) teamPage_ = std::min(std::max(1, teamPage_), dashboard::totalPages(count));
}

// Called while lists are being built. Storing the page notifies the provider's listener, which
// rebuilds, so the store is put off rather than done inside the running build; the flag keeps
// several builds from queuing more than one.
void DashboardScreen::clampOwnPage() {
  const qsizetype count = filtered(kDashboardOwnTab).size();
  if (count == 0 || container_.read(assessmentPaginationProvider) <= dashboard::totalPages(count) ||
      ownPageFixScheduled_) {
    return;
  }
  // The own page is stored after this frame; until then the last page is shown.
  ownPageFixScheduled_ = true;
  QTimer::singleShot(0, this, [self = QPointer<DashboardScreen>(this)] {
    if (!self) return;
    self->ownPageFixScheduled_ = false;
    // Counted anew, since the filter or the list may have changed since the timer was set; the
    // page is stored just when it is still too high.
    const int total = dashboard::totalPages(self->filtered(kDashboardOwnTab).size());
    if (self->container_.read(assessmentPaginationProvider) > total) {
      self->container_.notifier(assessmentPaginationProvider).setPage(total);
    }
  });
}

void DashboardScreen::selectTab(int tab) {
  // Choosing the tab already on show does nothing, so its cards are not remade.
  if (tab < 0 || tab >= tabCount_ || tab == tabIndex_) return;
  tabIndex_ = tab;
  // The newly chosen tab may have been marked stale while hidden; rebuild() makes its cards now.
  rebuild();
}

void DashboardScreen::setTypeFilter(const QString& typeFilter) {
  typeFilter_ = typeFilter;
  // Remakes the controls so that the drop-down or the filter badge shows the new value. The
  // drop-downs' own handlers skip this, as they already show it.
  rebuildControls();
  rebuild();
}

void DashboardScreen::setStatusGroup(dashboard::StatusFilterGroup group) {
  status_ = group;
  rebuildControls();
  rebuild();
}

void DashboardScreen::setSearchText(const QString& text) {
  if (search_ && search_->text() != text) {
    // setText emits textChanged before it returns, and that handler stores the text and rebuilds.
    // Going on below would build everything twice.
    search_->setText(text);  // rebuilds through the field's signal
    return;
  }
  searchText_ = text;
  rebuild();
}

void DashboardScreen::goToPage(int page) {
  if (tabIndex_ == kDashboardTeamTab && tabCount_ == 2) {
    // The team's page is plain state, so the rebuild is asked for here. In the other branch the
    // provider's listener brings it about.
    teamPage_ = std::max(1, page);
    rebuild();
  } else {
    container_.notifier(assessmentPaginationProvider).setPage(page);
  }
}

int DashboardScreen::listWidth() const {
  // The width the cards can use: the viewport less the page's side margins, and 0 rather than a
  // negative number before there is a layout. The grid's columns are worked out from it.
  return std::max(0, scroll_->viewport()->width() - scroll_->widget()->layout()->contentsMargins().left() -
                         scroll_->widget()->layout()->contentsMargins().right());
}

void DashboardScreen::rebuildControls() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  const QString typed = searchText_;
  // Replaces the whole controls body, and with it the search field, so the typed text is put back
  // from searchText_. Search input and view mode changes do not come through here; filter and
  // width class changes do.
  QVBoxLayout* column = brenk::replaceBody(*controlsHost_, controls_, 0);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  search_ = new QLineEdit(controls_);
  search_->setObjectName(QStringLiteral("dashboardSearch"));
  search_->setPlaceholderText(QStringLiteral("Search assessments..."));
  brenk::setThemedGlyph(search_->addAction(QIcon(), QLineEdit::LeadingPosition), search_, PageGlyph::search,
                        &brenk::ColorScheme::onSurfaceVariant, 20);
  // Set before the signal is connected, so putting the text back does not start a rebuild.
  search_->setText(typed);
  search_->setMinimumHeight(36);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    searchText_ = text;
    rebuild();
  });
  const AssessmentsViewMode mode = container_.read(assessmentsViewModeProvider);
  // Shared by the wide and the narrow form. A click writes the provider and nothing else; the
  // mode's listener restyles the buttons and rebuilds the cards.
  const auto addViewToggle = [&] {
    auto* listButton = viewModeButton(PageGlyph::viewList, QStringLiteral("List view"), mode == AssessmentsViewMode::list, controls_);
    listButton->setObjectName(QStringLiteral("viewModeList"));
    auto* gridButton = viewModeButton(PageGlyph::gridView, QStringLiteral("Grid view"), mode == AssessmentsViewMode::grid, controls_);
    gridButton->setObjectName(QStringLiteral("viewModeGrid"));
    connect(listButton, &QToolButton::clicked, this, [this] { container_.set(assessmentsViewModeProvider, AssessmentsViewMode::list); });
    connect(gridButton, &QToolButton::clicked, this, [this] { container_.set(assessmentsViewModeProvider, AssessmentsViewMode::grid); });
    // One of the two is always chosen: a click on the chosen one keeps it.
    auto* group = new QButtonGroup(controls_);
    group->setExclusive(true);
    group->addButton(listButton);
    group->addButton(gridButton);
    listModeButton_ = listButton;
    gridModeButton_ = gridButton;
    auto* toggle = new QHBoxLayout;
    toggle->setSpacing(0);
    toggle->addWidget(listButton);
    toggle->addWidget(gridButton);
    row->addLayout(toggle);
  };
  if (shownClass_ == WidthClass::desktop) {
    row->addWidget(search_, 2);
    // A labelled box, made inside its holder: a widget moved into another is styled again.
    const auto labelled = [&](const QString& label, int width) {
      auto* holder = new QWidget(controls_);
      auto* col = new QVBoxLayout(holder);
      col->setContentsMargins(0, 0, 0, 0);
      col->setSpacing(2);
      col->addWidget(pageText(label, 11, 500, scheme.onSurfaceVariant, holder));
      // Its list is made when it first opens: the page's first frame shows the box alone.
      auto* box = new brenk::LazyPopupComboBox(holder);
      box->setFixedWidth(width);
      col->addWidget(box);
      row->addWidget(holder, 0, Qt::AlignBottom);
      return box;
    };
    QComboBox* types = labelled(QStringLiteral("Assessment Type"), 200);
    types->setObjectName(QStringLiteral("dashboardTypeFilter"));
    for (const auto& option : dashboard::typeFilterOptions()) types->addItem(option.dropdownLabel, option.value);
    // findData gives -1 for a value that is not in the list, which becomes entry 0. The signal is
    // connected after filling and selecting, because adding the first item already changes the
    // index.
    types->setCurrentIndex(std::max(0, types->findData(typeFilter_)));
    connect(types, &QComboBox::currentIndexChanged, this, [this, types](int index) {
      typeFilter_ = types->itemData(index).toString();
      rebuild();
    });
    QComboBox* statuses = labelled(QStringLiteral("Status"), 180);
    statuses->setObjectName(QStringLiteral("dashboardStatusFilter"));
    // The group travels as an int in the item's data and is turned back into the enumeration in
    // the handler below.
    for (auto group : dashboard::statusFilterGroups()) statuses->addItem(dashboard::statusGroupLabel(group), int(group));
    statuses->setCurrentIndex(std::max(0, statuses->findData(int(status_))));
    connect(statuses, &QComboBox::currentIndexChanged, this, [this, statuses](int index) {
      status_ = dashboard::StatusFilterGroup(statuses->itemData(index).toInt());
      rebuild();
    });
    addViewToggle();
    row->setAlignment(search_, Qt::AlignBottom);
  } else {
    search_->setFrame(false);
    row->addWidget(search_, 1);
    auto* filters = pageIconButton(PageGlyph::tune, QStringLiteral("Filters"), scheme.onSurfaceVariant, 22, controls_);
    filters->setObjectName(QStringLiteral("dashboardFilters"));
    filters->setFixedSize(40, 36);
    // The narrow form hides the filters in a sheet, so the badge tells how many are set; at none
    // it is left out.
    const int active = dashboard::activeFilterCount(typeFilter_, status_);
    if (active >= 1) {
      auto* badge = new brenk::AppBadge(active, filters);
      badge->setObjectName(QStringLiteral("dashboardFilterBadge"));
      // Placed in the top right corner. The button's size was fixed above, so its width is known
      // before any layout runs: a badge 18 px wide in the 40 px button starts at 22.
      badge->move(filters->width() - badge->sizeHint().width(), 0);
      badge->resize(badge->sizeHint());
    }
    connect(filters, &QToolButton::clicked, this, [this] { showFilterSheet(); });
    row->addWidget(filters);
    addViewToggle();
  }
  column->addLayout(row);
}

// Opens the sheet and returns at once. The sheet deletes itself on closing, so the returned
// pointer is good for as long as the sheet is open.
DashboardFilterSheet* DashboardScreen::showFilterSheet() {
  QPointer<DashboardScreen> self(this);
  auto* sheet = new DashboardFilterSheet(
      typeFilter_, status_,
      [self](const QString& type, dashboard::StatusFilterGroup status) {
        if (!self) return;
        self->typeFilter_ = type;
        self->status_ = status;
        // Runs while the sheet is still open, so the badge and the list behind it follow each chip
        // at once.
        self->rebuildControls();
        self->rebuild();
      },
      this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet_ = sheet;
  sheet->open();
  return sheet;
}

void DashboardScreen::updateTabCount(int count) {
  if (count == tabCount_) return;
  tabCount_ = count;
  // When the Team tab goes away while chosen, the own tab is shown instead.
  if (tabIndex_ >= count) tabIndex_ = 0;
  // The own tab's page stays where it is with its cards (no moving, re-styling or hiding them);
  // the Team tab's page is added empty, or goes with its list.
  if (count > stack_->count()) {
    stack_->addWidget(new QWidget(stack_));
  } else if (count < stack_->count()) {
    QWidget* team = stack_->widget(kDashboardTeamTab);
    // The stack is moved to the remaining tab before the team's host is taken out, so the page
    // removed is not the current one.
    stack_->setCurrentIndex(tabIndex_);
    stack_->removeWidget(team);
    team->deleteLater();
  }
  // The body belonged to the host just removed, or there is none yet. Null makes rebuild() build
  // the tab whatever its mask says.
  tabBodies_[kDashboardTeamTab] = nullptr;
  gridInTab_[kDashboardTeamTab] = false;
}

void DashboardScreen::rebuildTabs() {
  QVBoxLayout* column = brenk::replaceBody(*tabsHost_, tabs_, 0);
  const bool wide = shownClass_ == WidthClass::desktop;
  // With a single tab there is nothing to switch. Narrow windows get a heading in its place; on a
  // wide one the host is hidden, so the column leaves no gap for it.
  if (tabCount_ < 2) {
    tabsHost_->setVisible(!wide);
    if (!wide) {
      auto* heading = pageText(QStringLiteral("My Assessments"), 18, 600, brenk::currentTheme().colorScheme.onSurface, tabs_);
      heading->setObjectName(QStringLiteral("dashboardHeading"));
      column->addWidget(heading);
    }
    return;
  }
  tabsHost_->setVisible(true);
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* bar = new QWidget(tabs_);
  bar->setObjectName(QStringLiteral("dashboardTabSwitch"));
  bar->setStyleSheet(QStringLiteral("#dashboardTabSwitch { background: %1; border-radius: 10px; }")
                         .arg(scheme.surfaceContainerHigh.name()));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(4);
  const QStringList labels{QStringLiteral("My Assessments"), QStringLiteral("Team")};
  for (int i = 0; i < 2; ++i) {
    auto* button = new QPushButton(labels[i], bar);
    button->setObjectName(i == 0 ? QStringLiteral("tabMyAssessments") : QStringLiteral("tabTeam"));
    button->setCheckable(true);
    button->setChecked(i == tabIndex_);
    button->setMinimumHeight(34);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(i == tabIndex_ ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; font-weight: 600; }")
                                               .arg(scheme.primary.name(), scheme.onPrimary.name())
                                         : QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 8px; }")
                                               .arg(scheme.onSurfaceVariant.name()));
    connect(button, &QPushButton::clicked, this, [this, i] { selectTab(i); });
    row->addWidget(button, 1);
  }
  column->addWidget(bar);
}

// Brings the tabs in line with the providers. The mask names the tabs whose content changed, bit 0
// for the own and bit 1 for the team's; the tab count, the switch and the floating button are gone
// over every time.
void DashboardScreen::rebuild(int tabs) {
  bool hasTeam = false;
  // Until startLaterLists has run, the team's list is not read here and the page has one tab.
  if (laterListsStarted_) {
    const auto team = container_.read(teamAssessmentsProvider);
    const auto* teamList = team.valueOrNull();
    // The Team tab is there just while its list is loaded, without an error and not empty. The
    // filters play no part, so a search without a match leaves the tab in place.
    hasTeam = !team.isLoading() && !team.hasError() && teamList && !teamList->isEmpty();
  }
  updateTabCount(hasTeam ? 2 : 1);
  rebuildTabs();
  for (int tab = 0; tab < stack_->count(); ++tab) {
    const int bit = 1 << tab;
    // A tab is passed over when it was not asked for, is not stale and has a body. With a mask of
    // 1 and a stale bit of 2, the team's tab is therefore still looked at.
    if (!(tabs & bit) && !(staleTabs_ & bit) && tabBodies_[tab]) continue;
    if (tab != tabIndex_) {
      // A tab not on show builds its cards when it is chosen; its page follows its list now.
      staleTabs_ |= bit;
      if (tab == kDashboardTeamTab) {
        clampTeamPage();
      } else {
        clampOwnPage();
      }
      continue;
    }
    staleTabs_ &= ~bit;
    QWidget* host = stack_->widget(tab);
    // The host gets its layout once; later rounds replace just the body inside it.
    if (!host->layout()) {
      auto* column = new QVBoxLayout(host);
      column->setContentsMargins(0, 0, 0, 0);
    }
    QVBoxLayout* column = brenk::replaceBody(*host, tabBodies_[tab], 0);
    column->addWidget(buildTabList(tab, tabBodies_[tab]));
  }
  stack_->setCurrentIndex(tabIndex_);
  // Remembers the column count the grid was built for; gridNeedsOtherColumns() compares the
  // present width with it.
  shownColumns_ = dashboard::cardGrid(listWidth()).columns;
  placeFab();
  // Asked after each rebuild, as the own list's first answer arrives through one; the flags inside
  // let it take effect once.
  startLaterListsOnceOwnIsShown();
}

void DashboardScreen::startLaterListsOnceOwnIsShown() {
  if (laterListsStarted_ || laterListsScheduled_) return;
  const auto own = container_.read(allAssessmentsProvider);
  // Waits for the own list's first result. An error counts as one, so a failed own list does not
  // hold back the team's list and the counters.
  if (own.isLoading() && !own.hasValue() && !own.hasError()) return;
  laterListsScheduled_ = true;
  // The own tab's host stays while its cards are remade, so the wait is not lost with them.
  new DashboardAfterFirstPaint(stack_->widget(kDashboardOwnTab), [self = QPointer<DashboardScreen>(this)] {
    if (self) self->startLaterLists();
  });
}

void DashboardScreen::startLaterLists() {
  if (laterListsStarted_) return;
  // Set before rebuild(), which reads the team's list just when this is true.
  laterListsStarted_ = true;
  team_ = container_.listen(teamAssessmentsProvider, this, [this](const auto&) { rebuild(kTeamTabOnly); });
  counters_->start();
  // Takes in a team list the provider may already hold, without waiting for a notification.
  rebuild(kTeamTabOnly);
}

// Picks what a tab shows, and the order of the checks matters: error, spinner, the view for a
// first assessment, the message for no match, then cards. Each case returns its own widget, made
// under the parent.
QWidget* DashboardScreen::buildTabList(int tab, QWidget* parent) {
  // Cleared first, so that it is true just when buildCards has made a grid. Spinners, messages and
  // rows then do not react to a change of width.
  gridInTab_[tab] = false;
  const auto& scheme = brenk::currentTheme().colorScheme;
  const bool teamTab = tab == kDashboardTeamTab;
  const auto value = teamTab ? container_.read(teamAssessmentsProvider) : container_.read(allAssessmentsProvider);
  // A failure under retry is not shown as an error, so the tab goes on to the list if one is held,
  // else to the spinner.
  if (value.hasError() && !value.isLoading()) {
    auto* view = pageMessage(PageGlyph::error, scheme.error,
                             teamTab ? QStringLiteral("Error loading team assessments") : QStringLiteral("Error loading assessments"),
                             value.errorText(), nullptr, parent);
    view->setObjectName(QStringLiteral("dashboardListError"));
    return view;
  }
  const auto* list = value.valueOrNull();
  // An empty list that is still loading gets the spinner, so the view for a first assessment does
  // not flash up before the answer. A list with entries stays on show while it reloads.
  if (!list || (value.isLoading() && list->isEmpty())) return pageSpinner(parent);
  // Tested on the unfiltered list: this view is for someone who has no assessments, not for a
  // search that finds none.
  if (!teamTab && list->isEmpty()) return buildFirstAssessmentView(parent);
  const auto shown = dashboard::filterAssessments(*list, typeFilter_, status_, searchText_);
  if (shown.isEmpty()) {
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 32, 0, 32);
    auto* view = pageMessage(PageGlyph::inbox, scheme.onSurfaceVariant,
                             teamTab ? QStringLiteral("No team assessments found")
                                     : QStringLiteral("No assessments match the selected filters"),
                             QString(), nullptr, holder);
    view->setObjectName(QStringLiteral("dashboardEmpty"));
    column->addWidget(view);
    if (!teamTab) column->addWidget(buildVersionLine(holder));
    return holder;
  }
  const int pages = dashboard::totalPages(shown.size());
  int page = 1;
  if (teamTab) {
    // The Team tab's page follows the list at once.
    clampTeamPage();
    page = teamPage_;
  } else {
    // The stored page may lie beyond the end, so the page shown is worked out here and
    // clampOwnPage corrects the stored one later.
    page = dashboard::shownPage(container_.read(assessmentPaginationProvider), shown.size());
    clampOwnPage();
  }
  return buildCards(tab, dashboard::pageItems(shown, page), page, pages, parent);
}

// Makes the cards of one page in two stages: the first rows at once, the rest in small steps after
// the first paint. The page bar and version line follow with the last card.
QWidget* DashboardScreen::buildCards(int tab, const QList<std::shared_ptr<brenk::Assessment>>& shown, int page, int pages,
                                     QWidget* parent) {
  auto* holder = new QWidget(parent);
  holder->setObjectName(tab == kDashboardTeamTab ? QStringLiteral("teamCards") : QStringLiteral("ownCards"));
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const AssessmentsViewMode mode = container_.read(assessmentsViewModeProvider);
  // The cards' callbacks hold a guarded pointer, because a card's request may be answered after
  // the page is gone.
  QPointer<DashboardScreen> self(this);
  AssessmentCardActions actions;
  actions.onDelete = [self](std::shared_ptr<brenk::Assessment> assessment) {
    if (self) self->handleDeleteAssessment(std::move(assessment));
  };
  actions.onDuplicated = [self](std::shared_ptr<brenk::Assessment>) {
    if (self) self->refreshAll();
  };
  actions.onUpdated = [self] {
    if (self) self->refreshAll();
  };
  const brenk::ScreenNavigation navigation = routing_.navigation();
  // Places the cards [from, to) of the page.
  std::function<void(int, int)> place;
  int firstFrame = 0;
  int perStep = 0;
  if (mode == AssessmentsViewMode::list) {
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    column->addLayout(rows);
    place = [this, shown, actions, navigation, rows, holder](int from, int to) {
      for (int i = from; i < to; ++i) {
        rows->addWidget(new AssessmentCard(container_, shown[i], actions, AssessmentsViewMode::list, navigation, holder));
      }
    };
    firstFrame = kDashboardFirstFrameListRows;
    perStep = kDashboardListRowsPerStep;
  } else {
    const dashboard::CardGrid grid = dashboard::cardGrid(listWidth());
    auto* cells = new QGridLayout;
    cells->setHorizontalSpacing(dashboard::kCardGridSpacing);
    cells->setVerticalSpacing(dashboard::kCardGridSpacing);
    for (int c = 0; c < grid.columns; ++c) cells->setColumnStretch(c, 1);
    column->addLayout(cells);
    const int columns = grid.columns;
    // Tells gridNeedsOtherColumns() that this tab depends on the width.
    gridInTab_[tab] = true;
    place = [this, shown, actions, navigation, cells, holder, columns](int from, int to) {
      for (int i = from; i < to; ++i) {
        cells->addWidget(new AssessmentCard(container_, shown[i], actions, AssessmentsViewMode::grid, navigation, holder),
                         i / columns, i % columns, Qt::AlignTop);
      }
    };
    // Whole rows in both stages, so no row is left half filled between steps: four columns give 12
    // cards at first and then 4 a step.
    firstFrame = kDashboardFirstFrameGridRows * columns;
    perStep = columns;
  }
  // What follows the cards: the page bar and, under the own list, the version line. Below the
  // last card, so made with it.
  auto* tail = new QVBoxLayout;
  tail->setContentsMargins(0, 0, 0, 0);
  tail->setSpacing(0);
  // Added to the column now, while still empty, so that what finish() puts in later stands between
  // the cards and the closing stretch.
  column->addLayout(tail);
  const auto finish = [this, tab, page, pages, holder, tail] {
    if (pages > 1) {
      tail->addSpacing(24);
      tail->addWidget(buildPageBar(tab, page, pages, holder));
    }
    if (tab == kDashboardOwnTab) {
      // The gap above the line goes with it while it is hidden.
      QWidget* version = buildVersionLine(holder);
      version->setContentsMargins(0, 16, 0, 0);
      tail->addWidget(version);
    }
  };
  // The cards the first frame can show are made now, the rest of the page a step at a time after
  // its paint: a card costs milliseconds, and a page holds 50.
  const int count = static_cast<int>(shown.size());
  // For 50 cards as rows, 10 are made now and 5 in each later step, so eight steps follow. A page
  // of 10 or fewer is finished at once.
  const int madeNow = std::min(count, firstFrame);
  place(0, madeNow);
  if (madeNow < count) {
    // The step function calls itself through a timer. It holds itself weakly, as a strong pointer
    // would form a cycle that is not freed; the strong one travels in the waiting callback, first
    // in the paint waiter and then in each timer. Both are tied to the holder, so replacing the
    // body ends the remaining steps.
    auto next = std::make_shared<std::function<void(int)>>();
    *next = [holder, place, finish, count, perStep, weak = std::weak_ptr<std::function<void(int)>>(next)](int from) {
      const int to = std::min(count, from + perStep);
      place(from, to);
      if (to >= count) {
        finish();
        return;
      }
      if (auto again = weak.lock()) QTimer::singleShot(0, holder, [again, to] { (*again)(to); });
    };
    new DashboardAfterFirstPaint(holder, [next, madeNow] { (*next)(madeNow); });
  } else {
    finish();
  }
  // Takes up the spare height, so a short page of cards stays at the top.
  column->addStretch(1);
  return holder;
}

QWidget* DashboardScreen::buildPageBar(int tab, int page, int pages, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* bar = new QWidget(parent);
  bar->setObjectName(QStringLiteral("dashboardPageBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addStretch(1);
  // Used by the arrows and the numbers. The target is not checked, because the arrows are disabled
  // at the ends and the numbers come from the page list. The own page goes through its provider,
  // whose listener rebuilds.
  const auto go = [this, tab](int target) {
    if (tab == kDashboardTeamTab) {
      teamPage_ = target;
      rebuild();
    } else {
      container_.notifier(assessmentPaginationProvider).setPage(target);
    }
  };
  auto* previous = pageIconButton(PageGlyph::chevronLeft, QStringLiteral("Previous page"), scheme.onSurface, 22, bar);
  previous->setObjectName(QStringLiteral("pagePrevious"));
  previous->setFixedSize(40, 40);
  previous->setEnabled(page > 1);
  // Bound to the page the bar was made for; a page change makes a new bar with new targets.
  connect(previous, &QToolButton::clicked, this, [go, page] { go(page - 1); });
  row->addWidget(previous);
  // Long lists leave out numbers; an entry that stands for such a gap has no page to go to and
  // becomes plain dots.
  for (const auto& entry : dashboard::pageNumbers(page, pages)) {
    if (entry.isGap()) {
      auto* gap = pageText(QStringLiteral("..."), 14, 400, scheme.onSurfaceVariant, bar);
      gap->setObjectName(QStringLiteral("pageGap"));
      row->addWidget(gap);
      continue;
    }
    auto* button = new QPushButton(QString::number(entry.page), bar);
    button->setObjectName(QStringLiteral("pageNumber"));
    button->setMinimumSize(40, 40);
    const bool current = entry.page == page;
    // The current page's number is disabled, so a click cannot rebuild the same page.
    button->setEnabled(!current);
    button->setStyleSheet(current ? QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 700; border: none; border-radius: 8px; }")
                                        .arg(scheme.primary.name(), scheme.onPrimary.name())
                                  : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 8px; }")
                                        .arg(scheme.onSurface.name(), scheme.outlineVariant.name()));
    connect(button, &QPushButton::clicked, this, [go, target = entry.page] { go(target); });
    row->addWidget(button);
  }
  auto* next = pageIconButton(PageGlyph::chevronRight, QStringLiteral("Next page"), scheme.onSurface, 22, bar);
  next->setObjectName(QStringLiteral("pageNext"));
  next->setFixedSize(40, 40);
  next->setEnabled(page < pages);
  connect(next, &QToolButton::clicked, this, [go, page] { go(page + 1); });
  row->addWidget(next);
  row->addStretch(1);
  return bar;
}

QWidget* DashboardScreen::buildVersionLine(QWidget* parent) {
  auto* label = pageText(QString(), 12, 400, brenk::currentTheme().colorScheme.onSurfaceVariant, parent);
  label->setObjectName(QStringLiteral("dashboardVersion"));
  label->setAlignment(Qt::AlignCenter);
  // Remembered so that a version arriving later can be written into it. Each build of the own list
  // makes a new line, and the newest is the one kept.
  versionLine_ = label;
  showVersion();
  return label;
}

void DashboardScreen::showVersion() {
  // Without a line the own list is not built yet; its build shows the version.
  if (!versionLine_) return;
  versionLine_->setText(QStringLiteral("Version ") + appVersion_);
  // While the version is unknown or could not be read, the line is hidden rather than showing the
  // word "Version" alone.
  versionLine_->setVisible(!appVersion_.isEmpty());
}

QWidget* DashboardScreen::buildFirstAssessmentView(QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* outer = new QWidget(parent);
  outer->setObjectName(QStringLiteral("firstAssessmentView"));
  auto* centre = new QHBoxLayout(outer);
  centre->setContentsMargins(0, 16, 0, 16);
  auto* box = new QWidget(outer);
  box->setMaximumWidth(560);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  centre->addStretch(1);
  // The large stretch gives the box nearly all the width until it reaches its maximum of 560;
  // beyond that the side stretches share the rest and centre it.
  centre->addWidget(box, 100);
  centre->addStretch(1);

  // The product wiki's callout: opened in the browser when its address is a web address.
  const QUrl wiki = wikiUrl();
  auto* callout = new QPushButton(box);
  callout->setObjectName(QStringLiteral("wikiCallout"));
  callout->setCursor(Qt::PointingHandCursor);
  callout->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 12px; text-align: left; }")
                             .arg(scheme.surfaceContainerLow.name(), scheme.outlineVariant.name()));
  auto* calloutRow = new QHBoxLayout(callout);
  calloutRow->setContentsMargins(14, 12, 14, 12);
  calloutRow->setSpacing(12);
  calloutRow->addWidget(pageIcon(PageGlyph::book, scheme.primary, 28, callout));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* calloutTitle = pageText(QStringLiteral("Visit ") + wiki.host(), 14, 600, scheme.onSurface, callout);
  calloutTitle->setObjectName(QStringLiteral("wikiCalloutTitle"));
  texts->addWidget(calloutTitle);
  texts->addWidget(pageText(QStringLiteral("Guides, tutorials, and help to get you started."), 12, 400, scheme.onSurfaceVariant, callout));
  calloutRow->addLayout(texts, 1);
  calloutRow->addWidget(pageIcon(PageGlyph::arrowForward, scheme.onSurfaceVariant, 20, callout));
  // A push button takes its size hint from its own text and icon, not from a layout inside it.
  // This one has neither, so the height for the two lines of text has to be set.
  callout->setMinimumHeight(64);
  connect(callout, &QPushButton::clicked, this, [wiki] { brenk::openContentLink(wiki); });
  column->addWidget(callout);

  auto* hero = new QWidget(box);
  hero->setObjectName(QStringLiteral("firstAssessmentHero"));
  hero->setStyleSheet(QStringLiteral("#firstAssessmentHero { background: %1; border: 1px solid %2; border-radius: 16px; }")
                          .arg(scheme.surface.name(), scheme.outlineVariant.name()));
  auto* heroColumn = new QVBoxLayout(hero);
  heroColumn->setContentsMargins(24, 28, 24, 28);
  heroColumn->setSpacing(12);
  heroColumn->addWidget(pageIcon(PageGlyph::rocket, scheme.primary, 48, hero), 0, Qt::AlignHCenter);
  auto* title = pageText(QStringLiteral("Start your first assessment"), 20, 700, scheme.onSurface, hero);
  title->setAlignment(Qt::AlignCenter);
  heroColumn->addWidget(title);
  auto* line = pageText(QStringLiteral("Create an assessment to begin inspecting properties, documenting damage, and "
                                       "generating professional reports."),
                        14, 400, scheme.onSurfaceVariant, hero);
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  heroColumn->addWidget(line);
  AssessmentCreationButton::Options options;
  options.label = QStringLiteral("New Assessment");
  options.iconSize = 20;
  QPointer<DashboardScreen> self(this);
  // A new assessment does not appear by itself; the refresh is what replaces this view with the
  // list.
  options.onSuccess = [self] {
    if (self) self->refreshAll();
  };
  options.onError = [](const QString& message) { logCreationFailure(message); };
  auto* create = new AssessmentCreationButton(container_, AssessmentCreationContext::standalone(), std::move(options),
                                              routing_.navigation(), hero);
  create->setObjectName(QStringLiteral("firstAssessmentButton"));
  create->setMinimumHeight(44);
  heroColumn->addWidget(create, 0, Qt::AlignHCenter);
  column->addWidget(hero);
  column->addWidget(buildVersionLine(box));
  return outer;
}

void DashboardScreen::setupPageActions() {
  // Runs at construction and on each route change, also when another page is on show, whose
  // actions have to be left alone.
  if (container_.read(activeRouteLocationProvider) != kDashboardRoute) return;
  // Published once while on show: a new list would remake the "New" button and end its busy state.
  const PageActionsState published = container_.read(pageActionsProvider);
  // The owner is checked as well as the route, so actions left by another instance of this screen
  // are replaced, as their callbacks refer to that instance.
  if (published.route == kDashboardRoute && !published.actions.isEmpty() && published.actions.front().owner == this) return;
  QPointer<DashboardScreen> self(this);
  PageAction refresh;
  refresh.glyph = PageGlyph::refresh;
  refresh.tooltip = QStringLiteral("Refresh");
  refresh.owner = this;
  refresh.onPressed = [self] {
    if (self) self->refreshAll();
  };
  PageAction newMenu;
  newMenu.tooltip = QStringLiteral("New");
  newMenu.owner = this;
  // The view is made on demand, possibly when this screen is gone, so the lambda takes the
  // container and a copy of the navigation instead of reaching through the screen. The container
  // has to outlive the published action.
  brenk::ProviderContainer* container = &container_;
  const brenk::ScreenNavigation navigation = routing_.navigation();
  newMenu.makeView = [self, container, navigation](QObject* parent) -> QObject* {
    return new NewMenuButton(
        *container, navigation,
        [self] {
          if (self) self->refreshAll();
        },
        [](const QString& message) { logCreationFailure(message); }, qobject_cast<QWidget*>(parent));
  };
  publishPageActions(container_, this, kDashboardRoute, {refresh, newMenu});
}

void DashboardScreen::refreshAll() { refreshDashboard(container_); }

void DashboardScreen::handleDeleteAssessment(std::shared_ptr<brenk::Assessment> assessment) {
  if (!assessment) return;
  // Reached after the card's own confirmation. The list is refreshed on success; on failure the
  // cards stay as they are and the reason is shown.
  brenk::spawnFor(
      this, container_.notifier(assessmentControllerProvider).deleteAssessment(assessment),
      [this] {
        showSuccessToast(this, QStringLiteral("Assessment deleted successfully"));
        refreshAll();
      },
      [this](std::exception_ptr failure) {
        showErrorToast(this, QStringLiteral("Failed to delete assessment: ") + brenk::errorText(failure));
      });
}

// Shows the list of changes once after an update. The stored version tells four cases apart: none
// stored, the same, a newer one without listed changes, and one with changes; just the last opens
// the dialog.
QCoro::Task<> DashboardScreen::checkAndShowChangelog() {
  QPointer<DashboardScreen> self(this);
  // Taken before the first suspension. After the co_await the screen may be gone, so from there on
  // the coroutine uses its locals and checks self.
  brenk::ProviderContainer* container = &container_;
  std::exception_ptr failure;
  try {
    const std::shared_ptr<InstalledVersionSource> source = container->read(installedVersionSourceProvider);
    const std::shared_ptr<brenk::PreferencesStore> prefs = container->read(brenk::preferencesStoreProvider);
    if (!source || !prefs) co_return;
    QCoro::Task<QString> reading = source->installedVersion();
    const QString installed = co_await std::move(reading);
    const std::optional<QString> stored = prefs->getString(kLastSeenVersionKey);
    // A first start has nothing to compare with: the version is stored and no dialog is shown.
    if (!stored) {
      prefs->setString(kLastSeenVersionKey, installed);
      co_return;
    }
    if (*stored == installed) co_return;
    // An update without listed changes is stored silently, so the next start takes the short way
    // out above.
    if (getChangesSince(*stored).empty()) {
      prefs->setString(kLastSeenVersionKey, installed);
      co_return;
    }
    const Changelog latest = getLatestChanges();
    if (!self) co_return;
    // Opened from the event loop, not from inside the coroutine. The version is stored after the
    // dialog is shown, so if the page goes away before this turn, the changes are offered again at
    // the next start.
    QTimer::singleShot(0, self.data(), [self, prefs, installed, latest] {
      if (!self) return;
      WhatsNewDialog::show(self, latest);
      prefs->setString(kLastSeenVersionKey, installed);
    });
  } catch (...) {
    failure = std::current_exception();
  }
  // A failure ends here in the log; the page works without the changelog, and the user is not
  // told.
  if (failure) brenk::logError(QStringLiteral("[Changelog] error: ") + brenk::errorText(failure));
}

// The button lies outside the layouts and has to be placed by hand, which is why each rebuild and
// each resize of the page ends here.
void DashboardScreen::placeFab() {
  const bool show = shownClass_ != WidthClass::desktop;
  // Made the first time the window is narrow enough for it.
  if (show && !fab_) makeFab();
  if (fab_) fab_->setVisible(show);
  // While the floating button shows, the list ends with room for it, so the last cards (and
  // their menus) scroll clear of it.
  const int room = show ? fab_->sizeHint().height() + 2 * kDashboardFabInset : 0;
  // Set just when it differs, since setting margins makes the page lay itself out again.
  if (QLayout* column = scroll_->widget()->layout(); column->contentsMargins().bottom() != room) {
    column->setContentsMargins(0, 0, 0, room);
  }
  if (!show) return;
  const QSize size = fab_->sizeHint();
  fab_->setGeometry(width() - size.width() - kDashboardFabInset, height() - size.height() - kDashboardFabInset,
                    size.width(), size.height());
  // Keeps the button above its sibling, the content layout with the scroll area.
  fab_->raise();
}

void DashboardScreen::makeFab() {
  QPointer<DashboardScreen> self(this);
  fab_ = new DashboardFabMenu(
      container_, routing_.navigation(),
      [self] {
        // The shell may give no go function, and calling an empty std::function would throw.
        if (self && self->routing_.go) self->routing_.go(QStringLiteral("/voice-recording"), {});
      },
      [self] {
        if (self) self->refreshAll();
      },
      this);
}

void DashboardScreen::updateViewToggle() {
  const AssessmentsViewMode mode = container_.read(assessmentsViewModeProvider);
  // The buttons may not exist yet when the mode changes, hence the checks.
  if (listModeButton_) styleViewModeButton(listModeButton_, PageGlyph::viewList, mode == AssessmentsViewMode::list);
  if (gridModeButton_) styleViewModeButton(gridModeButton_, PageGlyph::gridView, mode == AssessmentsViewMode::grid);
}

bool DashboardScreen::eventFilter(QObject* watched, QEvent* event) {
  // The flag gathers a run of resize events into one rebuild. The event is not swallowed; the base
  // class's answer is returned below.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && !gridRelayoutScheduled_ &&
      gridNeedsOtherColumns()) {
    // Rebuilt on the next turn, not inside the viewport's own resize.
    gridRelayoutScheduled_ = true;
    QTimer::singleShot(0, this, [self = QPointer<DashboardScreen>(this)] {
      if (!self) return;
      self->gridRelayoutScheduled_ = false;
      // Asked again, as another rebuild may have fitted the grid since, or the width may have gone
      // back.
      if (self->gridNeedsOtherColumns()) self->rebuild();
    });
  }
  return QWidget::eventFilter(watched, event);
}

bool DashboardScreen::gridNeedsOtherColumns() const {
  // A spinner, a message or a list of rows stays as it is at any width: a grid made for a width
  // the page did not have yet would only be thrown away.
  return gridInTab_[tabIndex_] && container_.read(assessmentsViewModeProvider) == AssessmentsViewMode::grid &&
         dashboard::cardGrid(listWidth()).columns != shownColumns_;
}

void DashboardScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const WidthClass now = widthClass();
  // A change of width class remakes the controls and the lists, and the rebuild takes the new
  // column count with it, so the column check is needed just when the class stays the same.
  if (now != shownClass_) {
    shownClass_ = now;
    rebuildControls();
    rebuild();
  } else if (gridNeedsOtherColumns()) {
    rebuild();
  }
  // The button is placed from the page's own size, so it has to move even when nothing was
  // rebuilt.
  placeFab();
}

}  // namespace kestrova
