#pragma once

#include <QWidget>
#include <functional>

#include "kestrova/screens/files/file_viewer_item.h"
#include "kestrova/services/utils/app_utils.h"

class QPushButton;

namespace kestrova {

class FileViewerToolbar;

// The extension label of a file: the text after the last "." of its key, else of its name, in
// lower case; `fallback` when there is no ".".
QString fileExtensionLabel(const FileViewerItem& item, const QString& fallback);

// A card for a file without a preview: its type's tile, name and extension, the notice, and
// "Download File" when the host gives a download action.
class UnsupportedFileViewer final : public QWidget {
  Q_OBJECT

 public:
  UnsupportedFileViewer(FileViewerItem item, std::function<void()> onDownload, QWidget* parent = nullptr);

  SupportedFileType detectedType() const { return type_; }
  QString extensionLabel() const { return extension_; }
  FileViewerToolbar* toolbar() const { return toolbar_; }
  QPushButton* downloadButton() const { return download_; }

 private:
  FileViewerItem item_;
  SupportedFileType type_;
  QString extension_;
  FileViewerToolbar* toolbar_;
  QPushButton* download_ = nullptr;
};

// The square tile (80 px) tinted in a colour with an icon in that colour.
QWidget* makeFileTypeTile(char16_t glyph, const QColor& color, QWidget* parent);

}  // namespace kestrova
