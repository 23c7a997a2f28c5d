/*
 * Writes the report request as lines of text joined by newlines, with each of the three flags
 * turned into "show" or "hide". The margin line is fixed text that reads no flag, so it is the
 * same for every combination of options.
 */
#include "kestrova/screens/assessments/models/report_generation_options.h"

#include <QStringList>

namespace kestrova {

QString ReportGenerationOptions::toPrompt() const {
  const auto shown = [](bool show) { return show ? QStringLiteral("show") : QStringLiteral("hide"); };
  return QStringList{
      QStringLiteral("Generate report."),
      QString(),
      QStringLiteral("Line item display options:"),
      QStringLiteral("- Quantity: ") + shown(showQuantity),
      QStringLiteral("- Unit price: ") + shown(showUnitPrice),
      QStringLiteral("- Total price: ") + shown(showTotalPrice),
      QStringLiteral("- Margin: always hide; do not include margin values, margin percentages, markup, or margin "
                     "commentary anywhere in the generated report."),
  }
      .join(QLatin1Char('\n'));
}

}  // namespace kestrova
