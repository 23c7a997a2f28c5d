/*
 * Loads an image file's picture and, once it is decoded, puts a measurement pane in place of the
 * status label. The constructor registers the widget with the host's key and starts the load; the
 * outcome arrives later through spawnFor(), which either builds pane_ and emits paneReady() or
 * leaves a message in status_. Until then pane_ is null, so the calls a host makes through the key
 * answer with none or do nothing.
 */
#include "kestrova/screens/assessments/measurement/image_measurement_content.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/utils/spawn_for.h"
#include "kestrova/screens/assessments/measurement/measurement_editor.h"
#include "kestrova/screens/assessments/measurement/page_measurement_pane.h"
#include "kestrova/widgets/cached_s3_image_widget.h"

using namespace brenk;

namespace kestrova {

ImageMeasurementContent::ImageMeasurementContent(ProviderContainer& container, QString assessmentId,
                                                 AssessmentFile file, std::optional<QString> unitSystem,
                                                 ImageMeasurementViewKey& key, Debouncer::Options saveDelay,
                                                 QWidget* parent)
    : QWidget(parent),
      container_(&container),
      assessmentId_(std::move(assessmentId)),
      file_(std::move(file)),
      unitSystem_(std::move(unitSystem)),
      saveDelay_(saveDelay) {
  setObjectName(QStringLiteral("measure_") + file_.id + QStringLiteral("_img"));
  // The key holds this widget in a QPointer, so it empties itself when the widget is destroyed.
  key.view_ = this;
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  status_ = new QLabel(tr("Loading the image..."), this);
  status_->setAlignment(Qt::AlignCenter);
  status_->setWordWrap(true);
  column_->addWidget(status_, 1);
  loadPicture();
}

ImageMeasurementContent::~ImageMeasurementContent() = default;

std::optional<MeasurementCanvasDrawables> ImageMeasurementContent::getCurrentDrawables() const {
  if (!pane_ || !pane_->editor()) return std::nullopt;
  return pane_->editor()->currentDrawables();
}

std::optional<QList<std::shared_ptr<Annotation>>> ImageMeasurementContent::getAnnotationsForChat() const {
  if (!pane_ || !pane_->editor()) return std::nullopt;
  return pane_->editor()->annotationsForChat();
}

void ImageMeasurementContent::refresh() {
  if (pane_ && pane_->editor()) pane_->editor()->refresh();
}

QString ImageMeasurementContent::statusText() const { return status_ ? status_->text() : QString(); }

void ImageMeasurementContent::loadPicture() {
  if (!file_.file) {
    status_->setText(tr("This file has no picture to measure on."));
    return;
  }
  const S3BytesLoader loader = CachedS3ImageWidget::defaultLoader();
  spawnFor(
      this, loader(*file_.file),
      [this](QByteArray bytes) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);  // bounded by the reader's allocation limit
        // Applies the orientation stored in the file, such as a camera's quarter turn, so that
        // points are taken on the upright picture.
        reader.setAutoTransform(true);
        QImage picture = reader.read();
        // container_ is a QPointer and may have gone null while the picture was loading; the pane
        // below needs a live container.
        if (picture.isNull() || !container_) {
          status_->setText(tr("The image could not be read."));
          return;
        }
        PageMeasurementOptions options;
        options.assessmentId = assessmentId_;
        options.fileId = file_.id;
        options.pageNumber = 0;
        options.dpi = 0;
        options.image = std::move(picture);
        options.unitSystem = unitSystem_;
        options.saveDelay = saveDelay_;
        // The label leaves before the pane comes in, so the pane gets the whole column. The
        // pointer is cleared because statusText() tests it and then answers with an empty string.
        delete status_;
        status_ = nullptr;
        pane_ = new PageMeasurementPane(*container_, std::move(options), this);
        column_->addWidget(pane_, 1);
        emit paneReady();
      },
      [this](std::exception_ptr failure) {
        status_->setText(tr("The image could not be loaded: %1").arg(errorText(failure)));
      });
}

}  // namespace kestrova
