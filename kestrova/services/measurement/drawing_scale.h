#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova {

// A plan's drawing scale: 1 : denominator on a sheet of paperFormat ("A3", "Letter", "Unknown").
struct DrawingScale {
  double denominator = 0;
  QString paperFormat = QStringLiteral("Unknown");

  bool isUsable() const { return denominator > 0; }
  // "1:100 on A3"; "1:100" for an unknown sheet.
  QString text() const;
  bool operator==(const DrawingScale&) const = default;
};

inline constexpr int kPlanPageDpi = 150;
inline constexpr double kMillimetresPerPoint = 25.4 / 72.0;

// The sheet formats offered for a plan, "Unknown" first.
QStringList drawingPaperFormats();

// The sheet's size in millimetres, portrait (width below height); none for "Unknown" and any
// name that is no known format. Names match without regard to case.
std::optional<QSizeF> paperSizeMillimetres(const QString& paperFormat);

// The size a page of `pointSize` is rendered at for measuring: points × dpi / 72.
QSizeF planPageRenderSize(const QSizeF& pointSize, int dpi = kPlanPageDpi);

// Millimetres on the sheet per pixel of the rendered page: the sheet's width turned the way the
// page is turned, over the rendered width; an unknown sheet uses the page's own width.
std::optional<double> pageMillimetresPerPixel(const QString& paperFormat, const QSizeF& pagePointSize,
                                              double renderedWidthPixels);

// The same for an image file: the sheet's width (turned the way the image is) over the image's
// width; none for an unknown sheet, since an image carries no size of its own.
std::optional<double> imageMillimetresPerPixel(const QString& paperFormat, const QSizeF& imagePixels);

// Real metres per pixel at 1:denominator; none when either is missing or not positive.
std::optional<double> metresPerPixelAtScale(std::optional<double> millimetresPerPixel, double denominator);

}  // namespace kestrova
