#pragma once

#include <QList>
#include <QPointer>
#include <optional>
#include <vector>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/workspace_neighbour_views.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace kestrova {

class EnlargedMainContentDialog;
class ImageViewer;

// The centre pane of the photo workspace: a header with the photo's title and the box-mode and
// maximize buttons; in one scroll area the photo with its damage boxes (600 high), its damage
// tags and the scope of works of the photo or its location; and, on windows 768 wide or more, the
// totals of that scope pinned under the scroll area. It keeps one flag of its own, box mode, and
// reports everything else to the host through the callbacks of its inputs.
class MainContent : public MainContentView {
  Q_OBJECT
 public:
  static constexpr int kImageAreaHeight = 600;

  explicit MainContent(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  ~MainContent() override;

  void setInputs(MainContentInputs inputs) override;

  bool boxMode() const { return boxMode_; }
  // Leaves box mode (the operation handed to the host); does nothing when it is off.
  void exitBoxMode();
  // Opens the photo full-window; the enlarged view keeps a box mode of its own.
  void showEnlargedDialog();

  // The scope of works shown: the items of the photo or its location, then the assessment's own.
  const QList<LineItemPtr>& shownLineItems() const { return shownLineItems_; }
  QToolButton* boxModeToggle() const { return boxToggle_; }
  QToolButton* maximizeButton() const { return maximize_; }
  ImageViewer* imageViewer() const { return viewer_; }
  QLabel* scopeHeader() const { return scopeHeader_; }
  QPushButton* addLineItemButton() const { return addLineItem_; }
  QWidget* damageTagsView() const { return tags_; }
  QWidget* lineItemsView() const { return lineItems_; }
  // The pinned totals bar; none on a narrow window or without items.
  QWidget* stickyTotalBar() const { return stickyBar_; }
  QScrollArea* scrollArea() const { return scroll_; }
  EnlargedMainContentDialog* enlargedDialog() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Draws the header's glyphs again when the palette changes (a theme switch).
  void changeEvent(QEvent* event) override;

 private:
  struct LineItemsKey {
    QList<const void*> items;
    QSet<QString> highlighted;
    QColor highlightColor;
    QList<std::pair<QString, brenk::ProcessingStatus>> statuses;
    std::optional<double> taxRate;
    std::optional<QString> taxName;
    bool canAddChild = false;
    bool operator==(const LineItemsKey&) const = default;
  };

  void watchLineItems();
  void scheduleRefresh();
  void refreshHeader();
  void refreshViewer();
  void refreshTags();
  void refreshLineItems(bool force);
  void refreshStickyBar();
  // Leaves room under the scrolled content so that its end (the scope's "Add" when the scope is
  // short) can be scrolled clear of the assistant's round icon.
  void keepEndClearOfChatIcon();
  void registerExitBoxMode();
  void setBoxMode(bool on);
  void handleDamageTagSelection(const DamageTag& tag);
  void selectLineItemDeferred(LineItemPtr item);
  void showAddLineItemDialog();
  void showAddChildLineItemDialog(LineItemPtr parent);
  void showEditLineItemDialog(LineItemPtr item);
  void lineItemsChangedHere();
  bool isMobileWindow() const;
  ImagePtr imageOfItem(const DamageItemPtr& item) const;

  brenk::ProviderContainer& container_;
  bool boxMode_ = false;
  bool registered_ = false;
  bool refreshPending_ = false;
  QString watchedAssessment_;
  brenk::ProviderSubscription treeHold_;
  std::vector<brenk::ProviderSubscription> subscriptions_;
  QList<LineItemPtr> shownLineItems_;
  std::optional<LineItemsKey> lineItemsKey_;
  std::optional<bool> stickyMobile_;
  std::optional<LineItemTotals> stickyTotals_;

  QWidget* header_;
  QVBoxLayout* headerTitleSlot_;
  QWidget* title_ = nullptr;
  QToolButton* boxToggle_ = nullptr;
  QToolButton* maximize_ = nullptr;
  QScrollArea* scroll_;
  ImageViewer* viewer_;
  QVBoxLayout* tagsSlot_;
  QWidget* tags_ = nullptr;
  QLabel* scopeHeader_;
  QPushButton* addLineItem_;
  QVBoxLayout* lineItemsSlot_;
  QWidget* lineItems_ = nullptr;
  QVBoxLayout* column_;
  QWidget* stickyBar_ = nullptr;
  QPointer<EnlargedMainContentDialog> enlarged_;
};

}  // namespace kestrova
