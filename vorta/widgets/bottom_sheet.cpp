/*
 * Paints a sheet background with rounded upper corners and square lower ones, and stacks the
 * content given to it in a vertical layout.
 */
#include "vorta/widgets/bottom_sheet.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_scope.h"

namespace vorta {

BottomSheetSurface::BottomSheetSurface(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("bottom_sheet"));
  column_ = new QVBoxLayout(this);
  // Half the radius, 16 / 2 = 8 px, keeps the content off the top edge.
  column_->setContentsMargins(0, kTopRadius / 2, 0, 0);
  column_->setSpacing(0);
}

void BottomSheetSurface::setContent(QWidget* content) {
  // Null is ignored; a second call adds below the first content instead of replacing it.
  if (content) column_->addWidget(content);
}

void BottomSheetSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const brenk::ThemeData& theme = brenk::themeFor(this);
  // A theme without a valid sheet colour falls back to the scheme's surface colour.
  const QColor fill = theme.components.bottomSheet.background.isValid() ? theme.components.bottomSheet.background
                                                                         : theme.colorScheme.surface;
  const QRectF box = rect();
  const double r = kTopRadius;
  QPainterPath path;
  path.moveTo(box.left(), box.bottom() + 1);
  path.lineTo(box.left(), box.top() + r);
  path.quadTo(box.left(), box.top(), box.left() + r, box.top());
  path.lineTo(box.right() + 1 - r, box.top());
  path.quadTo(box.right() + 1, box.top(), box.right() + 1, box.top() + r);
  path.lineTo(box.right() + 1, box.bottom() + 1);
  path.closeSubpath();
  p.fillPath(path, fill);
}

}  // namespace vorta
