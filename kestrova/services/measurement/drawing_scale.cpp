/*
 * Finds how much real length one pixel of a plan covers. The sheet format and the page or image
 * size give millimetres of paper per pixel, and metresPerPixelAtScale multiplies that by the
 * drawing scale. An absent value from the first stage passes through the second, so the final
 * result alone can be tested.
 */
#include "kestrova/services/measurement/drawing_scale.h"

#include <algorithm>
#include <array>

namespace kestrova {

namespace {

struct PaperFormatSize {
  const char* name;
  double widthMm;
  double heightMm;
};

// Portrait sizes, width first. The order here is the order in which drawingPaperFormats offers the
// names.
constexpr std::array<PaperFormatSize, 8> kDrawingPaperSizes{{
    {"A0", 841, 1189},
    {"A1", 594, 841},
    {"A2", 420, 594},
    {"A3", 297, 420},
    {"A4", 210, 297},
    {"Letter", 215.9, 279.4},
    {"Legal", 215.9, 355.6},
    {"Tabloid", 279.4, 431.8},
}};

// The sheet's width once turned like a page of `size`: the long side for a landscape page.
double orientedSheetWidth(const QSizeF& sheet, const QSizeF& size) {
  // A square page counts as portrait and gets the short side.
  const bool landscape = size.width() > size.height();
  return landscape ? std::max(sheet.width(), sheet.height()) : std::min(sheet.width(), sheet.height());
}

}  // namespace

QString DrawingScale::text() const {
  // Up to ten significant digits without trailing zeros: 100 gives "1:100", 12.5 gives "1:12.5".
  const QString ratio = QStringLiteral("1:") + QString::number(denominator, 'g', 10);
  if (!paperSizeMillimetres(paperFormat)) return ratio;
  return ratio + QStringLiteral(" on ") + paperFormat;
}

QStringList drawingPaperFormats() {
  QStringList names{QStringLiteral("Unknown")};
  for (const PaperFormatSize& size : kDrawingPaperSizes) names.append(QString::fromLatin1(size.name));
  return names;
}

std::optional<QSizeF> paperSizeMillimetres(const QString& paperFormat) {
  const QString name = paperFormat.trimmed();
  for (const PaperFormatSize& size : kDrawingPaperSizes) {
    if (name.compare(QLatin1String(size.name), Qt::CaseInsensitive) == 0) return QSizeF(size.widthMm, size.heightMm);
  }
  return std::nullopt;
}

QSizeF planPageRenderSize(const QSizeF& pointSize, int dpi) { return pointSize * (double(dpi) / 72.0); }

std::optional<double> pageMillimetresPerPixel(const QString& paperFormat, const QSizeF& pagePointSize,
                                              double renderedWidthPixels) {
  // Written as a negated test so that NaN is turned away too.
  if (!(renderedWidthPixels > 0) || pagePointSize.isEmpty()) return std::nullopt;
  // A known sheet wins over the page's own size: A3 turned landscape and rendered 2100 pixels wide
  // gives 420 / 2100 = 0.2 mm per pixel, whatever the page measures in points.
  if (const auto sheet = paperSizeMillimetres(paperFormat))
    return orientedSheetWidth(*sheet, pagePointSize) / renderedWidthPixels;
  return pagePointSize.width() * kMillimetresPerPoint / renderedWidthPixels;
}

std::optional<double> imageMillimetresPerPixel(const QString& paperFormat, const QSizeF& imagePixels) {
  const auto sheet = paperSizeMillimetres(paperFormat);
  if (!sheet || imagePixels.isEmpty()) return std::nullopt;
  return orientedSheetWidth(*sheet, imagePixels) / imagePixels.width();
}

std::optional<double> metresPerPixelAtScale(std::optional<double> millimetresPerPixel, double denominator) {
  if (!millimetresPerPixel || !(*millimetresPerPixel > 0) || !(denominator > 0)) return std::nullopt;
  // 0.2 mm per pixel at 1:100 is 20 mm, so 0.02 m per pixel.
  return *millimetresPerPixel * denominator / 1000.0;
}

}  // namespace kestrova
