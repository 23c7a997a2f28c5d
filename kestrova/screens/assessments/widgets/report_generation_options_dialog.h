#pragma once

#include <QCoroTask>
#include <QDialog>
#include <optional>

#include "kestrova/screens/assessments/models/report_generation_options.h"

class QCheckBox;
class QPushButton;

namespace kestrova {

// Asks which line-item pricing fields a generated report may show; every box is ticked at first.
class ReportGenerationOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ReportGenerationOptionsDialog(QWidget* parent = nullptr);

  // The options chosen with "Generate"; none when cancelled or dismissed.
  static QCoro::Task<std::optional<ReportGenerationOptions>> show(QWidget* context);

  ReportGenerationOptions options() const;
  QCheckBox* quantityBox() const { return quantity_; }
  QCheckBox* unitPriceBox() const { return unitPrice_; }
  QCheckBox* totalPriceBox() const { return totalPrice_; }
  QPushButton* generateButton() const { return generate_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QCheckBox* quantity_;
  QCheckBox* unitPrice_;
  QCheckBox* totalPrice_;
  QPushButton* generate_;
  QPushButton* cancel_;
};

}  // namespace kestrova
