#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "brenk_common/widgets/viewer_load.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/screens/file_preview/preview_frame.h"

class QLabel;
class QTextBrowser;

namespace vorta {

// A Word document's plain text (read on a worker), selectable, in a scrolling area; "No document
// content found" when it holds no text. A legacy ".doc" or any other non-DOCX file fails with the
// reader's message.
class DocxPreview : public QWidget {
  Q_OBJECT
 public:
  explicit DocxPreview(FilePreviewItem item, QWidget* parent = nullptr);
  void retry() { load(); }
  const std::optional<QString>& text() const { return text_; }
  const PreviewFrame& frame() const { return frame_; }
  QTextBrowser* textView() const { return textView_; }
  // Shown instead of the text when the document has none.
  QLabel* emptyLabel() const { return empty_; }

 signals:
  void loadFinished();

 private:
  void load();
  void showState();

  FilePreviewItem item_;
  std::optional<QString> text_;
  brenk::ViewerLoad load_;
  PreviewFrame frame_;
  QWidget* content_;
  QTextBrowser* textView_;
  QLabel* empty_;
};

}  // namespace vorta
