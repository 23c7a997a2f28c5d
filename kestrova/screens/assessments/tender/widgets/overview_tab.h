#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "kestrova/screens/assessments/tender/widgets/file_upload_zone.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kestrova {

class MarkdownTextView;

using TenderFileAction = std::function<void(std::shared_ptr<brenk::AssessmentFile>)>;

// What the Overview tab offers; the editing callbacks are given only to users who may edit, and
// an absent one hides its control.
struct OverviewTabActions {
  TenderFileAction onOpenFile;
  TenderFileAction onDownloadFile;
  TenderFileAction onDeleteFile;
  TenderFileAction onRetryIndex;
  std::function<void()> onUploadFiles;
  DroppedFilesAction onFilesDropped;
  std::function<void()> onRegenerateSummary;
  std::function<void()> onAppendFromFiles;
  std::function<void()> onAppendFromRecords;
};

// One document as a grid tile: the type badge, the name (the description as tooltip), the
// processing status, and a menu of "Reindex", "Download" and "Delete" as far as they are given.
class TenderFileTile : public QFrame {
  Q_OBJECT

 public:
  TenderFileTile(std::shared_ptr<brenk::AssessmentFile> file, const OverviewTabActions& actions,
                 QWidget* parent = nullptr);
  const std::shared_ptr<brenk::AssessmentFile>& file() const { return file_; }
  QStringList menuEntries() const;
  void choose(const QString& entry);
  QString statusText() const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::shared_ptr<brenk::AssessmentFile> file_;
  OverviewTabActions actions_;
};

// The first tab of the document workspace: the documents as tiles beside the all-files summary
// (a 40/60 split from 768 px, one column below), or the empty state while there is no document.
// The split keeps a divider the user moved for the life of the tab; the file area takes desktop
// drops while a drop callback is given.
class OverviewTab : public QWidget {
  Q_OBJECT

 public:
  explicit OverviewTab(QWidget* parent = nullptr);

  void setContent(QList<std::shared_ptr<brenk::AssessmentFile>> files, std::optional<QString> summary,
                  bool isRegeneratingSummary, OverviewTabActions actions);

  bool isDesktopLayout() const { return desktop_; }
  bool showsEmptyState() const;
  QSplitter* splitter() const { return splitter_; }
  QList<TenderFileTile*> tiles() const;
  // The summary card's case: "regenerating", "summary" or "none".
  QString summaryCase() const { return summaryCase_; }
  QPushButton* regenerateButton() const { return regenerate_; }
  EmptyStateFileUploadWidget* emptyState() const { return emptyState_; }
  FileDropArea* fileDropArea() const { return fileArea_; }
  // The "Upload more files" strip; none without an upload callback.
  FileUploadZone* uploadStrip() const { return strip_; }
  QPushButton* fromFilesButton() const { return fromFiles_; }
  QPushButton* fromRecordsButton() const { return fromRecords_; }
  // The narrow header's "Upload More Files" button and "Add files" menu button.
  QPushButton* uploadMoreButton() const { return uploadMore_; }
  QToolButton* addFilesButton() const { return addFiles_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyLayout();
  void rebuildEmptyState();
  void rebuildStrip();
  void rebuildFiles();
  void rebuildSummary();
  void rebuildAddFilesMenu();
  void applySplitMinimums();

  QList<std::shared_ptr<brenk::AssessmentFile>> files_;
  std::optional<QString> summary_;
  bool regenerating_ = false;
  OverviewTabActions actions_;
  bool desktop_ = true;
  QString summaryCase_;

  // Which callbacks the empty state and the strip were made for; they are made again only when
  // that changes, so a drag in progress keeps its highlight across updates.
  QString emptyStateKey_;
  QString stripKey_;
  // The file pane's share of the split: 0.4 at first, then where the user put the divider.
  double fileShare_ = 0.4;
  bool splitSized_ = false;

  QStackedWidget* stack_;
  QWidget* emptyHolder_;
  EmptyStateFileUploadWidget* emptyState_ = nullptr;
  QSplitter* splitter_;
  QScrollArea* mobileScroll_;
  QVBoxLayout* mobileColumn_;
  FileDropArea* fileArea_;
  QWidget* filePane_;
  QLabel* fileCount_;
  QVBoxLayout* stripSlot_;
  FileUploadZone* strip_ = nullptr;
  QWidget* stripDivider_;
  QWidget* appendRow_;
  QWidget* appendDivider_;
  QPushButton* fromFiles_;
  QPushButton* fromRecords_;
  QPushButton* uploadMore_;
  QToolButton* addFiles_;
  QScrollArea* gridScroll_;
  QVBoxLayout* fileColumn_;
  QWidget* grid_;
  QWidget* summaryPane_;
  QPushButton* regenerate_;
  QStackedWidget* summaryCard_;
  MarkdownTextView* summaryText_;
};

}  // namespace kestrova
