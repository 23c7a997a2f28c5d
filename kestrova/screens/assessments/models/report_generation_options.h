#pragma once

#include <QString>

namespace kestrova {

// Which line-item pricing fields a generated report may show. Margin is never shown.
struct ReportGenerationOptions {
  bool showQuantity = true;
  bool showUnitPrice = true;
  bool showTotalPrice = true;

  // The chat message that asks the assistant for the report.
  QString toPrompt() const;
  bool operator==(const ReportGenerationOptions&) const = default;
};

}  // namespace kestrova
