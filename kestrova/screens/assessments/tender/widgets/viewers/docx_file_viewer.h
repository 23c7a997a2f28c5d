#pragma once

#include <QCoroTask>
#include <QWidget>
#include <optional>

#include "brenk_common/models/assessment_file.h"

class QTextEdit;
class QStackedWidget;

namespace kestrova {

class FileViewerToolbar;
class ViewerErrorState;

// Shows the plain text of a Word document under the file toolbar, extracted on the device.
class DocxFileViewer final : public QWidget {
  Q_OBJECT

 public:
  enum class Shown { loading, error, text, empty };

  explicit DocxFileViewer(brenk::AssessmentFile file, QWidget* parent = nullptr);
  // Another file id loads again; the same file changes nothing.
  void setFile(brenk::AssessmentFile file);
  void retry();

  Shown shown() const { return shown_; }
  std::optional<QString> errorText() const { return error_; }
  QString text() const { return text_; }
  FileViewerToolbar* toolbar() const { return toolbar_; }

 signals:
  void loadFinished();

 private:
  void load();
  QCoro::Task<> fetchAndExtract(std::shared_ptr<brenk::S3Object> object, quint64 generation);
  void refresh();

  brenk::AssessmentFile file_;
  bool loading_ = true;
  std::optional<QString> error_;
  QString text_;
  quint64 generation_ = 0;
  Shown shown_ = Shown::loading;

  FileViewerToolbar* toolbar_;
  QStackedWidget* stack_;
  QWidget* loadingPage_;
  ViewerErrorState* errorPage_;
  QTextEdit* textPage_;
  QWidget* emptyPage_;
};

}  // namespace kestrova
