/*
 * Opens a window around a single file and picks its content by the detected type: the document
 * viewer for a PDF, the image measurement content for the rest. Both canShow and the constructor
 * detect the type through planFileType, so they agree on what counts as a PDF.
 */
#include "kestrova/screens/assessments/measurement/plan_file_dialog.h"

#include <QVBoxLayout>

#include "brenk_common/models/s3_object.h"
#include "kestrova/screens/assessments/measurement/document_viewer.h"
#include "kestrova/screens/assessments/measurement/image_measurement_content.h"
#include "kestrova/services/utils/app_utils.h"

using namespace brenk;

namespace kestrova {

namespace {

SupportedFileType planFileType(const AssessmentFile& file) {
  return FileTypeUtils::detect(file.name, file.file ? file.file->contentType : std::nullopt,
                               file.file ? std::optional<QString>(file.file->key) : std::nullopt);
}

}  // namespace

bool PlanFileDialog::canShow(const AssessmentFile& file) {
  const SupportedFileType type = planFileType(file);
  return type == SupportedFileType::pdf || type == SupportedFileType::image;
}

PlanFileDialog::PlanFileDialog(ProviderContainer& container, QString assessmentId, AssessmentFile file,
                               std::optional<QString> unitSystem, QWidget* parent)
    : QDialog(parent) {
  // Closing the window deletes it, so it must be created with new, and a plain pointer kept to it
  // dangles afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(file.name.value_or(tr("File")));
  resize(1100, 780);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // canShow has to be asked beforehand: a type that is neither PDF nor image also ends in the else
  // branch.
  if (planFileType(file) == SupportedFileType::pdf) {
    content_ = new DocumentViewer(container, std::move(assessmentId), std::move(file), 0, {}, std::move(unitSystem), this);
  } else {
    content_ = new ImageMeasurementContent(container, std::move(assessmentId), std::move(file), std::move(unitSystem),
                                           key_, Debouncer::Options{std::chrono::milliseconds(1000)}, this);
  }
  column->addWidget(content_);
}

}  // namespace kestrova
