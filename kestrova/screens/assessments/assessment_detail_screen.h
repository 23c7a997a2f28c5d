#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/models/assessment_detail_models.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/services/providers/assessment_detail_state.h"
#include "kestrova/services/providers/tender_assessment_state.h"

class QLabel;
class QStackedWidget;
class QTabBar;

namespace kestrova {

class AppRouter;
class AssessmentDetailController;
class AssessmentHeader;
class AssessmentItemsTab;
class EmptyStateUploadWidget;
class FilesTabView;
class PhotoWorkspaceLink;
class ResponsiveAssessmentLayout;
class WeightedSplitter;

// The workspace of one photo assessment: the loading and error pages, and the header, the gallery
// beside eight tabs (wide) or nine pages with a bottom tab bar (narrow, below 768 px), or the
// upload empty state while it has no photos. Everything shown comes from the assessment's
// workspace controller; a snapshot opens read-only.
class AssessmentDetailScreen : public QWidget {
  Q_OBJECT
 public:
  AssessmentDetailScreen(brenk::ProviderContainer& container, AppRouter* router, brenk::Assessment assessment,
                         bool isSnapshot, QWidget* parent = nullptr);
  ~AssessmentDetailScreen() override;

  const QString& assessmentId() const { return assessmentId_; }
  brenk::ProviderContainer& container() const { return container_; }
  bool isSnapshot() const { return isSnapshot_; }

  // The wide and narrow tab texts.
  static const QStringList& desktopTabs();
  static const QStringList& mobileTabs();

  // ---- what the screen shows (tests)
  enum class Page { loading, error, workspace };
  Page page() const;
  bool isMobileLayout() const { return mobile_; }
  AssessmentHeader* header() const { return header_; }
  QTabBar* desktopTabBar() const { return desktopTabs_; }
  QTabBar* mobileTabBar() const { return mobileTabs_; }
  WeightedSplitter* gallerySplit() const { return gallerySplit_; }
  GalleryView* gallery() const;
  MainContentView* mainContent() const { return mainContent_; }
  QWidget* detailsPanel() const;
  AssessmentItemsTab* itemsTab() const { return itemsTab_; }
  MeasurementView* measurementView() const { return measurementView_; }
  QWidget* errorBanner() const { return errorBanner_; }
  SelectionType selectionType() const { return selectionType_; }

  // ---- the screen's actions
  QCoro::Task<> handleRefresh();
  QCoro::Task<> handleRunDamageDetection();
  QCoro::Task<> handleGenerateReport();
  void handleShowSnapshots();
  QCoro::Task<> handleClearChat();
  void handleShowQuotes();
  void handleShowCustomerQuotes();
  void handleCancel();
  // Brings a citation of the assistant into view: a line item of the assessment into the details
  // panel (the Items tab on a narrow window), a photo into the Details tab (the Images tab). A
  // document is not shown here.
  CitationJumpResult jumpToCitation(const brenk::LineItemCitation& citation);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildPages();
  QWidget* buildWorkspace();
  void afterFirstFrame();
  // On a switch between the wide and the narrow layout.
  void carryTabAcrossLayouts();
  void scheduleRender();
  void render();
  void renderHeader(const AssessmentDetailState& state, bool canEdit, bool chatAvailable);
  void renderDesktop(const AssessmentDetailState& state);
  void renderMainArea(const AssessmentDetailState& state);
  void renderDetailsPanel(const AssessmentDetailState& state);
  void renderMeasure(const AssessmentDetailState& state);
  void renderSharedTabs(const AssessmentDetailState& state);
  void renderMobile(const AssessmentDetailState& state, bool chatAvailable);
  void placeSharedPages(bool mobile);
  void syncAssistant(bool chatAvailable, const AssessmentDetailState& state);
  WorkspaceChatAdapter chatAdapterFor(const AssessmentDetailState& state) const;
  GalleryInputs galleryInputs(const AssessmentDetailState& state) const;
  void selectDamageTag(DamageItemPtr item);
  void deleteLineItem(LineItemPtr item);
  QCoro::Task<> deleteLineItemAndClear(LineItemPtr item);
  void showMobileItemDetails(SelectionState selection, DamageItemPtr damageItem);
  std::optional<QString> effectiveUnitSystem(const std::shared_ptr<brenk::Assessment>& assessment) const;
  bool canEdit(const AssessmentDetailState& state) const;
  bool hasLineItems(const AssessmentDetailState& state) const;
  AssessmentDetailController& controller() const;
  const AssessmentDetailState& state() const;
  bool shown() const { return isVisible(); }

  brenk::ProviderContainer& container_;
  QPointer<AppRouter> router_;
  brenk::Assessment assessment_;
  QString assessmentId_;
  bool isSnapshot_;
  bool mobile_ = false;
  bool firstFrameScheduled_ = false;
  bool renderPending_ = false;
  int lastDamageVersion_ = 0;

  SelectionType selectionType_ = SelectionType::none;
  LineItemPtr selectedLineItem_;
  // Ends box mode in the photo view that registered last (it does nothing once that view is gone).
  std::function<void()> exitBoxModeAction_;
  std::optional<std::pair<SelectionType, const void*>> shownPanelKey_;

  std::vector<brenk::ProviderSubscription> subscriptions_;
  // What the assistant's adapter reads of this workspace, registered while the screen lives.
  std::shared_ptr<PhotoWorkspaceLink> link_;
  bool sessionProcessing_ = false;
  brenk::ProviderSubscription lineItemsWatch_;
  bool watchingLineItems_ = false;

  // pages
  QStackedWidget* pages_ = nullptr;
  QLabel* errorText_ = nullptr;
  QWidget* snapshotBanner_ = nullptr;
  QWidget* errorBanner_ = nullptr;
  QLabel* errorBannerText_ = nullptr;
  AssessmentHeader* header_ = nullptr;
  QStackedWidget* content_ = nullptr;  // empty state, wide, narrow
  QWidget* emptySlot_ = nullptr;
  EmptyStateUploadWidget* emptyState_ = nullptr;
  QString emptyStateFor_;
  // wide
  WeightedSplitter* gallerySplit_ = nullptr;
  QTabBar* desktopTabs_ = nullptr;
  QStackedWidget* desktopPages_ = nullptr;
  QWidget* desktopGallerySlot_ = nullptr;
  QStackedWidget* mainArea_ = nullptr;
  MainContentView* mainContent_ = nullptr;
  ResponsiveAssessmentLayout* detailsLayout_ = nullptr;
  QStackedWidget* measureStack_ = nullptr;
  QPointer<MeasurementView> measurementView_;
  QString measurementFor_;
  // narrow
  QTabBar* mobileTabs_ = nullptr;
  QStackedWidget* mobilePages_ = nullptr;
  QWidget* mobileGallerySlot_ = nullptr;
  AssessmentItemsTab* itemsTab_ = nullptr;
  QWidget* chatSlot_ = nullptr;
  QWidget* chatView_ = nullptr;
  // pages shown in both forms, moved into the active one
  GalleryView* gallery_ = nullptr;
  FilesTabView* files_ = nullptr;
  QWidget* team_ = nullptr;
  QWidget* memory_ = nullptr;
  QWidget* reports_ = nullptr;
  QWidget* quoteRequests_ = nullptr;
  QWidget* customerQuotes_ = nullptr;
  QList<QWidget*> desktopSlots_;  // Files … Customer Quotes slots (desktop tab 2..7)
  QList<QWidget*> mobileSlots_;   // Files … Customer Quotes slots (mobile tab 3..8)
  bool tabsForLoadedAssessment_ = false;
  QString teamFor_;
};

// Registers the photo workspace for "/assessments/:id".
class ScreenRegistry;
void registerAssessmentScreens(ScreenRegistry& registry);

}  // namespace kestrova
