#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/dashboard/dashboard_view_rules.h"
#include "kestrova/screens/screen_navigation_support.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace kestrova {

class DashboardCountersRow;
class DashboardFabMenu;
class DashboardFilterSheet;

// The signed-in user's home page: this month's counters, the own assessments and, when the team
// has some, a "Team" tab; both lists filtered on the device and paged by 50 as a grid of cards
// or a list of rows. Publishes "Refresh" and the "New" menu to the app bar on "/dashboard" and
// shows the changelog once after an update.
class DashboardScreen : public QWidget {
  Q_OBJECT

 public:
  DashboardScreen(brenk::ProviderContainer& container, ShellRouting routing, QWidget* parent = nullptr);

  // The assessments of the tab's visible page, in order, and the tab's number of pages.
  QList<std::shared_ptr<brenk::Assessment>> visibleAssessments(int tab) const;
  int pageCount(int tab) const;
  int shownPage(int tab) const;
  int tabCount() const { return tabCount_; }
  int currentTab() const { return tabIndex_; }
  void selectTab(int tab);
  void setTypeFilter(const QString& typeFilter);
  void setStatusGroup(dashboard::StatusFilterGroup group);
  void setSearchText(const QString& text);
  void goToPage(int page);
  QLineEdit* searchField() const { return search_; }
  DashboardCountersRow* counters() const { return counters_; }
  // The floating "New" menu; none until the window has been narrower than the desktop width.
  DashboardFabMenu* fabMenu() const { return fab_; }
  DashboardFilterSheet* showFilterSheet();
  const QString& appVersion() const { return appVersion_; }
  // The page the Team tab keeps.
  int teamPage() const { return teamPage_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class WidthClass { mobile, tablet, desktop };
  WidthClass widthClass() const;
  QList<std::shared_ptr<brenk::Assessment>> filtered(int tab) const;
  // The tabs whose lists are made anew (bits by tab index); a tab without a list always is.
  static constexpr int kOwnTabOnly = 1;
  static constexpr int kTeamTabOnly = 2;
  static constexpr int kAllTabs = 3;
  // Only the tab on show builds its cards; another tab's list that changes is built when chosen.
  void rebuild(int tabs = kAllTabs);
  // Keep each tab's page within its filtered list's pages (the own page is stored after the frame).
  void clampTeamPage();
  void clampOwnPage();
  void rebuildControls();
  void updateViewToggle();
  void rebuildTabs();
  QWidget* buildTabList(int tab, QWidget* parent);
  QWidget* buildCards(int tab, const QList<std::shared_ptr<brenk::Assessment>>& shown, int page, int pages,
                      QWidget* parent);
  QWidget* buildPageBar(int tab, int page, int pages, QWidget* parent);
  QWidget* buildFirstAssessmentView(QWidget* parent);
  // The own list's version line, hidden until the installed version is known.
  QWidget* buildVersionLine(QWidget* parent);
  void showVersion();
  void updateTabCount(int count);
  void setupPageActions();
  void refreshAll();
  void handleDeleteAssessment(std::shared_ptr<brenk::Assessment> assessment);
  QCoro::Task<> checkAndShowChangelog();
  // The floating "New" menu, placed (and made the first time) below the desktop width.
  void placeFab();
  void makeFab();
  // The team's list and the counters are asked for once the own list has answered and its page
  // is painted (or could not be, see DashboardAfterFirstPaint).
  void startLaterListsOnceOwnIsShown();
  void startLaterLists();
  int listWidth() const;
  // Whether the tab on show holds a grid of cards whose columns no longer fit the list's width.
  bool gridNeedsOtherColumns() const;

  brenk::ProviderContainer& container_;
  ShellRouting routing_;
  QString appVersion_;
  QString typeFilter_ = QStringLiteral("all");
  dashboard::StatusFilterGroup status_ = dashboard::StatusFilterGroup::all;
  QString searchText_;
  int teamPage_ = 1;
  int tabCount_ = 1;
  int tabIndex_ = 0;
  WidthClass shownClass_ = WidthClass::desktop;
  int shownColumns_ = 0;
  bool ownPageFixScheduled_ = false;
  bool gridRelayoutScheduled_ = false;
  bool laterListsScheduled_ = false;
  bool laterListsStarted_ = false;

  QScrollArea* scroll_ = nullptr;
  DashboardCountersRow* counters_ = nullptr;
  QWidget* controlsHost_ = nullptr;
  QWidget* controls_ = nullptr;
  QWidget* tabsHost_ = nullptr;
  QWidget* tabs_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* tabBodies_[2] = {nullptr, nullptr};  // the current list of each tab's page
  bool gridInTab_[2] = {false, false};  // whether that list is a grid of cards
  int staleTabs_ = 0;  // tabs (bits by index) whose list changed while another tab showed
  QLineEdit* search_ = nullptr;
  QPointer<QToolButton> listModeButton_;
  QPointer<QToolButton> gridModeButton_;
  QPointer<QLabel> versionLine_;  // in the own tab's current list
  DashboardFabMenu* fab_ = nullptr;
  QPointer<DashboardFilterSheet> sheet_;
  brenk::ProviderSubscription own_;
  brenk::ProviderSubscription team_;
  brenk::ProviderSubscription page_;
  brenk::ProviderSubscription mode_;
  brenk::ProviderSubscription route_;
};

}  // namespace kestrova
