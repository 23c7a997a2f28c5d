#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/providers/provider_container.h"

class QHBoxLayout;
class QMenu;
class QStackedLayout;
class QTabBar;
class QToolButton;

namespace kestrova {

// One entry of the narrow header's overflow menu.
struct HeaderMenuEntry {
  QString value;
  QString label;
  char16_t glyph = 0;
  bool enabled = true;
  bool dividerAfter = false;
};

// The frame of a workspace's top bar. Wide: the back button and the tab bar (when given) on the
// left, the actions on the right. Narrow (below 768 px): the back button and an overflow menu
// whose entries are built when it opens.
class AssessmentHeaderChrome : public QWidget {
  Q_OBJECT
 public:
  explicit AssessmentHeaderChrome(QWidget* parent = nullptr);

  // The tab bar shown beside the back button; none hides it. The chrome does not own it.
  void setTabBar(QTabBar* tabBar);
  void setActions(const QList<QWidget*>& actions);
  void setMenu(std::function<QList<HeaderMenuEntry>()> entries, std::function<void(QString)> onSelected);
  void setOnBack(std::function<void()> onBack) { onBack_ = std::move(onBack); }
  // Fixes the form for a host that decides its own layout; by default the form follows the
  // window's width.
  void setNarrow(bool narrow);

  bool isNarrow() const { return narrow_; }
  QToolButton* backButton() const { return narrow_ ? narrowBack_ : wideBack_; }
  QToolButton* menuButton() const { return menuButton_; }
  // The entries the overflow menu would show now.
  QList<HeaderMenuEntry> menuEntries() const { return entries_ ? entries_() : QList<HeaderMenuEntry>(); }
  // Opens the overflow menu (built from the latest inputs); the caller may pick from it.
  QMenu* buildMenu();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyWidth(int width);
  // Tells a header tab bar the room its row leaves it beside the back button and the actions.
  void fitTabs();

  bool narrow_ = false;
  std::optional<bool> fixedNarrow_;
  QStackedLayout* forms_;
  QToolButton* wideBack_;
  QToolButton* narrowBack_;
  QToolButton* menuButton_;
  QHBoxLayout* wideRow_;
  QHBoxLayout* tabSlot_;
  QHBoxLayout* actionsRow_;
  QPointer<QTabBar> tabBar_;
  QList<QPointer<QWidget>> actions_;
  std::function<QList<HeaderMenuEntry>()> entries_;
  std::function<void(QString)> onSelected_;
  std::function<void()> onBack_;
};

// What the photo workspace's header offers, given by the screen at each change.
struct AssessmentHeaderInputs {
  QTabBar* tabBar = nullptr;  // none: no tab bar (no photos, or a narrow window)
  std::function<void()> onRefresh;
  std::function<void()> onBack;
  std::optional<QString> assessmentId;  // none hides export
  std::function<void()> onRun;          // only for an editable, non-basic assessment
  std::function<void()> onGenerateReport;
  bool hasUnanalysedImages = false;
  bool isProcessing = false;
  bool hasLineItems = false;
  std::function<void()> onSnapshots;  // absent for a snapshot
  std::function<void()> onClearChat;  // only narrow, with the assistant available
  bool canClearChat = true;
};

// The photo workspace's header: Run, Generate Report, Snapshots, Refresh and Export on wide
// windows; Refresh, Snapshots, Export and Clear chat in the narrow menu.
class AssessmentHeader : public AssessmentHeaderChrome {
  Q_OBJECT
 public:
  explicit AssessmentHeader(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  void setInputs(AssessmentHeaderInputs inputs);
  const AssessmentHeaderInputs& inputs() const { return inputs_; }

  // The wide action buttons by tooltip (none when not shown).
  QToolButton* actionButton(const QString& tooltip) const;
  // Whether the Run button carries the unanalysed-photos dot.
  bool runShowsDot() const;
  // Runs a narrow menu entry's action as if it was chosen.
  void selectMenuEntry(const QString& value);

 private:
  QList<HeaderMenuEntry> menuEntriesNow() const;

  brenk::ProviderContainer& container_;
  AssessmentHeaderInputs inputs_;
  QWidget* exportButton_ = nullptr;
  QString exportFor_;
};

}  // namespace kestrova
