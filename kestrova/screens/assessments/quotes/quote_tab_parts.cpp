#include "kestrova/screens/assessments/quotes/quote_tab_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

QString countedQuoteNoun(qsizetype count, const QString& noun) {
  return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QWidget* quoteTabHeader(const QString& count, const QString& hint, QWidget* parent) {
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("quoteTabHeader"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(16, 12, 16, 12);
  auto* countLabel = new QLabel(count, row);
  countLabel->setObjectName(QStringLiteral("quoteTabCount"));
  countLabel->setFont(t.textTheme.bodyMedium.toFont(row->font()));
  countLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
  layout->addWidget(countLabel);
  layout->addStretch(1);
  auto* hintLabel = new QLabel(hint, row);
  hintLabel->setObjectName(QStringLiteral("quoteTabHint"));
  QFont f = t.textTheme.bodySmall.toFont(row->font());
  f.setItalic(true);
  hintLabel->setFont(f);
  hintLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
  layout->addWidget(hintLabel);
  return row;
}

QuoteTabPush routerPush(brenk::ProviderContainer& container) {
  return [&container](const QString& location, std::any extra) {
    if (const std::shared_ptr<AppRouter> router = container.read(authRouterProvider)) {
      router->push(location, std::move(extra));
    }
  };
}

QuoteTabRow::QuoteTabRow(QWidget* parent) : QFrame(parent) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void QuoteTabRow::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit activated();
}

void QuoteTabRow::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QFrame::enterEvent(event);
}

void QuoteTabRow::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QFrame::leaveEvent(event);
}

void QuoteTabRow::paintEvent(QPaintEvent* event) {
  if (hovered_) {
    QPainter p(this);
    p.fillRect(rect(), faded(brenk::currentTheme().colorScheme.onSurface, 0.05));
  }
  QFrame::paintEvent(event);
}

}  // namespace kestrova
