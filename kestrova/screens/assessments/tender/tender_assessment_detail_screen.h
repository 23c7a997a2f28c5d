#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/measurement/image_measurement_view.h"
#include "kestrova/services/providers/tender_assessment_state.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace kestrova {

class FilesTabView;
class ImageMeasurementContent;
class OverviewTab;
class TenderMeasureTab;
class TenderWorkspaceActions;
class TenderAssessmentController;
class TenderHeader;
class TenderWorkspaceChat;
class TenderWorkspaceLink;

// The workspace of one document ("tender") assessment: loading and error pages, then the header
// with its status chip and actions above nine tabs (from 768 px) or ten tabs with a bottom tab
// bar (the assistant third), and measurement mode in place of everything. Everything shown
// comes from the assessment's workspace controller.
class TenderAssessmentDetailScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMobileWidth = 768;
  static constexpr int kWideTabCount = 9;
  static constexpr int kNarrowTabCount = 10;
  static constexpr int kNarrowChatTab = 2;

  TenderAssessmentDetailScreen(brenk::ProviderContainer& container, brenk::Assessment assessment, bool isSnapshot,
                               std::function<void()> onBack, QWidget* parent = nullptr);
  ~TenderAssessmentDetailScreen() override;

  // The wide index of the content a narrow tab shows; none for the "Chat" tab.
  static std::optional<int> wideIndexOfNarrowTab(int narrowIndex);
  static int narrowIndexOfWideTab(int wideIndex);

  bool isNarrow() const { return narrow_; }
  QTabBar* wideTabs() const { return wideTabs_; }
  QTabBar* narrowTabs() const { return narrowTabs_; }
  TenderHeader* header() const { return header_; }
  OverviewTab* overviewTab() const { return overview_; }
  TenderMeasureTab* measureTab() const { return measureTab_; }
  // The Line Items tab's view, once the assessment has loaded.
  QWidget* lineItemsTab() const { return lineItemsTab_; }
  FilesTabView* filesTab() const { return filesTab_; }
  TenderWorkspaceActions* actions() const { return actions_; }
  TenderWorkspaceChat* chat() const { return chat_; }
  QWidget* currentContent() const;
  QLabel* snapshotBanner() const { return banner_; }
  // Measurement mode's view while it is mounted.
  ImageMeasurementContent* measurementView() const;
  // The mounted measurement view's readings, through the screen's key; none without one.
  ImageMeasurementViewState* measurementViewState() const;
  // "loading", "error", "workspace" or "measure".
  QString page() const;
  bool canEdit() const { return canEdit_; }
  // Brings a tab into view in the current layout, by its wide index.
  void switchToTab(int wideIndex);

 signals:
  // The first load and its follow-up have ended (tests wait for it).
  void firstLoadSettled();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TenderAssessmentController& controller();
  void startFirstLoad();
  QCoro::Task<> firstLoad();
  void render(const TenderAssessmentState& state);
  void applyLayout();
  // Opens the bar of the layout now in use on the tab the user was on in the other one.
  void carryTabAcrossLayouts();
  void onWideTabChanged(int index);
  void onNarrowTabChanged(int index);
  void followNavigation(const std::optional<AssessmentNavRequest>& request);
  void mountMeasurementView(const TenderAssessmentState& state);
  void discardMeasurementView();
  void assistantProcessingChanged(bool processing);

  void showLineItemsTab(const brenk::Assessment& assessment);

  QPointer<brenk::ProviderContainer> container_;
  brenk::Assessment assessment_;
  bool isSnapshot_;
  std::function<void()> onBack_;
  brenk::ProviderSubscription stateSubscription_;
  brenk::ProviderSubscription assistantSubscription_;
  bool assistantProcessing_ = false;
  // What the assistant reads of and asks of this workspace, registered for the assessment.
  std::shared_ptr<TenderWorkspaceLink> link_;
  bool firstLoadStarted_ = false;
  bool narrow_ = false;
  bool canEdit_ = false;
  int lastNavigationSequence_ = 0;

  QStackedWidget* pages_;
  QWidget* loadingPage_;
  QWidget* errorPage_;
  QLabel* errorText_;
  QWidget* workspacePage_;
  QWidget* measurePage_;
  QLabel* measureTitle_;
  QVBoxLayout* measureColumn_;
  ImageMeasurementViewKey measurementKey_;
  // Cleared the moment measurement mode leaves the file, while the view itself goes on a later turn.
  QPointer<ImageMeasurementContent> measurementView_;
  QLabel* banner_;
  TenderHeader* header_;
  QTabBar* wideTabs_;
  QTabBar* narrowTabs_;
  QStackedWidget* contents_;
  OverviewTab* overview_;
  TenderMeasureTab* measureTab_;
  QWidget* lineItemsSlot_;
  QWidget* lineItemsTab_ = nullptr;
  bool lineItemsEditable_ = false;
  FilesTabView* filesTab_;
  TenderWorkspaceActions* actions_;
  TenderWorkspaceChat* chat_;
};

}  // namespace kestrova
