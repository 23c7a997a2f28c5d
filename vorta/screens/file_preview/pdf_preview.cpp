/*
 * Downloads a PDF into memory, opens it with QPdfDocument and shows its pages in a scrolling view
 * with zoom buttons and a page bar. Loading has two stages: load_ covers the download, then
 * openDocument() starts the parsing and documentStatusChanged() attaches the document to the view
 * or reports a rendering failure. Until both stages succeed isReady() is false, and paging and
 * zooming do nothing. pageIndex_ and zoom_ mirror the view's state for the labels, kept up to date
 * by signals from the view and its navigator.
 */
#include "vorta/screens/file_preview/pdf_preview.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/widgets/task_view_parts.h"

namespace vorta {

namespace {

constexpr char16_t kPdfChevronLeft = 0xE5CB;
constexpr char16_t kPdfChevronRight = 0xE5CC;

// The bar under the pages: surface colour with a 1 px top border.
class PdfPageBar : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
    painter.fillRect(rect(), scheme.surface);
    painter.fillRect(QRect(0, 0, width(), 1), scheme.outlineVariant.isValid() ? scheme.outlineVariant : scheme.onSurface);
  }
};

// Tells the viewer when the page view's viewport changes size.
class PdfViewportWatcher : public QObject {
 public:
  // The viewport owns the watcher, so the object created with a bare new is deleted along with it.
  PdfViewportWatcher(QWidget* viewport, std::function<void()> changed) : QObject(viewport), changed_(std::move(changed)) {
    viewport->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) changed_();
    // Returning false passes the event on, so the view still handles its own resize.
    return false;
  }

 private:
  std::function<void()> changed_;
};

}  // namespace

PdfPreview::PdfPreview(FilePreviewItem item, QWidget* parent)
    : QWidget(parent),
      item_(std::move(item)),
      load_(this, [this] { showState(); emit loadFinished(); }),
      frame_(this, item_, VortaFileType::pdf, QStringLiteral("PDF"), [this] { load(); }),
      document_(new QPdfDocument(this)) {
  setObjectName(QStringLiteral("pdf_preview"));
  zoomActions_ = addPreviewZoomActions(frame_.toolbar());
  connect(zoomActions_.zoomOut, &QToolButton::clicked, this, [this] { zoomOut(); });
  connect(zoomActions_.zoomIn, &QToolButton::clicked, this, [this] { zoomIn(); });
  connect(zoomActions_.fit, &QPushButton::clicked, this, [this] { resetZoom(); });

  auto* content = new QWidget(this);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  pageView_ = new QPdfView(content);
  pageView_->setObjectName(QStringLiteral("pdf_pages"));
  pageView_->setPageMode(QPdfView::PageMode::MultiPage);
  // The zoom factor takes effect only in Custom mode; the fitting modes work out their own scale.
  pageView_->setZoomMode(QPdfView::ZoomMode::Custom);
  pageView_->setZoomFactor(1.0);
  pageView_->setDocumentMargins(QMargins(12, 12, 12, 12));
  pageView_->setPageSpacing(12);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  // Pages on a tinted backdrop so their edges show in both brightnesses.
  QPalette backdrop = pageView_->palette();
  backdrop.setColor(QPalette::Dark, scheme.surfaceContainerHigh.isValid() ? scheme.surfaceContainerHigh : scheme.surface);
  pageView_->setPalette(backdrop);
  pageView_->setBackgroundRole(QPalette::Dark);
  pageView_->setFrameShape(QFrame::NoFrame);
  column->addWidget(pageView_, 1);

  pageBar_ = new PdfPageBar(content);
  pageBar_->setObjectName(QStringLiteral("pdf_page_bar"));
  auto* bar = new QHBoxLayout(pageBar_);
  // The top margin is one pixel larger because the bar paints its border in that row: 9 - 1 leaves
  // 8 clear pixels, the same as below.
  bar->setContentsMargins(12, 9, 12, 8);
  bar->setSpacing(12);
  bar->addStretch(1);
  previous_ = taskIconButton(kPdfChevronLeft, scheme.onSurfaceVariant, 22, QStringLiteral("Previous page"), QStringLiteral("pdf_previous_page"), pageBar_);
  pageLabel_ = new QLabel(pageBar_);
  pageLabel_->setObjectName(QStringLiteral("pdf_page_label"));
  next_ = taskIconButton(kPdfChevronRight, scheme.onSurfaceVariant, 22, QStringLiteral("Next page"), QStringLiteral("pdf_next_page"), pageBar_);
  bar->addWidget(previous_);
  bar->addWidget(pageLabel_);
  bar->addWidget(next_);
  bar->addStretch(1);
  column->addWidget(pageBar_);
  frame_.setContent(content);
  connect(previous_, &QToolButton::clicked, this, [this] { goToPage(pageIndex_ - 1); });
  connect(next_, &QToolButton::clicked, this, [this] { goToPage(pageIndex_ + 1); });

  navigationTimer_ = new QTimer(this);
  // Ends the period in which page reports are ignored after a jump. A new jump restarts it: clicks
  // at 0 and 300 ms keep reports ignored until 800 ms.
  navigationTimer_->setSingleShot(true);
  navigationTimer_->setInterval(500);
  connect(navigationTimer_, &QTimer::timeout, this, [this] { navigating_ = false; });

  connect(document_, &QPdfDocument::statusChanged, this, [this] { documentStatusChanged(); });
  connect(pageView_, &QPdfView::zoomFactorChanged, this, [this] { controllerChanged(); });
  // Follows the user's scrolling. Reports during a button jump are dropped, so a page passed on
  // the way cannot overwrite the target that goToPage() has set.
  connect(pageView_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this](int page) {
    if (navigating_ || page < 0) return;
    if (page != pageIndex_) {
      pageIndex_ = page;
      refreshPageBar();
    }
  });
  // Reads the factor again after each resize once the document is ready, without the tolerance
  // that controllerChanged() applies.
  new PdfViewportWatcher(pageView_->viewport(), [this] {
    if (!isReady()) return;
    zoom_ = pageView_->zoomFactor();
    zoomActions_.percent->setText(percentText());
  });
  load();
}

// Both are child objects that the base class deletes later, so without this the document could be
// destroyed while the view still points to it.
PdfPreview::~PdfPreview() {
  // The view lets go of the document before it goes.
  pageView_->setDocument(nullptr);
}

void PdfPreview::setItem(FilePreviewItem item) {
  // Compared before item_ is overwritten. The same file id only replaces the stored item and keeps
  // the open document, page and zoom.
  const bool other = item.fileId != item_.fileId;
  item_ = std::move(item);
  if (other) load();
}

bool PdfPreview::isReady() const { return bytes_ && !renderFailed_ && document_->status() == QPdfDocument::Status::Ready; }

void PdfPreview::load() {
  load_.start();
  navigating_ = false;
  navigationTimer_->stop();
  if (!item_.s3Object) {
    load_.fail(QStringLiteral("No PDF file attached"));
    return;
  }
  bytes_.reset();
  renderFailed_ = false;
  pageIndex_ = 0;
  pageCount_ = 0;
  // Detached before closing, so the view never holds a closed document. It also lets
  // documentStatusChanged() recognise the next document as not yet attached. Status signals from
  // close() are ignored there because bytes_ is already empty.
  pageView_->setDocument(nullptr);
  document_->close();
  frame_.showLoading();
  const QString fileId = item_.fileId;
  load_.run(
      brenk::storedObjectBytes(item_.s3Object), [this](QByteArray bytes) { openDocument(std::move(bytes)); },
      [this, fileId](std::exception_ptr failure) {
        brenk::logViewerLoadError(QStringLiteral("Error loading PDF preview: ") + brenk::errorText(failure), fileId);
        load_.fail(QStringLiteral("Failed to load PDF document"));
      });
}

void PdfPreview::openDocument(QByteArray bytes) {
  bytes_ = std::move(bytes);
  if (buffer_) buffer_->deleteLater();
  // QPdfDocument reads from the device while it is in use, so the buffer is a member that stays
  // open, not a local.
  buffer_ = new QBuffer(this);
  buffer_->setData(*bytes_);
  buffer_->open(QIODevice::ReadOnly);
  // Must come before document_->load(): the document may become ready inside that call, and
  // showState() would then still see a running load and keep the loading view.
  load_.finish();
  document_->load(buffer_);
  // Catches a status already reached when load() returns. If the signal has handled it, the checks
  // in documentStatusChanged() make this call do nothing.
  documentStatusChanged();
}

void PdfPreview::documentStatusChanged() {
  if (!bytes_ || renderFailed_) return;
  const QPdfDocument::Status status = document_->status();
  if (status == QPdfDocument::Status::Error) {
    renderingFailed(QStringLiteral("the document could not be read (error %1)").arg(static_cast<int>(document_->error())));
  } else if (status == QPdfDocument::Status::Ready && document_->pageCount() < 1) {
    renderingFailed(QStringLiteral("the document has no pages"));
  } else if (status == QPdfDocument::Status::Ready && pageView_->document() != document_) {
    pageCount_ = document_->pageCount();
    pageView_->setDocument(document_);
    // A zoom of 0 tells the navigator to keep the current zoom.
    pageView_->pageNavigator()->jump(pageIndex_, QPointF(), 0);
    zoom_ = pageView_->zoomFactor();
    zoomActions_.percent->setText(percentText());
    showState();
    emit loadFinished();
  }
}

// For a file that was downloaded but cannot be shown. load_ has already finished by then, so the
// failure is kept in renderFailed_, which also makes isReady() false until the next load().
void PdfPreview::renderingFailed(const QString& error) {
  renderFailed_ = true;
  brenk::logError(QStringLiteral("PDF rendering error: ") + error,
                  brenk::Json{{"fileId", item_.fileId.toStdString()}, {"stackTrace", ""}});
  frame_.showError(QStringLiteral("Unable to display this PDF"));
  pageBar_->hide();
  emit loadFinished();
}

// The order sets the priority: a running load hides older results, and a download error comes
// before a rendering failure. While the document is still being parsed the content is shown, but
// the page bar stays hidden because pageCount_ is 0.
void PdfPreview::showState() {
  if (load_.loading()) {
    frame_.showLoading();
  } else if (load_.error()) {
    frame_.showError(*load_.error());
  } else if (renderFailed_) {
    frame_.showError(QStringLiteral("Unable to display this PDF"));
  } else if (!bytes_) {
    frame_.showError(QStringLiteral("Failed to load PDF"));
  } else {
    frame_.showContent();
  }
  refreshPageBar();
}

void PdfPreview::refreshPageBar() {
  const bool shown = !load_.loading() && !load_.error() && !renderFailed_ && pageCount_ > 0;
  pageBar_->setVisible(shown);
  pageLabel_->setText(pageText());
  // With 3 pages, index 0 allows only next, index 1 both and index 2 only previous. With no pages
  // both are off, since 0 < -1 is false.
  previous_->setEnabled(pageIndex_ >= 1);
  next_->setEnabled(pageIndex_ < pageCount_ - 1);
}

QString PdfPreview::pageText() const {
  return QStringLiteral("Page %1 of %2").arg(pageIndex_ + 1).arg(pageCount_);
}

QString PdfPreview::percentText() const { return zoomPercentText(zoom_); }

void PdfPreview::goToPage(int index) {
  // The buttons pass pageIndex_ - 1 or + 1 unchecked, so the range is enforced here.
  if (!isReady() || index < 0 || index >= pageCount_) return;
  // Set before the jump, because the navigator can report the page change from within jump().
  navigating_ = true;
  pageView_->pageNavigator()->jump(index, QPointF(), 0);
  pageIndex_ = index;
  refreshPageBar();
  navigationTimer_->start();
}

void PdfPreview::zoomIn() {
  if (!isReady()) return;
  // zoom_ is not set here: changing the view's factor emits zoomFactorChanged, and
  // controllerChanged() then updates zoom_ and the label.
  zoomAboutCentre(std::clamp(zoom_ + kZoomStep, kMinZoom, kMaxZoom));
}

void PdfPreview::zoomOut() {
  if (!isReady()) return;
  zoomAboutCentre(std::clamp(zoom_ - kZoomStep, kMinZoom, kMaxZoom));
}

void PdfPreview::resetZoom() {
  if (!isReady()) return;
  zoomAboutCentre(1.0);
}

// Changes the scale while keeping the same document point in the middle of the viewport. Margins
// do not scale, so they are taken out before dividing and added back afterwards. With a width of
// 800, margin 12, scroll 212 and a zoom from 1.0 to 1.5, the centre is 212 + 400 - 12 = 600 and
// the new scroll is 900 + 12 - 400 = 512.
void PdfPreview::zoomAboutCentre(double target) {
  const double before = pageView_->zoomFactor();
  if (before <= 0) return;
  QScrollBar* h = pageView_->horizontalScrollBar();
  QScrollBar* v = pageView_->verticalScrollBar();
  const QSize viewport = pageView_->viewport()->size();
  const QMargins margins = pageView_->documentMargins();
  // The document point under the centre, in unscaled units past the margins.
  const QPointF centre((h->value() + viewport.width() / 2.0 - margins.left()) / before,
                       (v->value() + viewport.height() / 2.0 - margins.top()) / before);
  // Goes before the scroll values, since the new factor changes the scroll ranges and a scroll bar
  // clamps to its range. Near an edge the centre can therefore shift.
  pageView_->setZoomFactor(target);
  h->setValue(static_cast<int>(std::lround(centre.x() * target + margins.left() - viewport.width() / 2.0)));
  v->setValue(static_cast<int>(std::lround(centre.y() * target + margins.top() - viewport.height() / 2.0)));
}

void PdfPreview::controllerChanged() {
  if (!isReady()) return;
  const double scale = pageView_->zoomFactor();
  // Differences up to 0.01 are ignored: going from 1.0 to 1.005 leaves zoom_ and the label as they
  // are.
  if (std::abs(scale - zoom_) > 0.01) {
    zoom_ = scale;
    zoomActions_.percent->setText(percentText());
  }
}

}  // namespace vorta
