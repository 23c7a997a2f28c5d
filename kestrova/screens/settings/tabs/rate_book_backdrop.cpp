/*
 * Finds the solid colour of the card around a widget and paints it behind that widget's children.
 * The opaque attribute and the painting rest on the same lookup, because an opaque widget must
 * fill its whole area itself.
 */
#include "kestrova/screens/settings/tabs/rate_book_backdrop.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

std::optional<QColor> rateBookCardColourUnder(const QWidget* widget) {
  for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (const auto* card = qobject_cast<const brenk::AppCard*>(w)) {
      const QColor colour = card->decoration().color;
      // The search stops at the nearest card even when that one is translucent; a card further out
      // is not tried.
      if (colour.alpha() != 255) return std::nullopt;
      return colour;
    }
  }
  return std::nullopt;
}

RateBookBackdropPlace::RateBookBackdropPlace(QWidget* parent) : QWidget(parent) {
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] {
    followCard();
    update();
  });
  followCard();
}

void RateBookBackdropPlace::followCard() {
  setAttribute(Qt::WA_OpaquePaintEvent, rateBookCardColourUnder(this).has_value());
}

bool RateBookBackdropPlace::event(QEvent* event) {
  // The attribute depends on the chain of parents, so it is worked out again on a move to another
  // parent or a show.
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) followCard();
  return QWidget::event(event);
}

void RateBookBackdropPlace::paintEvent(QPaintEvent* event) {
  if (const std::optional<QColor> colour = rateBookCardColourUnder(this)) {
    QPainter painter(this);
    painter.fillRect(event->rect(), *colour);
  }
}

}  // namespace kestrova
