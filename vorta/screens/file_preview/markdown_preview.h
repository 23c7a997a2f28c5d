#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "brenk_common/widgets/viewer_load.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/screens/file_preview/preview_frame.h"

class QScrollArea;

namespace brenk {
class MarkdownView;
}

namespace vorta {

// A Markdown or plain-text file rendered as Markdown in a scrolling area: the bytes decoded as
// UTF-8 with invalid sequences replaced; links are shown, never followed.
class MarkdownPreview : public QWidget {
  Q_OBJECT
 public:
  explicit MarkdownPreview(FilePreviewItem item, QWidget* parent = nullptr);
  void retry() { load(); }
  const std::optional<QString>& text() const { return text_; }
  const PreviewFrame& frame() const { return frame_; }
  brenk::MarkdownView* markdownView() const { return view_; }

 signals:
  void loadFinished();

 private:
  void load();
  void showState();

  FilePreviewItem item_;
  std::optional<QString> text_;
  brenk::ViewerLoad load_;
  PreviewFrame frame_;
  QScrollArea* scroll_;
  brenk::MarkdownView* view_;
};

}  // namespace vorta
