/*
 * Draws a faint pill holding a progress ring and a done/total label, both from a rollup fixed at
 * construction. `sizeHint` and `paintEvent` use the same padding, font and `text`, so a change to
 * one needs the same change in the other or the label no longer fits.
 */
#include "vorta/widgets/progress_chip.h"

#include <QPainter>
#include <QPainterPath>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {
constexpr int kRing = 12;
constexpr int kProgressPadX = 8;
constexpr int kProgressPadY = 3;
constexpr int kProgressGap = 5;
}  // namespace

ProgressChip::ProgressChip(IssueRollup rollup, QWidget* parent) : QWidget(parent), rollup_(rollup) {
  setObjectName(QStringLiteral("progress_chip"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setToolTip(text());
}

QString ProgressChip::text() const {
  if (rollup_.total <= 0) return QStringLiteral("\u2014");
  return QString::number(rollup_.done) + QLatin1Char('/') + QString::number(rollup_.total);
}

double ProgressChip::ringValue() const {
  // A total of zero gives 0 instead of a division by zero, and `paintEvent` then leaves out the
  // arc.
  return rollup_.total > 0 ? static_cast<double>(rollup_.done) / rollup_.total : 0.0;
}

QSize ProgressChip::sizeHint() const {
  const QFontMetrics metrics(taskFont(this, 11, QFont::Medium));
  return QSize(kProgressPadX * 2 + kRing + kProgressGap + metrics.horizontalAdvance(text()), qMax(kRing, metrics.height()) + kProgressPadY * 2);
}

void ProgressChip::paintEvent(QPaintEvent*) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath pill;
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
  const QColor base = scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface;
  p.fillPath(pill, withAlpha255(base, 60));

  // The outline is 10 pixels wide and the 2-pixel pen is centred on it, so the stroke fills
  // exactly the 12 pixels reserved for the ring.
  const QRectF ring(kProgressPadX + 1, (height() - kRing) / 2.0 + 1, kRing - 2, kRing - 2);
  p.setPen(QPen(withAlpha255(scheme.onSurface, 40), 2));
  p.drawEllipse(ring);
  if (ringValue() > 0) {
    p.setPen(QPen(scheme.primary, 2, Qt::SolidLine, Qt::FlatCap));
    // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock. The start is
    // therefore the top, and the negative span runs clockwise: 3 of 5 gives -3456.
    p.drawArc(ring, 90 * 16, -qRound(ringValue() * 360 * 16));
  }
  p.setPen(withAlpha255(scheme.onSurface, 180));
  p.setFont(taskFont(this, 11, QFont::Medium));
  p.drawText(QRect(kProgressPadX + kRing + kProgressGap, 0, width() - kProgressPadX * 2 - kRing - kProgressGap + 2, height()),
             Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace vorta
