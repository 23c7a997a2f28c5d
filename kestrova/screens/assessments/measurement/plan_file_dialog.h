#pragma once

#include <QDialog>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/measurement/image_measurement_view.h"

namespace kestrova {

// A window showing one PDF file in the document viewer, or one image file in its measurement
// view, until the file library hosts them.
class PlanFileDialog : public QDialog {
  Q_OBJECT
 public:
  PlanFileDialog(brenk::ProviderContainer& container, QString assessmentId, brenk::AssessmentFile file,
                 std::optional<QString> unitSystem, QWidget* parent = nullptr);

  // Whether the file is one these windows show (a PDF or an image).
  static bool canShow(const brenk::AssessmentFile& file);
  QWidget* content() const { return content_; }

 private:
  ImageMeasurementViewKey key_;
  QWidget* content_ = nullptr;
};

}  // namespace kestrova
