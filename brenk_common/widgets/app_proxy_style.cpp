/*
 * Draws check boxes, radio buttons, arrows and the focus ring itself and hands other elements to
 * the Fusion style beneath it. Qt calls the drawing, metric and hint methods whenever a control is
 * measured or painted, and polish() when a widget is prepared for the style. They share one copy
 * of the theme. Replacing that copy with setTheme() changes only what is read afterwards: it asks
 * for no repaint, and values that polish() has written into a widget stay until that widget is
 * polished again.
 */
#include "brenk_common/widgets/app_proxy_style.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <algorithm>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/see_through_window.h"

namespace brenk {

using theme::withAlpha;

// QProxyStyle takes ownership of the Fusion style created here, so it is not deleted by this
// class.
AppProxyStyle::AppProxyStyle(ThemeData theme)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), theme_(std::move(theme)) {}

namespace {

// The arrow is an open line of three points around the centre, scaled to half the shorter side. In
// a 20 x 20 rectangle s is 10, so the down arrow runs from (-5, -2.5) through (0, 2.5) to (5,
// -2.5) relative to the centre. Directions without a case are drawn as down.
void drawChevron(QPainter* p, const QRectF& r, Qt::ArrowType dir, const QColor& color) {
  const double s = std::min(r.width(), r.height()) * 0.5;
  const QPointF c = r.center();
  QPainterPath path;
  switch (dir) {
    case Qt::UpArrow:
      path.moveTo(c.x() - s / 2, c.y() + s / 4), path.lineTo(c.x(), c.y() - s / 4), path.lineTo(c.x() + s / 2, c.y() + s / 4);
      break;
    case Qt::LeftArrow:
      path.moveTo(c.x() + s / 4, c.y() - s / 2), path.lineTo(c.x() - s / 4, c.y()), path.lineTo(c.x() + s / 4, c.y() + s / 2);
      break;
    case Qt::RightArrow:
      path.moveTo(c.x() - s / 4, c.y() - s / 2), path.lineTo(c.x() + s / 4, c.y()), path.lineTo(c.x() - s / 4, c.y() + s / 2);
      break;
    default:
      path.moveTo(c.x() - s / 2, c.y() - s / 4), path.lineTo(c.x(), c.y() + s / 4), path.lineTo(c.x() + s / 2, c.y() - s / 4);
      break;
  }
  // The painter belongs to the caller, so its pen, brush and hints are put back afterwards.
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p->setBrush(Qt::NoBrush);
  p->drawPath(path);
  p->restore();
}

}  // namespace

void AppProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
  const ColorScheme& cs = theme_.colorScheme;
  const SelectionThemes& sel = theme_.components.selection;
  const bool enabled = option->state & State_Enabled;
  // A disabled control never counts as hovered, so it gets no halo below.
  const bool hovered = enabled && (option->state & State_MouseOver);
  switch (element) {
    case PE_FrameFocusRect: {
      // Fields show focus by their border; every other control reached by the keyboard gets a
      // ring in the primary colour around the whole control (a mouse click draws none).
      if (!(option->state & State_KeyboardFocusChange)) return;
      QRectF ring = QRectF(option->rect);
      // For a button the option's rectangle may cover only the contents, so the widget's own is
      // taken. The widget may be null, in which case the option's rectangle stands.
      if (widget && qobject_cast<const QAbstractButton*>(widget)) ring = QRectF(widget->rect());
      ring.adjust(1, 1, -1, -1);
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(QPen(cs.primary, 2.0));
      painter->setBrush(Qt::NoBrush);
      // The radius is 8 but at most half the shorter side: a ring 10 high gets 5.
      const double radius = std::min(8.0, std::min(ring.width(), ring.height()) / 2.0);
      painter->drawRoundedRect(ring, radius, radius);
      // A thin line of the surface inside the ring, so the ring also shows on a control filled
      // with the primary colour.
      const QRectF inner = ring.adjusted(2, 2, -2, -2);
      // The inner line is left out on small controls: the inset takes 4 from each dimension, so
      // the ring must be more than 8 wide and high.
      if (inner.width() > 4 && inner.height() > 4) {
        painter->setPen(QPen(cs.surface, 1.5));
        // Two less than the outer radius, to match the inset of 2, so the two curves stay
        // parallel; it stops at 0 for very small rings.
        const double innerRadius = std::max(0.0, radius - 2);
        painter->drawRoundedRect(inner, innerRadius, innerRadius);
      }
      painter->restore();
      return;
    }
    case PE_IndicatorCheckBox: {
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
      // The partly checked state is filled like the checked one; the two differ only in the mark,
      // a dash or a tick.
      const bool on = option->state & (State_On | State_NoChange);
      if (hovered) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme_.hoverColor);
        // These are radii, not diameters: for a box 18 wide the halo is about 34 across and shows
        // around the box, which is painted over it.
        painter->drawEllipse(box.center(), box.width() * 0.95, box.height() * 0.95);
      }
      const double r = sel.checkboxRadius;
      if (on) {
        // The theme must set the selected fill, as it is dereferenced without a test here; the
        // radio button below needs the same of its own fill.
        const QColor fill = enabled ? *sel.checkboxFill.selected : withAlpha(cs.onSurface, 0.38);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(box, r, r);
        painter->setPen(QPen(sel.checkmark, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (option->state & State_NoChange) {
          painter->drawLine(QPointF(box.left() + box.width() * 0.25, box.center().y()),
                            QPointF(box.right() - box.width() * 0.25, box.center().y()));
        } else {
          QPainterPath tick;
          // The points are fractions of the box, so the tick scales with it. In a box of 18 it
          // runs from about (4.3, 9.4) down to (7.7, 12.6) and up to (13.9, 5.8).
          tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
          tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
          tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
          painter->setBrush(Qt::NoBrush);
          painter->drawPath(tick);
        }
      } else {
        const QColor side = enabled ? (hovered ? cs.onSurface : sel.checkboxSide.color) : withAlpha(cs.onSurface, 0.38);
        painter->setPen(QPen(side, 2.0));
        painter->setBrush(Qt::NoBrush);
        // The inset of 1 keeps the 2 wide line inside the box, so checked and unchecked boxes have
        // the same outer size. With the radius at r - 1, the outer edge of the line is rounded by
        // r again.
        painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), r - 1, r - 1);
      }
      painter->restore();
      return;
    }
    case PE_IndicatorRadioButton: {
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
      const bool on = option->state & State_On;
      if (hovered) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme_.hoverColor);
        painter->drawEllipse(box.center(), box.width() * 0.95, box.height() * 0.95);
      }
      QColor color = on ? *sel.radioFill.selected : sel.radioFill.normal;
      // Comes after the choice by state, so the disabled colour wins for both the ring and the
      // dot.
      if (!enabled) color = withAlpha(cs.onSurface, 0.38);
      painter->setPen(QPen(color, 2.0));
      painter->setBrush(Qt::NoBrush);
      painter->drawEllipse(box.adjusted(1, 1, -1, -1));
      if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        // Radii of a quarter of the box: a box of 18 gets a dot 9 across.
        painter->drawEllipse(box.center(), box.width() * 0.25, box.height() * 0.25);
      }
      painter->restore();
      return;
    }
    case PE_IndicatorArrowDown:
    case PE_IndicatorSpinDown:
    case PE_IndicatorSpinMinus:
      drawChevron(painter, option->rect, Qt::DownArrow, enabled ? cs.onSurfaceVariant : withAlpha(cs.onSurface, 0.38));
      return;
    case PE_IndicatorArrowUp:
    case PE_IndicatorSpinUp:
    case PE_IndicatorSpinPlus:
      drawChevron(painter, option->rect, Qt::UpArrow, enabled ? cs.onSurfaceVariant : withAlpha(cs.onSurface, 0.38));
      return;
    case PE_IndicatorArrowLeft:
      // The side arrows take the palette's button text colour and not one from the scheme, so they
      // follow a widget that has its own palette. Their disabled look comes from the palette too.
      drawChevron(painter, option->rect, Qt::LeftArrow, option->palette.color(QPalette::ButtonText));
      return;
    case PE_IndicatorArrowRight:
      drawChevron(painter, option->rect, Qt::RightArrow, option->palette.color(QPalette::ButtonText));
      return;
    default:
      break;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int AppProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
      // Width and height are equal so that the radio button is a circle. drawPrimitive takes 1 off
      // each side, which leaves a shape of 18.
      return 20;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
      return 10;
    case PM_SmallIconSize:
      return 18;
    case PM_ToolBarIconSize:
    case PM_ButtonIconSize:
      return 20;
    case PM_DefaultFrameWidth:
      return 1;
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

int AppProxyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
  switch (hint) {
    case SH_ToolTip_WakeUpDelay:
      return theme_.components.tooltip.waitMs;
    case SH_ComboBox_Popup:
      // Zero makes the combo box open as a drop-down list instead of a menu laid over the current
      // item.
      return 0;
    case SH_EtchDisabledText:
    case SH_DitherDisabledText:
      return 0;
    case SH_DialogButtonBox_ButtonsHaveIcons:
      return 0;
    case SH_Menu_SupportsSections:
      // Lets a menu show the title of a section; without it a section is drawn as a plain
      // separator.
      return 1;
    default:
      return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
}

void AppProxyStyle::polish(QWidget* widget) {
  // The base style goes first so that the settings below are the last word. A widget can be
  // polished more than once, so the steps here must bear repeating.
  QProxyStyle::polish(widget);
  const ColorScheme& cs = theme_.colorScheme;
  // One corner stands for all four: the window shape takes a single radius.
  const qreal menuRadius = theme_.components.menu.shape.radius.topLeft;
  if (auto* menu = qobject_cast<QMenu*>(widget)) {
    // Rounded menus need a see-through window behind the corners (or, without a compositing
    // manager, a window cut to the rounded shape).
    setUpSeeThroughWindow(menu, roundedWindowShape(menuRadius));
    // Both flags in one change, and none when they are set already: each change of a window's
    // flags makes its window again.
    const Qt::WindowFlags flags = menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    if (flags != menu->windowFlags()) menu->setWindowFlags(flags);
  }
  // The popup window of a combo box is a class private to Qt, so it can be recognised only by its
  // name and not by a cast.
  if (widget->inherits("QComboBoxPrivateContainer")) {
    setUpSeeThroughWindow(widget, roundedWindowShape(menuRadius));
  }
  if (auto* table = qobject_cast<QTableView*>(widget)) {
    // Rows are set 8 lower than the theme's minimum row height: 52 there gives 44 here.
    table->verticalHeader()->setDefaultSectionSize(
        static_cast<int>(theme_.components.lists.tableMinRowHeight - 8));
    table->setShowGrid(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  if (auto* calendar = qobject_cast<QCalendarWidget*>(widget)) {
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QTextCharFormat weekday;
    weekday.setForeground(theme_.components.pickers.weekdayColor);
    weekday.setFontWeight(QFont::Medium);
    calendar->setHeaderTextFormat(weekday);
    QTextCharFormat day;
    day.setForeground(cs.onSurface);
    // Qt shows Saturday and Sunday in red by default; giving both the normal text colour removes
    // that.
    calendar->setWeekdayTextFormat(Qt::Saturday, day);
    calendar->setWeekdayTextFormat(Qt::Sunday, day);
    QTextCharFormat today;
    today.setForeground(theme_.components.pickers.todayForeground);
    today.setFontWeight(QFont::Bold);
    // A null date clears the formats of all dates. Without this, a calendar polished again on a
    // later day would still show the earlier day as today. It also drops date formats that other
    // code has set, so those must be set after polishing.
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    calendar->setDateTextFormat(QDate::currentDate(), today);
  }
  if (auto* button = qobject_cast<QToolButton*>(widget)) {
    const QString name = button->objectName();
    const QColor header = theme_.components.pickers.headerForeground;
    // The calendar's arrow buttons are child widgets that are polished on their own, and Qt gives
    // them these object names. Their icons are replaced to match the colour of the calendar's
    // header.
    if (name == QStringLiteral("qt_calendar_prevmonth")) {
      button->setIcon(iconFontIcon(IconGlyph::chevronLeft, header, 20));
    } else if (name == QStringLiteral("qt_calendar_nextmonth")) {
      button->setIcon(iconFontIcon(IconGlyph::chevronRight, header, 20));
    }
  }
}

}  // namespace brenk
