#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <optional>

#include "kestrova/services/utils/app_utils.h"

class QHBoxLayout;
class QLayout;
class QLabel;
class QToolButton;

namespace kestrova {

// What a viewer puts into its toolbar.
struct FileViewerToolbarOptions {
  QString fileId;
  std::optional<QString> fileName;
  QString fallbackTitle;
  SupportedFileType fileType = SupportedFileType::unsupported;
  std::optional<QString> badgeText;
};

// The header bar above every file viewer: the type's icon (a tap copies the file's id and says
// so), the title (the name, or the fallback when there is none) cut with an ellipsis, an optional
// upper-cased badge, and the viewer's own controls at the right end (on further lines where
// one is too narrow for them).
class FileViewerToolbar : public QFrame {
  Q_OBJECT

 public:
  explicit FileViewerToolbar(FileViewerToolbarOptions options, QWidget* parent = nullptr);

  void setOptions(FileViewerToolbarOptions options);
  // Replaces the controls at the right end (the toolbar takes them over).
  void setActions(const QList<QWidget*>& actions);

  const FileViewerToolbarOptions& options() const { return options_; }
  QString titleText() const;
  std::optional<QString> badgeShown() const;
  QToolButton* typeIcon() const { return typeIcon_; }
  QList<QWidget*> actions() const { return actions_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void copyFileId();
  void refresh();

  FileViewerToolbarOptions options_;
  QHBoxLayout* row_ = nullptr;
  QToolButton* typeIcon_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* badge_ = nullptr;
  QWidget* actionsBox_ = nullptr;
  QLayout* actionsFlow_ = nullptr;
  QList<QWidget*> actions_;
};

}  // namespace kestrova
