#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/widgets/progress_ring.h"
#include "kestrova/screens/assessments/widgets/assessment_header.h"

class QHBoxLayout;
class QLabel;
class QTabBar;
class QToolButton;

namespace kestrova {

// The assessment's processing status as a tinted pill: "Queued", "Processing" or "Failed" (with
// a retry when one is given), an empty transparent pill for any other status still under way, and
// nothing at all for none, NOT_STARTED and SUCCEEDED.
class TenderStatusChip : public QFrame {
  Q_OBJECT

 public:
  explicit TenderStatusChip(QWidget* parent = nullptr);
  void setStatus(std::optional<brenk::ProcessingStatus> status, std::function<void()> onRetry);
  static bool isShownFor(std::optional<brenk::ProcessingStatus> status);
  QString label() const;
  QToolButton* retryButton() const { return retry_; }
  // Shown in place of the icon while the assessment is processing.
  QWidget* spinner() const { return spinner_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<brenk::ProcessingStatus> status_;
  std::function<void()> onRetry_;
  QLabel* icon_;
  brenk::ProgressRing* spinner_;
  QLabel* label_;
  QToolButton* retry_;
};

// The actions of the document workspace's header; an absent action is not offered.
struct TenderHeaderActions {
  std::function<void()> onRefresh;
  std::function<void()> onBack;
  std::function<void()> onRunScopeGeneration;
  std::function<void()> onGenerateReport;
  std::function<void()> onShowSnapshots;
  std::function<void()> onStatusRetry;
  std::function<void()> onClearChat;
  // Opens the export dialog; offered while an assessment is present.
  std::function<void()> onExport;
};

// What the header shows besides its actions.
struct TenderHeaderStatus {
  std::optional<brenk::ProcessingStatus> status;
  bool hasAssessment = false;
  bool hasIndexedFilesWithoutScope = false;
  bool isScopeRunning = false;
  bool canClearChat = true;
};

// The bar above the document workspace, drawn by the shared assessment header frame. Desktop:
// "Back to Assessments", the tab bar the screen hands in, then the status chip (and a 12-px gap
// when it shows) and the actions Run, Generate Report, Snapshots, Refresh and Export. Mobile: the
// back button, a spacer and one overflow menu whose entries carry the values "run",
// "snapshots", "refresh", "export", "report", "clear_chat".
class TenderHeader : public AssessmentHeaderChrome {
  Q_OBJECT

 public:
  explicit TenderHeader(QTabBar* desktopTabs, QWidget* parent = nullptr);

  void setMobile(bool mobile);
  void update(const TenderHeaderStatus& status, TenderHeaderActions actions);

  // The entries of the mobile menu, top to bottom: label, value (empty for the status line) and
  // whether it can be chosen.
  struct MenuEntry {
    QString label;
    QString value;
    bool enabled = true;
    char16_t glyph = 0;
  };
  QList<MenuEntry> mobileMenuEntries() const;
  // Carries out a chosen mobile entry; an unknown value does nothing.
  void chooseMobileEntry(const QString& value);

  TenderStatusChip* chip() const { return chip_; }
  QWidget* chipGap() const { return chipGap_; }
  QToolButton* runButton() const { return run_; }
  QToolButton* reportButton() const { return report_; }
  QToolButton* snapshotsButton() const { return snapshots_; }
  QToolButton* refreshButton() const { return refresh_; }
  QToolButton* exportButton() const { return export_; }
  bool runDotShown() const;

 private:

  TenderHeaderStatus status_;
  TenderHeaderActions actions_;
  bool mobile_ = false;
  QTabBar* tabs_;
  TenderStatusChip* chip_;
  QWidget* chipGap_;
  QToolButton* run_;
  QWidget* runDot_;
  QToolButton* report_;
  QToolButton* snapshots_;
  QToolButton* refresh_;
  QToolButton* export_;
};

}  // namespace kestrova
