#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/viewer_load.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_pages.h"
#include "kestrova/screens/files/file_viewer_item.h"

#include "brenk_common/text/markdown_rich_editor_controller.h"
#include "kestrova/widgets/markdown_rich_editor.h"

namespace kestrova {

class MarkdownDocumentView;
class WebPictureFetcher;

// Decodes bytes as UTF-8, refusing malformed sequences (FormatError).
QString decodeStrictUtf8(const QByteArray& bytes);

// A Markdown file of an assessment, read-only: downloaded from storage on every load, its photos
// ("assessment-image:<uid>") resolved to the assessment's pictures. A load overtaken by another
// file ends without effect.
class MarkdownFileViewer final : public QWidget {
  Q_OBJECT

 public:
  enum class Shown { loading, error, document, nothing };

  MarkdownFileViewer(brenk::ProviderContainer& container, brenk::AssessmentFile file, QWidget* parent = nullptr);
  // Another file id loads again; the same one changes nothing.
  void setFile(brenk::AssessmentFile file);

  Shown shown() const { return shown_; }
  std::optional<QString> errorText() const { return load_.error(); }
  std::optional<QString> text() const { return text_; }
  MarkdownDocumentView* documentView() const { return page_; }
  FileViewerToolbar* toolbar() const { return pages_.toolbar(); }

 signals:
  void loadFinished();

 private:
  void load();
  void refresh();

  brenk::ProviderContainer* container_;
  brenk::AssessmentFile file_;
  std::optional<QString> text_;
  Shown shown_ = Shown::loading;

  brenk::ViewerLoad load_;
  ViewerPages pages_;
  QWidget* nothingPage_;
  WebPictureFetcher* fetcher_;
  MarkdownDocumentView* page_;
};

// A Markdown file opened in the rich-text editor. Edits stay in the editor: nothing is saved,
// and another file replaces them. An editor made for a load that was overtaken is dropped at once.
class EditableMarkdownFileViewer final : public QWidget {
  Q_OBJECT

 public:
  enum class Shown { loading, error, editor, nothing };

  explicit EditableMarkdownFileViewer(FileViewerItem item, QWidget* parent = nullptr);
  ~EditableMarkdownFileViewer() override;
  void setItem(FileViewerItem item);

  Shown shown() const { return shown_; }
  std::optional<QString> errorText() const { return load_.error(); }
  brenk::MarkdownRichEditorController* controller() const { return controller_; }
  MarkdownRichEditor* editor() const { return editor_; }
  FileViewerToolbar* toolbar() const { return pages_.toolbar(); }

 signals:
  void loadFinished();

 private:
  void load();
  void showEditor(const QString& text);
  void disposeEditor();
  void refresh();

  FileViewerItem item_;
  Shown shown_ = Shown::loading;

  brenk::ViewerLoad load_;
  ViewerPages pages_;
  QWidget* nothingPage_;
  QWidget* editorPage_;
  QPointer<brenk::MarkdownRichEditorController> controller_;
  QPointer<MarkdownRichEditor> editor_;
};

}  // namespace kestrova
