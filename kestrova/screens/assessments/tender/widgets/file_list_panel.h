#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment_file.h"

class QLabel;
class QListView;
class QStackedWidget;
class QTimer;

namespace kestrova {

class ConfirmationDialog;

// The status line of a file in the list: none for no status and for SUCCEEDED.
struct FileStatusLine {
  enum class Kind { progress, error, none };
  Kind kind = Kind::none;
  QString text;
};
std::optional<FileStatusLine> fileListStatusLine(const std::optional<brenk::ProcessingStatus>& status);
// The icon of a file in the list, by the lower-cased text after the last "." of its name.
char16_t fileListIconGlyph(const std::optional<QString>& name);

// The files of the list, one row each, in the order given.
class FileListModel final : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { FileRole = Qt::UserRole + 1, SelectedRole };
  using QAbstractListModel::QAbstractListModel;

  void setFiles(QList<brenk::AssessmentFile> files, std::optional<QString> selectedId);
  const QList<brenk::AssessmentFile>& files() const { return files_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<brenk::AssessmentFile> files_;
  std::optional<QString> selectedId_;
};

struct FileListPanelInputs {
  QString title;
  QList<brenk::AssessmentFile> files;
  std::optional<brenk::AssessmentFile> selectedFile;
  std::function<void(const brenk::AssessmentFile&)> onFileSelected;
  std::function<void(const brenk::AssessmentFile&)> onDownloadFile;
  std::function<void(const brenk::AssessmentFile&)> onDeleteFile;  // none: no delete control
};

// A narrow list of an assessment's documents with their processing state, download and a
// confirmed delete. It keeps no state of its own beyond what it shows; rows are painted.
class FileListPanel final : public QWidget {
  Q_OBJECT

 public:
  // What a row offers at the right end.
  enum class RowAction { download, remove, menu };
  static constexpr int kWideRowWidth = 220;

  explicit FileListPanel(FileListPanelInputs inputs, QWidget* parent = nullptr);
  void setInputs(FileListPanelInputs inputs);
  const FileListPanelInputs& inputs() const { return inputs_; }

  // The actions of a row of `rowRect`, with the rectangle of each.
  static QList<std::pair<RowAction, QRect>> rowActions(const QRect& rowRect, bool canDelete);

  QString headerText() const;
  bool showsEmptyState() const;
  QListView* listView() const { return list_; }
  FileListModel* model() const { return model_; }
  // The open delete question, if any (tests answer it).
  ConfirmationDialog* deleteDialog() const { return deleteDialog_; }
  // The "File actions" menu's entries for a row ("download", and "delete" when deleting is offered).
  QStringList menuValues() const;
  // Runs the action of a row as a press would (the menu entry's value for the menu).
  void trigger(int row, RowAction action, const QString& menuValue = {});
  int spinnerPhase() const { return spinnerPhase_; }

 private:
  void refresh();
  void confirmDelete(const brenk::AssessmentFile& file);
  void openMenu(int row, const QPoint& globalPos);
  bool handlePress(const QModelIndex& index, const QPoint& pos);
  friend class FileListRowDelegate;

  FileListPanelInputs inputs_;
  QLabel* header_;
  QStackedWidget* stack_;
  QListView* list_;
  FileListModel* model_;
  QTimer* spinner_;
  int spinnerPhase_ = 0;
  ConfirmationDialog* deleteDialog_ = nullptr;
};

}  // namespace kestrova
