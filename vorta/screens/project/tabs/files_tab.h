#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/models/project_file_entry.h"
#include "vorta/screens/project/tabs/tab_body.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace brenk {
class AppCard;
}

namespace vorta {

// The preview item of a listed file or image; none for anything else.
std::optional<FilePreviewItem> previewItemOf(const ProjectFileEntry& entry);

// One listed file: the kind icon (a progress ring while saving), the name, the owner chip with
// the content type and size, and "Download" when the file is stored. Tapping a stored file opens
// the module's preview; a save asks where, then says "Saved <name>" or "Save failed: <error>".
class FileRow : public QWidget {
  Q_OBJECT
 public:
  FileRow(ProjectFileEntry entry, brenk::ScreenNavigation navigation, QWidget* parent = nullptr);

  const ProjectFileEntry& entry() const { return entry_; }
  bool busy() const { return busy_; }
  // "application/pdf · 1.2 MB"; empty when neither is known.
  QString metaText() const;
  QToolButton* downloadButton() const { return download_; }
  brenk::AppCard* card() const { return card_; }
  void openPreview();
  void save();

 private:
  void setBusy(bool busy);

  ProjectFileEntry entry_;
  brenk::ScreenNavigation navigation_;
  bool busy_ = false;
  brenk::AppCard* card_;
  QStackedWidget* leading_;
  QLabel* meta_ = nullptr;
  QToolButton* download_ = nullptr;
};

// The owner of a listed file on a small tinted chip: blue for an issue's, violet for the project's.
QLabel* fileOwnerChip(const QString& label, bool ofIssue, QWidget* parent);

// A project's files, images and issue attachments (project mode), or the attachments of one issue
// and everything below it (scoped mode, with "Upload", which attaches a file to that issue).
class FilesTab : public QWidget {
  Q_OBJECT
 public:
  FilesTab(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId, QString scopeIssueId = {},
           QWidget* parent = nullptr);

  // "loading", "error", "empty" or "list".
  QString bodyState() const { return body_.state(); }
  QList<FileRow*> rows() const;
  // Scoped mode only.
  QPushButton* uploadButton() const { return upload_; }
  void uploadScoped();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showValue(const brenk::AsyncValue<QList<ProjectFileEntry>>& value);
  void showValueBody(const brenk::AsyncValue<QList<ProjectFileEntry>>& value);
  void placeUpload();

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  QString projectId_;
  QString scopeIssueId_;
  TabBody body_;
  QPushButton* upload_ = nullptr;
  brenk::ProviderSubscription watch_;
};

// Puts the Files tab in place of the project screen's placeholder (both modes).
void installFilesTab();

}  // namespace vorta
