/*
 * Shows one photo with a measurement editor that exists from the start, while the picture is
 * fetched separately. The editor reads the saved measurements by itself; loadPicture() hands it
 * the decoded picture through setImage(), and status_ tells of the wait or of a failure. Host
 * calls arriving through the key go straight to the editor, and a change of the measurement
 * version makes it save what is pending and read again.
 */
#include "kestrova/screens/assessments/measurement/image_measurement_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn_for.h"
#include "kestrova/screens/assessments/measurement/measurement_editor.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/widgets/cached_s3_image_widget.h"

using namespace brenk;

namespace kestrova {

ImageMeasurementViewState* ImageMeasurementViewKey::currentState() const {
  // A cross-cast from the widget to the interface it also implements; an emptied view_ gives a
  // null result, so callers must check.
  return dynamic_cast<ImageMeasurementViewState*>(view_.data());
}

ImageMeasurementView::ImageMeasurementView(ProviderContainer& container, AssessmentImage image, QString assessmentId,
                                           std::optional<QString> unitSystem, ImageMeasurementViewKey& key,
                                           QWidget* parent)
    : QWidget(parent), container_(&container), image_(std::move(image)), assessmentId_(std::move(assessmentId)) {
  key.view_ = this;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  status_ = new QLabel(tr("Loading the photo..."), this);
  status_->setAlignment(Qt::AlignCenter);
  column->addWidget(status_);

  MeasurementEditor::Options options;
  // With no subject given, the editor derives one from this id, so it must be set before the
  // editor is constructed.
  options.imageId = image_.id;
  options.unitSystem = std::move(unitSystem);
  options.client = containerMeasurementClient(container);
  editor_ = new MeasurementEditor(std::move(options), this);
  column->addWidget(editor_, 1);

  // reloadAfterSave(), not refresh(): drawings still waiting for their delay are flushed first,
  // before the reload replaces what is on the canvas.
  versionSubscription_ = container.listen(measurementVersionProvider, this, [this](const int&) { editor_->reloadAfterSave(); });
  loadPicture();
}

ImageMeasurementView::~ImageMeasurementView() = default;

std::optional<MeasurementCanvasDrawables> ImageMeasurementView::getCurrentDrawables() const {
  return editor_->currentDrawables();
}

std::optional<QList<std::shared_ptr<Annotation>>> ImageMeasurementView::getAnnotationsForChat() const {
  return editor_->annotationsForChat();
}

void ImageMeasurementView::refresh() { editor_->refresh(); }

bool ImageMeasurementView::hasPicture() const { return !editor_->image().isNull(); }

void ImageMeasurementView::loadPicture() {
  if (!image_.image) {
    status_->setText(tr("This photo has no picture to measure on."));
    return;
  }
  const S3BytesLoader loader = CachedS3ImageWidget::defaultLoader();
  spawnFor(
      this, loader(*image_.image),
      [this](QByteArray bytes) {
        QImage picture = QImage::fromData(bytes);
        if (picture.isNull()) {
          status_->setText(tr("The photo could not be read."));
          return;
        }
        status_->hide();
        editor_->setImage(std::move(picture));
      },
      [this](std::exception_ptr failure) {
        status_->setText(tr("The photo could not be loaded: %1").arg(errorText(failure)));
      });
}

}  // namespace kestrova
