/*
 * Shows a PDF one page at a time with paging and zoom, and can swap the page for a measuring pane
 * over a rendering of it. load() starts the opening, whose outcome goes to showDocument or
 * showError. shown_ holds the viewer's state; whenever it changes, the current widget of stack_
 * and the controls must change with it. Page changes, whether from the buttons or from the page
 * view itself, update currentPage_ and pass through report, which tells the listeners.
 */
#include "kestrova/screens/assessments/measurement/document_viewer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/measurement/page_measurement_pane.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "brenk_common/widgets/viewer_states.h"
#include "kestrova/services/measurement/drawing_scale.h"

using namespace brenk;

namespace kestrova {

namespace {

constexpr char16_t kDocumentPreviousGlyph = 0xE5CB;
constexpr char16_t kDocumentNextGlyph = 0xE5CC;
constexpr char16_t kDocumentZoomInGlyph = 0xE8FF;
constexpr char16_t kDocumentZoomOutGlyph = 0xE900;
// Zooming in multiplies by this and zooming out divides by it, so one undoes the other unless a
// zoom limit was hit.
constexpr double kDocumentZoomStep = 1.25;

QToolButton* documentIconButton(char16_t glyph, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setIcon(iconFontIcon(glyph, currentTheme().colorScheme.onSurfaceVariant, 20));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  return button;
}

// Calls back whenever the watched widget changes size (the fitted zoom follows the page view's width).
class DocumentViewportWatcher : public QObject {
 public:
  // Parented to the watched widget, so it needs no other owner and goes away with it.
  DocumentViewportWatcher(QWidget* watched, std::function<void()> onResize)
      : QObject(watched), onResize_(std::move(onResize)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) onResize_();
    // Returning false lets the widget handle the event as usual.
    return false;
  }

 private:
  std::function<void()> onResize_;
};

}  // namespace

// Returns a null image when the document is not ready, the page is out of range, the size comes
// out empty or rendering fails; callers must test for it. The page index starts at 0.
QImage renderPlanPage(const SharedPdfDocument& document, int page, int dpi) {
  if (!document.isReady() || page < 0 || page >= document.pageCount()) return {};
  const QSize size = planPageRenderSize(document.document()->pagePointSize(page), dpi).toSize();
  if (size.isEmpty()) return {};
  const QImage rendered = document.document()->render(page, size);
  if (rendered.isNull()) return {};
  // Pages are drawn on paper: transparent parts become white.
  QImage paper(rendered.size(), QImage::Format_RGB32);
  paper.fill(Qt::white);
  QPainter painter(&paper);
  painter.drawImage(0, 0, rendered);
  return paper;
}

// A negative selectedPage counts as the first page. The upper bound can only be applied in
// showDocument, once the page count is known. The widgets are all created before updateControls
// and load run, because both use them.
DocumentViewer::DocumentViewer(ProviderContainer& container, QString assessmentId, AssessmentFile file,
                               int selectedPage, std::function<void(int)> onPageChanged,
                               std::optional<QString> unitSystem, QWidget* parent)
    : QWidget(parent),
      container_(&container),
      assessmentId_(std::move(assessmentId)),
      file_(std::move(file)),
      requestedPage_(std::max(0, selectedPage)),
      onPageChanged_(std::move(onPageChanged)),
      unitSystem_(std::move(unitSystem)) {
  setObjectName(QStringLiteral("documentViewer"));
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new FileViewerToolbar(
      FileViewerToolbarOptions{file_.id, file_.name, tr("Document"), SupportedFileType::pdf, std::nullopt}, this);
  column->addWidget(toolbar_);

  previous_ = documentIconButton(kDocumentPreviousGlyph, tr("Previous page"), toolbar_);
  next_ = documentIconButton(kDocumentNextGlyph, tr("Next page"), toolbar_);
  pageLabel_ = new QLabel(toolbar_);
  pageLabel_->setObjectName(QStringLiteral("pageLabel"));
  pageLabel_->setAlignment(Qt::AlignCenter);
  pageLabel_->setMinimumWidth(64);
  zoomOut_ = documentIconButton(kDocumentZoomOutGlyph, tr("Zoom out"), toolbar_);
  zoomLabel_ = new QLabel(toolbar_);
  zoomLabel_->setObjectName(QStringLiteral("zoomPercentage"));
  zoomLabel_->setAlignment(Qt::AlignCenter);
  zoomLabel_->setMinimumWidth(48);
  zoomIn_ = documentIconButton(kDocumentZoomInGlyph, tr("Zoom in"), toolbar_);
  fit_ = new QPushButton(tr("Fit"), toolbar_);
  fit_->setProperty("buttonKind", QStringLiteral("text"));
  fit_->setToolTip(tr("Fit the page to the width"));
  measure_ = new QPushButton(tr("Measure"), toolbar_);
  measure_->setObjectName(QStringLiteral("measureButton"));
  measure_->setCheckable(true);
  measure_->setToolTip(tr("Measure on this page in the drawing's scale"));
  toolbar_->setActions({previous_, pageLabel_, next_, zoomOut_, zoomLabel_, zoomIn_, fit_, measure_});
  connect(previous_, &QToolButton::clicked, this, &DocumentViewer::previousPage);
  connect(next_, &QToolButton::clicked, this, &DocumentViewer::nextPage);
  connect(zoomOut_, &QToolButton::clicked, this, &DocumentViewer::zoomOut);
  connect(zoomIn_, &QToolButton::clicked, this, &DocumentViewer::zoomIn);
  connect(fit_, &QPushButton::clicked, this, &DocumentViewer::fitToWidth);
  // The button is checkable, so clicked carries its new state. updateControls may call setChecked
  // without coming back here, since that emits toggled but not clicked.
  connect(measure_, &QPushButton::clicked, this, [this](bool on) { on ? startMeasuring() : stopMeasuring(); });

  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);
  loadingPage_ = brenk::makeLoadingState(tr("Loading document..."), stack_);
  errorPage_ = new brenk::ViewerErrorState([this] { load(); }, stack_);
  pageView_ = new QPdfView(stack_);
  pageView_->setObjectName(QStringLiteral("documentPages"));
  pageView_->setPageMode(QPdfView::PageMode::SinglePage);
  pageView_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  pageView_->setDocumentMargins(QMargins(12, 12, 12, 12));
  pageView_->setBackgroundRole(QPalette::Dark);
  measuringPage_ = new QWidget(stack_);
  auto* measuring = new QVBoxLayout(measuringPage_);
  measuring->setContentsMargins(0, 0, 0, 0);
  for (QWidget* page : {loadingPage_, static_cast<QWidget*>(errorPage_), static_cast<QWidget*>(pageView_), measuringPage_})
    stack_->addWidget(page);
  connect(pageView_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this](int page) {
    // Catches page changes that start in the view. A jump made by goToPage has already stored its
    // page in currentPage_, so it is ignored here and not handled twice.
    if (shown_ != Shown::pages || page == currentPage_) return;
    currentPage_ = page;
    report(page);
    updateControls();
  });
  connect(pageView_, &QPdfView::zoomFactorChanged, this, [this] { updateControls(); });
  connect(pageView_, &QPdfView::zoomModeChanged, this, [this] { updateControls(); });
  // A fitted zoom depends on the viewport's width, so the percentage and the zoom buttons' limits
  // must be worked out again on each resize.
  new DocumentViewportWatcher(pageView_->viewport(), [this] { updateControls(); });

  updateControls();
  load();
}

DocumentViewer::~DocumentViewer() {
  // The view lets go of the document before the shared reference may release it.
  pageView_->setDocument(nullptr);
}

// Gives 0 until a document has been accepted, so updateControls can call it at any time.
int DocumentViewer::pageCount() const { return document_ ? document_->pageCount() : 0; }

// Runs at construction and again from the error page's retry action. Leaving the pages state here
// also makes goToPage refuse to act until a document is shown.
void DocumentViewer::load() {
  shown_ = Shown::loading;
  error_.reset();
  stack_->setCurrentWidget(loadingPage_);
  updateControls();
  spawnFor(
      this, openSharedPdfDocument(file_), [this](PdfDocumentRef document) { showDocument(std::move(document)); },
      [this](std::exception_ptr failure) {
        logWarning(QStringLiteral("Opening the document failed: %1").arg(brenk::errorText(failure)));
        showError(tr("The document could not be loaded: %1").arg(brenk::errorText(failure)));
      });
}

void DocumentViewer::showDocument(PdfDocumentRef document) {
  // The opening can deliver a document that still carries a load error, so this is checked before
  // its pages are counted.
  if (const auto failure = document->loadError()) {
    showError(tr("The document could not be opened: %1").arg(*failure));
    return;
  }
  if (document->pageCount() < 1) {
    showError(tr("The document has no pages."));
    return;
  }
  document_ = std::move(document);
  pageView_->setDocument(document_->document());
  // Must be set before goToPage, which does nothing in the loading state.
  shown_ = Shown::pages;
  stack_->setCurrentWidget(pageView_);
  // No page has this index, so the call below cannot return early as already there and does run
  // report and updateControls.
  currentPage_ = -1;
  // A requested index past the end falls back to the last page: 7 in a document of 3 pages becomes
  // 2.
  goToPage(std::min(requestedPage_, document_->pageCount() - 1));
  emit documentOpened();
}

void DocumentViewer::showError(const QString& message) {
  error_ = message;
  shown_ = Shown::error;
  errorPage_->setText(message);
  stack_->setCurrentWidget(errorPage_);
  updateControls();
}

// Out-of-range pages are clamped to the first or last one, and asking for the current page does
// nothing.
void DocumentViewer::goToPage(int page) {
  if (!document_ || shown_ == Shown::loading || shown_ == Shown::error) return;
  page = std::clamp(page, 0, document_->pageCount() - 1);
  if (page == currentPage_) return;
  // Stored before the jump so that the navigator's signal finds nothing new, and before openPane,
  // which renders currentPage_.
  currentPage_ = page;
  pageView_->pageNavigator()->jump(page, QPointF(), 0);
  // A pane belongs to a single page, so while measuring a page change replaces it.
  if (shown_ == Shown::measuring) openPane();
  report(page);
  updateControls();
}

// The last reported page is remembered, so listeners hear of a page once even when it is shown
// again, for example after a reload.
void DocumentViewer::report(int page) {
  if (reportedPage_ == page) return;
  reportedPage_ = page;
  emit pageShown(page);
  if (onPageChanged_) onPageChanged_(page);
}

void DocumentViewer::zoomIn() {
  // The view applies its zoom factor only in Custom mode, so a fitted view has to leave that mode.
  pageView_->setZoomMode(QPdfView::ZoomMode::Custom);
  // In Custom mode at 1.0, two steps give 1.25 and then 1.5625, held between kMinZoom and
  // kMaxZoom.
  pageView_->setZoomFactor(std::clamp(zoomFactor() * kDocumentZoomStep, kMinZoom, kMaxZoom));
}

void DocumentViewer::zoomOut() {
  pageView_->setZoomMode(QPdfView::ZoomMode::Custom);
  pageView_->setZoomFactor(std::clamp(zoomFactor() / kDocumentZoomStep, kMinZoom, kMaxZoom));
}

void DocumentViewer::fitToWidth() { pageView_->setZoomMode(QPdfView::ZoomMode::FitToWidth); }

// In Custom mode the view's own factor is the answer. In fitted mode it has to be derived from the
// widths, as that factor does not follow the fit.
double DocumentViewer::zoomFactor() const {
  if (pageView_->zoomMode() == QPdfView::ZoomMode::Custom || !document_ || currentPage_ < 0) return pageView_->zoomFactor();
  // Fitted: the factor the fitted width amounts to (the view draws 1 point as 1 pixel at 100 %).
  const QSizeF points = document_->document()->pagePointSize(currentPage_);
  // 24 is the left and right document margin of 12 each, set in the constructor.
  const double available = pageView_->viewport()->width() - 24;
  // A point is 1/72 inch. At 96 dpi a page 600 points wide takes 800 pixels at 100 %, so a
  // viewport of 824 gives 800 / 800 = 1.0. A page or viewport without usable width counts as 100
  // %.
  return points.width() > 0 && available > 0 ? available / (points.width() * logicalDpiX() / 72.0) : 1.0;
}

void DocumentViewer::startMeasuring() {
  if (!document_ || shown_ != Shown::pages) {
    // The click has already checked the button, so a refused start has to uncheck it.
    measure_->setChecked(false);
    return;
  }
  shown_ = Shown::measuring;
  openPane();
  stack_->setCurrentWidget(measuringPage_);
  updateControls();
}

void DocumentViewer::stopMeasuring() {
  if (shown_ != Shown::measuring) return;
  delete pane_;  // its editor sends what is still waiting; the rendering goes with it
  pane_ = nullptr;
  shown_ = Shown::pages;
  stack_->setCurrentWidget(pageView_);
  updateControls();
}

// Builds the pane for currentPage_ from a fresh rendering. The previous pane is deleted first, and
// pane_ stays null when the page cannot be rendered.
void DocumentViewer::openPane() {
  delete pane_;
  pane_ = nullptr;
  const QImage page = renderPlanPage(*document_, currentPage_, kPlanPageDpi);
  if (page.isNull() || !container_) {
    logWarning(QStringLiteral("Rendering page %1 of %2 for measuring failed").arg(currentPage_ + 1).arg(file_.id));
    return;
  }
  PageMeasurementOptions options;
  options.assessmentId = assessmentId_;
  options.fileId = file_.id;
  // Page numbers start at 1 here, while currentPage_ starts at 0.
  options.pageNumber = currentPage_ + 1;
  options.dpi = kPlanPageDpi;
  options.image = page;
  options.pagePointSize = document_->document()->pagePointSize(currentPage_);
  options.unitSystem = unitSystem_;
  options.detectScale = true;
  options.saveDelay = saveDelay_;
  pane_ = new PageMeasurementPane(*container_, std::move(options), measuringPage_);
  measuringPage_->layout()->addWidget(pane_);
}

// Derives every control from shown_, document_ and currentPage_, so it can be called repeatedly
// and after any change of them.
void DocumentViewer::updateControls() {
  const bool open = document_ && (shown_ == Shown::pages || shown_ == Shown::measuring);
  const int count = pageCount();
  previous_->setEnabled(open && currentPage_ > 0);
  // In a document of 3 pages the last index is 2, which disables the button while the label reads
  // 3 / 3.
  next_->setEnabled(open && currentPage_ < count - 1);
  pageLabel_->setText(open ? tr("%1 / %2").arg(currentPage_ + 1).arg(count) : QString());
  // The zoom is the page view's; the measurement editor fits the page itself.
  const bool zooming = shown_ == Shown::pages;
  // The zoom controls are hidden only while measuring. During loading and after an error they keep
  // their place but are disabled.
  for (QWidget* control : {static_cast<QWidget*>(zoomOut_), static_cast<QWidget*>(zoomIn_),
                           static_cast<QWidget*>(zoomLabel_), static_cast<QWidget*>(fit_)})
    control->setVisible(shown_ != Shown::measuring);
  zoomOut_->setEnabled(zooming && zoomFactor() > kMinZoom);
  zoomIn_->setEnabled(zooming && zoomFactor() < kMaxZoom);
  fit_->setEnabled(zooming);
  zoomLabel_->setText(zooming ? QString::number(qRound(zoomFactor() * 100)) + QLatin1Char('%') : QString());
  // Stays enabled while measuring, as the same button then ends it.
  measure_->setEnabled(open);
  measure_->setChecked(shown_ == Shown::measuring);
  measure_->setText(shown_ == Shown::measuring ? tr("Done") : tr("Measure"));
}

void DocumentViewer::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown:
      nextPage();
      return;
    case Qt::Key_PageUp:
      previousPage();
      return;
    default:
      // Other keys go to the base class, which leaves them unhandled so that a parent widget can
      // take them.
      QWidget::keyPressEvent(event);
  }
}

}  // namespace kestrova
