#include "kestrova/screens/assessments/tender/widgets/viewers/image_file_viewer.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_states.h"

namespace kestrova {
namespace {

constexpr char16_t kMeasureGlyph = 0xE41C;
constexpr char16_t kZoomInGlyph = 0xE8FF;
constexpr char16_t kZoomOutGlyph = 0xE900;
constexpr char16_t kViewerBrokenImageGlyph = 0xE3AD;

QToolButton* iconButton(char16_t glyph, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setIcon(brenk::iconFontIcon(glyph, brenk::currentTheme().colorScheme.onSurfaceVariant, 20));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  return button;
}

double transformScale(const QTransform& t) { return std::sqrt(std::abs(t.determinant())); }

}  // namespace

ZoomableImageCanvas::ZoomableImageCanvas(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_AcceptTouchEvents);
  setCursor(Qt::OpenHandCursor);
}

void ZoomableImageCanvas::setImage(QImage image) {
  image_ = std::move(image);
  update();
}

void ZoomableImageCanvas::setViewTransform(const QTransform& transform) {
  transform_ = transform;
  update();
}

void ZoomableImageCanvas::gestureZoom(double factor, QPointF anchor) {
  const double current = transformScale(transform_);
  const double target = std::clamp(current * factor, ImageFileViewer::kMinScale, ImageFileViewer::kMaxScale);
  if (current <= 0) return;
  const double applied = target / current;
  // Keep the point under the anchor where it is.
  QTransform zoom;
  zoom.translate(anchor.x(), anchor.y());
  zoom.scale(applied, applied);
  zoom.translate(-anchor.x(), -anchor.y());
  setViewTransform(transform_ * zoom);
}

void ZoomableImageCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (image_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSizeF fitted = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio);
  const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  painter.setTransform(transform_);
  painter.drawImage(target, image_);
}

void ZoomableImageCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragFrom_ = event->position();
    setCursor(Qt::ClosedHandCursor);
  }
}

void ZoomableImageCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_) return;
  const QPointF delta = event->position() - *dragFrom_;
  dragFrom_ = event->position();
  setViewTransform(transform_ * QTransform::fromTranslate(delta.x(), delta.y()));
}

void ZoomableImageCanvas::mouseReleaseEvent(QMouseEvent*) {
  dragFrom_.reset();
  setCursor(Qt::OpenHandCursor);
}

void ZoomableImageCanvas::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    gestureZoom(std::pow(1.0015, event->angleDelta().y()), event->position());
    event->accept();
    return;
  }
  const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
  setViewTransform(transform_ * QTransform::fromTranslate(delta.x(), delta.y()));
  event->accept();
}

bool ZoomableImageCanvas::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      gestureZoom(1.0 + gesture->value(), gesture->position());
      return true;
    }
  }
  return QWidget::event(event);
}

ImageFileViewer::ImageFileViewer(FileViewerItem item, std::function<void()> onOpenMeasurement, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), onOpenMeasurement_(std::move(onOpenMeasurement)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new FileViewerToolbar({}, this);
  column->addWidget(toolbar_);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);
  loadingPage_ = makeLoadingState(tr("Loading image..."), stack_);
  errorPage_ = new ViewerErrorState([this] { retry(); }, stack_);
  undecodablePage_ = makeNoticeState(kViewerBrokenImageGlyph, brenk::currentTheme().colorScheme.error, tr("Unable to display image"), stack_);
  canvas_ = new ZoomableImageCanvas(stack_);
  for (QWidget* page : {loadingPage_, static_cast<QWidget*>(errorPage_), undecodablePage_, static_cast<QWidget*>(canvas_)}) stack_->addWidget(page);
  buildToolbarActions();
  load();
}

void ImageFileViewer::buildToolbarActions() {
  QList<QWidget*> actions;
  if (onOpenMeasurement_) {
    QToolButton* measure = iconButton(kMeasureGlyph, tr("Measure"), toolbar_);
    connect(measure, &QToolButton::clicked, this, [this] { onOpenMeasurement_(); });
    actions.append(measure);
  }
  QToolButton* out = iconButton(kZoomOutGlyph, tr("Zoom out"), toolbar_);
  connect(out, &QToolButton::clicked, this, &ImageFileViewer::zoomOut);
  percentage_ = new QLabel(toolbar_);
  percentage_->setObjectName(QStringLiteral("zoomPercentage"));
  percentage_->setAlignment(Qt::AlignCenter);
  percentage_->setMinimumWidth(52);
  const brenk::ThemeData& theme = brenk::currentTheme();
  percentage_->setStyleSheet(QStringLiteral("QLabel#zoomPercentage { background: %1; color: %2; border-radius: 4px; padding: 2px 6px; }")
                                 .arg(theme.colorScheme.surfaceContainerHighest.name(), theme.colorScheme.onSurfaceVariant.name()));
  QToolButton* in = iconButton(kZoomInGlyph, tr("Zoom in"), toolbar_);
  connect(in, &QToolButton::clicked, this, &ImageFileViewer::zoomIn);
  auto* fit = new QPushButton(tr("Fit"), toolbar_);
  fit->setProperty("buttonKind", QStringLiteral("text"));
  connect(fit, &QPushButton::clicked, this, &ImageFileViewer::resetZoom);
  actions << out << percentage_ << in << fit;
  toolbar_->setActions(actions);
}

void ImageFileViewer::setItem(FileViewerItem item) {
  const bool otherItem = item.id != item_.id;
  item_ = std::move(item);
  if (otherItem) load();
}

void ImageFileViewer::retry() { load(); }

QString ImageFileViewer::percentageText() const { return QString::number(static_cast<int>(scale_ * 100)) + QLatin1Char('%'); }

void ImageFileViewer::zoomIn() {
  scale_ = std::clamp(scale_ + kStep, kMinScale, kMaxScale);
  updateTransform();
}

void ImageFileViewer::zoomOut() {
  scale_ = std::clamp(scale_ - kStep, kMinScale, kMaxScale);
  updateTransform();
}

void ImageFileViewer::resetZoom() {
  scale_ = 1.0;
  canvas_->setViewTransform(QTransform());
  refresh();
}

void ImageFileViewer::updateTransform() {
  canvas_->setViewTransform(QTransform::fromScale(scale_, scale_));
  refresh();
}

void ImageFileViewer::load() {
  ++generation_;
  if (!item_.s3Object) {
    loading_ = false;
    error_ = QStringLiteral("No image file attached");
    refresh();
    emit loadFinished();
    return;
  }
  loading_ = true;
  error_.reset();
  refresh();
  brenk::logInfo(QStringLiteral("Loading image from S3: ") + item_.s3Object->key);
  brenk::spawn(fetchAndDecode(item_.s3Object, generation_));
}

QCoro::Task<> ImageFileViewer::fetchAndDecode(std::shared_ptr<brenk::S3Object> object, quint64 generation) {
  QPointer<ImageFileViewer> self(this);
  QByteArray bytes;
  try {
    QCoro::Task<QByteArray> pending = object->getBinary();
    bytes = co_await std::move(pending);
  } catch (...) {
    if (!self || generation != generation_) co_return;
    brenk::logError(QStringLiteral("Error loading image: ") + brenk::errorText(std::current_exception()),
                    brenk::Json{{"fileId", object->id.isEmpty() ? std::string("unknown") : object->id.toStdString()}, {"stackTrace", ""}});
    error_ = QStringLiteral("Failed to load image");
    loading_ = false;
    refresh();
    emit loadFinished();
    co_return;
  }
  if (!self || generation != generation_) co_return;
  bytes_ = bytes;
  brenk::logInfo(QStringLiteral("Image loaded successfully"));
  // Decoded off the UI thread; the reader's allocation limit turns a decompression bomb into a
  // failed read instead of exhausting memory.
  QFuture<QImage> decoding = QtConcurrent::run([bytes]() {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
  });
  const QImage image = co_await decoding;
  if (!self || generation != generation_) co_return;
  undecodable_ = image.isNull();
  canvas_->setImage(image);
  loading_ = false;
  refresh();
  emit loadFinished();
}

void ImageFileViewer::refresh() {
  FileViewerToolbarOptions options;
  options.fileId = item_.id;
  options.fileName = item_.name;
  options.fallbackTitle = QStringLiteral("Image");
  options.fileType = SupportedFileType::image;
  toolbar_->setOptions(options);
  percentage_->setText(percentageText());
  if (loading_) {
    shown_ = Shown::loading;
    stack_->setCurrentWidget(loadingPage_);
  } else if (error_) {
    shown_ = Shown::error;
    errorPage_->setText(*error_);
    stack_->setCurrentWidget(errorPage_);
  } else if (undecodable_) {
    shown_ = Shown::undecodable;
    stack_->setCurrentWidget(undecodablePage_);
  } else {
    shown_ = Shown::picture;
    stack_->setCurrentWidget(canvas_);
  }
}

}  // namespace kestrova
