/*
 * Downloads an image, decodes it and puts it on a canvas whose zoom is driven by the toolbar
 * buttons. Loading runs from load_.start() to load_.fail() or load_.finish(), after which
 * showState() switches the frame to match. Zooming is separate from loading: setZoom() and fit()
 * change zoom_, the canvas transform and the percentage label together, so the three agree after
 * each button press.
 */
#include "vorta/screens/file_preview/image_preview.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "brenk_common/error/errors.h"
#include "brenk_common/widgets/zoomable_image_canvas.h"

namespace vorta {

ImagePreview::ImagePreview(FilePreviewItem item, QWidget* parent)
    : QWidget(parent),
      item_(std::move(item)),
      load_(this, [this] { showState(); emit loadFinished(); }),
      frame_(this, item_, VortaFileType::image, std::nullopt, [this] { load(); }) {
  setObjectName(QStringLiteral("image_preview"));
  zoomActions_ = addPreviewZoomActions(frame_.toolbar());
  connect(zoomActions_.zoomOut, &QToolButton::clicked, this, [this] { zoomOut(); });
  connect(zoomActions_.zoomIn, &QToolButton::clicked, this, [this] { zoomIn(); });
  connect(zoomActions_.fit, &QPushButton::clicked, this, [this] { fit(); });
  canvas_ = new brenk::ZoomableImageCanvas(this);
  canvas_->setObjectName(QStringLiteral("image_canvas"));
  frame_.setContent(canvas_);
  // Comes after the canvas is created, since load() clears the canvas at once.
  load();
}

void ImagePreview::load() {
  load_.start();
  if (!item_.s3Object) {
    load_.fail(QStringLiteral("No image file attached"));
    return;
  }
  // Drops the picture of an earlier attempt, so a failed retry leaves no old image on the canvas.
  canvas_->setImage(QImage());
  frame_.showLoading();
  const QString fileId = item_.fileId;
  load_.run(
      brenk::storedObjectBytes(item_.s3Object),
      [this, fileId](QByteArray bytes) {
        QImage image = QImage::fromData(bytes);
        // A download can succeed and still hold undecodable bytes, which QImage reports as a null
        // image. The return keeps finish() from following fail().
        if (image.isNull()) {
          brenk::logViewerLoadError(QStringLiteral("Error loading image preview: the bytes are no image this program can decode"), fileId);
          load_.fail(QStringLiteral("Failed to load image"));
          return;
        }
        canvas_->setImage(std::move(image));
        load_.finish();
      },
      [this, fileId](std::exception_ptr failure) {
        brenk::logViewerLoadError(QStringLiteral("Error loading image preview: ") + brenk::errorText(failure), fileId);
        load_.fail(QStringLiteral("Failed to load image"));
      });
}

void ImagePreview::showState() {
  if (load_.loading()) {
    frame_.showLoading();
  } else if (load_.error()) {
    frame_.showError(*load_.error());
  } else {
    frame_.showContent();
  }
}

void ImagePreview::setZoom(double zoom) {
  // Steps past a limit stop on it: 3.9 + 0.25 = 4.15 becomes 4.0, and zooming out from 0.5 stays
  // at 0.5.
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  canvas_->setViewTransform(QTransform::fromScale(zoom_, zoom_));
  zoomActions_.percent->setText(percentText());
}

void ImagePreview::fit() {
  zoom_ = 1.0;
  canvas_->setViewTransform(QTransform());
  zoomActions_.percent->setText(percentText());
}

QString ImagePreview::percentText() const { return zoomPercentText(zoom_); }

}  // namespace vorta
