#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/measurement/pdf_document_registry.h"
#include "kestrova/services/shared/debouncer.h"

class QLabel;
class QPdfView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace brenk {
class ViewerErrorState;
}

namespace kestrova {

class FileViewerToolbar;
class PageMeasurementPane;

// A PDF file of an assessment: its pages one at a time from the document shared by every view
// of the file, with page and zoom controls, and "Measure", which renders the shown page at
// 150 DPI into the measurement editor in the page's drawing scale.
class DocumentViewer : public QWidget {
  Q_OBJECT
 public:
  enum class Shown { loading, pages, measuring, error };
  static constexpr double kMinZoom = 0.25;
  static constexpr double kMaxZoom = 4.0;

  // `selectedPage` counts from 0 (one past the end shows the last page); `onPageChanged` gets
  // each page shown, counted from 0.
  DocumentViewer(brenk::ProviderContainer& container, QString assessmentId, brenk::AssessmentFile file,
                 int selectedPage = 0, std::function<void(int)> onPageChanged = {},
                 std::optional<QString> unitSystem = std::nullopt, QWidget* parent = nullptr);
  ~DocumentViewer() override;

  Shown shown() const { return shown_; }
  const brenk::AssessmentFile& file() const { return file_; }
  int currentPage() const { return currentPage_; }
  int pageCount() const;
  const PdfDocumentRef& document() const { return document_; }
  std::optional<QString> errorText() const { return error_; }

  void goToPage(int page);
  void nextPage() { goToPage(currentPage_ + 1); }
  void previousPage() { goToPage(currentPage_ - 1); }
  void zoomIn();
  void zoomOut();
  void fitToWidth();
  double zoomFactor() const;

  // Measures on the shown page (rendered once at 150 DPI); stopping releases the rendering.
  void startMeasuring();
  void stopMeasuring();
  bool isMeasuring() const { return shown_ == Shown::measuring; }
  PageMeasurementPane* measurementPane() const { return pane_; }
  // For tests driving the save delay by hand.
  void setMeasurementSaveDelay(Debouncer::Options options) { saveDelay_ = options; }

  QPdfView* pageView() const { return pageView_; }
  FileViewerToolbar* toolbar() const { return toolbar_; }

 signals:
  void documentOpened();
  void pageShown(int page);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void load();
  void showDocument(PdfDocumentRef document);
  void showError(const QString& message);
  void openPane();
  void updateControls();
  void report(int page);

  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
  brenk::AssessmentFile file_;
  int requestedPage_;
  std::function<void(int)> onPageChanged_;
  std::optional<QString> unitSystem_;
  Debouncer::Options saveDelay_{std::chrono::milliseconds(1000)};

  PdfDocumentRef document_;
  Shown shown_ = Shown::loading;
  int currentPage_ = 0;
  std::optional<int> reportedPage_;
  std::optional<QString> error_;

  FileViewerToolbar* toolbar_ = nullptr;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QToolButton* zoomOut_ = nullptr;
  QToolButton* zoomIn_ = nullptr;
  QLabel* zoomLabel_ = nullptr;
  QPushButton* fit_ = nullptr;
  QPushButton* measure_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  brenk::ViewerErrorState* errorPage_ = nullptr;
  QPdfView* pageView_ = nullptr;
  QWidget* measuringPage_ = nullptr;
  PageMeasurementPane* pane_ = nullptr;
};

// The page of `document` at `dpi` on white (none when it cannot be rendered).
QImage renderPlanPage(const SharedPdfDocument& document, int page, int dpi);

}  // namespace kestrova
