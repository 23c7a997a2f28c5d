#pragma once

#include <QWidget>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/widgets/viewer_load.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_pages.h"

class QTextEdit;

namespace kestrova {

// Shows the plain text of a Word document under the file toolbar, extracted on the device on a
// worker thread.
class DocxFileViewer final : public QWidget {
  Q_OBJECT

 public:
  enum class Shown { loading, error, text, empty };

  explicit DocxFileViewer(brenk::AssessmentFile file, QWidget* parent = nullptr);
  // Another file id loads again; the same file changes nothing.
  void setFile(brenk::AssessmentFile file);
  void retry();

  Shown shown() const { return shown_; }
  std::optional<QString> errorText() const { return load_.error(); }
  QString text() const { return text_; }
  FileViewerToolbar* toolbar() const { return pages_.toolbar(); }

 signals:
  void loadFinished();

 private:
  void load();
  void extracted(const QString& text);
  void failed(std::exception_ptr failure, const brenk::S3Object& object);
  void refresh();

  brenk::AssessmentFile file_;
  QString text_;
  Shown shown_ = Shown::loading;

  brenk::ViewerLoad load_;
  ViewerPages pages_;
  QTextEdit* textPage_;
  QWidget* emptyPage_;
};

}  // namespace kestrova
