/*
 * Turns a customer quote's amount and status into what the user sees: a price text and a coloured
 * pill. The pill keeps only the status and derives its label, font, size and colours from it and
 * the current theme each time they are needed. A change of status or theme therefore just asks for
 * a new layout and a repaint.
 */
#include "kestrova/widgets/shared/customer_quote_presentation.h"

#include <QFontMetrics>
#include <QPainter>

#include "brenk_common/theme/extensions/app_decorations.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/theme/tokens/app_shape.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/line_items/line_item_texts.h"

namespace kestrova {

namespace {

// A default-constructed QColor is invalid, which is how a colour that the scheme leaves undefined
// is recognised here.
QColor quotePillColorOr(const QColor& wanted, const QColor& fallback) {
  return wanted.isValid() ? wanted : fallback;
}

}  // namespace

QString customerQuoteCurrencySymbol(const std::optional<QString>& currency) {
  // A missing currency becomes an empty code and ends at "$"; "eur" is raised to "EUR" and
  // matches.
  const QString code = currency.value_or(QString()).toUpper();
  if (code == QLatin1String("EUR")) return QStringLiteral("€");
  if (code == QLatin1String("GBP")) return QStringLiteral("£");
  return QStringLiteral("$");
}

QString customerQuoteAmountText(double amount, const std::optional<QString>& currency) {
  return customerQuoteCurrencySymbol(currency) + lineitems::formatCost(amount);
}

CustomerQuoteStatusColors customerQuoteStatusColors(brenk::CustomerQuoteStatus status,
                                                    const brenk::ColorScheme& cs) {
  using S = brenk::CustomerQuoteStatus;
  // There is no default label: a status added to the enum would leave the switch and get the
  // neutral colours below.
  switch (status) {
    case S::sent:
      return {cs.primary, quotePillColorOr(cs.primaryContainer, cs.primary)};
    case S::accepted:
      return {quotePillColorOr(cs.tertiary, cs.secondary), cs.tertiaryContainer};
    case S::declined:
      return {cs.error, quotePillColorOr(cs.errorContainer, cs.error)};
    case S::draft:
    case S::superseded:
    case S::cancelled:
      break;
  }
  return {quotePillColorOr(cs.onSurfaceVariant, cs.onSurface),
          quotePillColorOr(cs.surfaceContainerHighest, cs.surface)};
}

CustomerQuoteStatusPill::CustomerQuoteStatusPill(brenk::CustomerQuoteStatus status, QWidget* parent)
    : QWidget(parent), status_(status) {
  setObjectName(QStringLiteral("customerQuoteStatusPill"));
  // Fixed in both directions, so layouts keep the pill at its size hint instead of stretching it.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] {
    // A new theme can bring a font of another size, so the layout must ask for the hint again; a
    // repaint alone would keep the old size.
    updateGeometry();
    update();
  });
}

void CustomerQuoteStatusPill::setStatus(brenk::CustomerQuoteStatus status) {
  status_ = status;
  updateGeometry();
  update();
}

QString CustomerQuoteStatusPill::label() const { return brenk::toWire(status_); }

QFont CustomerQuoteStatusPill::labelFont() const {
  QFont f = brenk::currentTheme().textTheme.labelSmall.toFont(font());
  f.setWeight(QFont::Bold);
  return f;
}

QSize CustomerQuoteStatusPill::sizeHint() const {
  const QFontMetrics fm(labelFont());
  // Leaves 8 pixels on each side and 3 above and below the centred label: a text of 40 by 14 gives
  // 56 by 20. Painting uses the same labelFont(), so the measure fits.
  return {fm.horizontalAdvance(label()) + 16, fm.height() + 6};
}

void CustomerQuoteStatusPill::paintEvent(QPaintEvent*) {
  const brenk::ThemeData& t = brenk::currentTheme();
  const CustomerQuoteStatusColors colors = customerQuoteStatusColors(status_, t.colorScheme);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  brenk::BoxDecoration box = brenk::dec(t).solidSurface(colors.background, brenk::AppShape::pillBorder());
  // The pill fills the widget's whole rect, which leaves no room for a shadow around it.
  box.boxShadow.clear();
  brenk::paintDecoration(p, QRectF(rect()), box);
  p.setPen(colors.text);
  p.setFont(labelFont());
  p.drawText(rect(), Qt::AlignCenter, label());
}

}  // namespace kestrova
