/*
 * Shows a stored image with zoom controls in the toolbar. A load has two stages on the same load_:
 * load() fetches the bytes, then decode() turns them into a picture off the UI thread. refresh()
 * chooses the page from load_ and undecodable_, which keeps a file that is no readable picture
 * apart from a failed fetch. The zoom lives in scale_ and is independent of loading, so it carries
 * over to the next image.
 */
#include "kestrova/screens/assessments/tender/widgets/viewers/image_file_viewer.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_image_slots.h"
#include "brenk_common/widgets/viewer_states.h"

namespace kestrova {
namespace {

constexpr char16_t kMeasureGlyph = 0xE41C;
constexpr char16_t kZoomInGlyph = 0xE8FF;
constexpr char16_t kZoomOutGlyph = 0xE900;
constexpr char16_t kViewerBrokenImageGlyph = 0xE3AD;

// The button shows only a glyph, so the tip doubles as the accessible name for screen readers.
QToolButton* iconButton(char16_t glyph, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setIcon(brenk::iconFontIcon(glyph, brenk::currentTheme().colorScheme.onSurfaceVariant, 20));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  return button;
}

}  // namespace

ImageFileViewer::ImageFileViewer(FileViewerItem item, std::function<void()> onOpenMeasurement, QWidget* parent)
    : QWidget(parent),
      item_(std::move(item)),
      onOpenMeasurement_(std::move(onOpenMeasurement)),
      load_(this, [this] { refresh(); emit loadFinished(); }),
      pages_(this, tr("Loading image..."), [this] { retry(); }) {
  undecodablePage_ = brenk::makeNoticeState(kViewerBrokenImageGlyph, brenk::currentTheme().colorScheme.error, tr("Unable to display image"), pages_.stack());
  canvas_ = new brenk::ZoomableImageCanvas(pages_.stack());
  pages_.add({undecodablePage_, canvas_});
  // The toolbar controls must exist before load(), because refresh() writes the zoom text into
  // percentage_.
  buildToolbarActions();
  load();
}

void ImageFileViewer::buildToolbarActions() {
  QList<QWidget*> actions;
  // The button is created only for a callable action, so the click handler can call it without a
  // check.
  if (onOpenMeasurement_) {
    QToolButton* measure = iconButton(kMeasureGlyph, tr("Measure"), pages_.toolbar());
    connect(measure, &QToolButton::clicked, this, [this] { onOpenMeasurement_(); });
    actions.append(measure);
  }
  QToolButton* out = iconButton(kZoomOutGlyph, tr("Zoom out"), pages_.toolbar());
  connect(out, &QToolButton::clicked, this, &ImageFileViewer::zoomOut);
  percentage_ = new QLabel(pages_.toolbar());
  percentage_->setObjectName(QStringLiteral("zoomPercentage"));
  percentage_->setAlignment(Qt::AlignCenter);
  percentage_->setMinimumWidth(52);
  const brenk::ThemeData& theme = brenk::currentTheme();
  percentage_->setStyleSheet(QStringLiteral("QLabel#zoomPercentage { background: %1; color: %2; border-radius: 4px; padding: 2px 6px; }")
                                 .arg(theme.colorScheme.surfaceContainerHighest.name(), theme.colorScheme.onSurfaceVariant.name()));
  QToolButton* in = iconButton(kZoomInGlyph, tr("Zoom in"), pages_.toolbar());
  connect(in, &QToolButton::clicked, this, &ImageFileViewer::zoomIn);
  auto* fit = new QPushButton(tr("Fit"), pages_.toolbar());
  fit->setProperty("buttonKind", QStringLiteral("text"));
  connect(fit, &QPushButton::clicked, this, &ImageFileViewer::resetZoom);
  actions << out << percentage_ << in << fit;
  // The toolbar lays the controls out in list order and takes them over as children of its actions
  // area.
  pages_.toolbar()->setActions(actions);
}

void ImageFileViewer::setItem(FileViewerItem item) {
  // Compared before the move, which overwrites item_.
  const bool otherItem = item.id != item_.id;
  item_ = std::move(item);
  if (otherItem) load();
}

void ImageFileViewer::retry() { load(); }

// The cast cuts off decimals, but steps of 0.25 are exact in binary, so nothing is lost: 1.0 plus
// one step is 1.25 and reads 125%.
QString ImageFileViewer::percentageText() const { return QString::number(static_cast<int>(scale_ * 100)) + QLatin1Char('%'); }

void ImageFileViewer::zoomIn() {
  // Clamping makes a further click at the limit harmless: with a maximum of 4.0, 4.0 + 0.25 = 4.25
  // goes back to 4.0.
  scale_ = std::clamp(scale_ + kStep, kMinScale, kMaxScale);
  updateTransform();
}

void ImageFileViewer::zoomOut() {
  scale_ = std::clamp(scale_ - kStep, kMinScale, kMaxScale);
  updateTransform();
}

void ImageFileViewer::resetZoom() {
  scale_ = 1.0;
  // The default transform is the identity, which matches a scale of 1.0.
  canvas_->setViewTransform(QTransform());
  refresh();
}

// Expects scale_ to be set already: the canvas transform and the percentage in the toolbar are
// both derived from it, so they agree after a button click.
void ImageFileViewer::updateTransform() {
  canvas_->setViewTransform(QTransform::fromScale(scale_, scale_));
  refresh();
}

void ImageFileViewer::load() {
  load_.start();
  // An item without a stored object ends as a failed load, with nothing requested.
  if (!item_.s3Object) {
    load_.fail(QStringLiteral("No image file attached"));
    return;
  }
  refresh();
  brenk::logInfo(QStringLiteral("Loading image from S3: ") + item_.s3Object->key);
  std::shared_ptr<brenk::S3Object> object = item_.s3Object;
  load_.run(
      brenk::storedObjectBytes(object), [this](const QByteArray& bytes) { decode(bytes); },
      [this, object](std::exception_ptr failure) {
        // The log receives the detailed error, while the viewer's error text stays a fixed
        // sentence. The captured object is the one requested, even if item_ has changed since.
        brenk::logViewerLoadError(QStringLiteral("Error loading image: ") + brenk::errorText(failure), *object);
        load_.fail(QStringLiteral("Failed to load image"));
      });
}

void ImageFileViewer::decode(const QByteArray& bytes) {
  brenk::logInfo(QStringLiteral("Image loaded successfully"));
  // Off the UI thread; the reader's allocation limit turns a decompression bomb into a failed read
  // instead of exhausting memory.
  load_.run(
      decodePictureOffThread(bytes),
      [this](const QImage& image) {
        // The flag and the canvas are set before finish(), because refresh() reads the flag to
        // choose between the picture and the notice.
        undecodable_ = image.isNull();
        canvas_->setImage(image);
        load_.finish();
      },
      // The reader reports a bad picture as a null image; anything thrown is not about the file.
      [](std::exception_ptr failure) { std::rethrow_exception(failure); });
}

void ImageFileViewer::refresh() {
  pages_.toolbar()->setOptions({item_.id, item_.name, QStringLiteral("Image"), SupportedFileType::image, std::nullopt});
  percentage_->setText(percentageText());
  // The load state goes first: undecodable_ still holds the result of the previous image until the
  // new one has been decoded.
  if (pages_.showLoadState(load_, shown_)) return;
  if (undecodable_) {
    shown_ = Shown::undecodable;
    pages_.show(undecodablePage_);
  } else {
    shown_ = Shown::picture;
    pages_.show(canvas_);
  }
}

}  // namespace kestrova
