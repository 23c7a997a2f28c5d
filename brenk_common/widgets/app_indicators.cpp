/*
 * Builds small themed controls in two ways. The push-button ones carry only a "buttonKind"
 * property (and for segments a position) that the style sheet selects on, so their look is settled
 * when they are polished. The others paint themselves: badge, pill and switch read the current
 * theme anew at each paint and store no colours, while the gradient bar paints the gradient it was
 * given. Those that read the theme also listen to ThemeManager, so a theme change measures and
 * paints them again.
 */
#include "brenk_common/widgets/app_indicators.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/theme_manager.h"

namespace brenk {

namespace {

// The widget is the context object of the connection, so the connection ends when the widget is
// destroyed and the lambda cannot run on a dead pointer. The geometry is updated as well as the
// pixels because theme fonts and sizes feed sizeHint() of the badge and the pill.
void repaintOnThemeChange(QWidget* widget) {
  QObject::connect(&ThemeManager::instance(), &ThemeManager::themeChanged, widget, [widget] {
    widget->updateGeometry();
    widget->update();
  });
}

// The outlined case leaves the switch and shares the final return, which also catches a value
// outside the enum. There is no default label, so a compiler can warn when a new kind is left out
// here.
QString kindName(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::filled:
      return QStringLiteral("filled");
    case ButtonKind::text:
      return QStringLiteral("text");
    case ButtonKind::raised:
      return QStringLiteral("raised");
    case ButtonKind::fab:
      return QStringLiteral("fab");
    case ButtonKind::outlined:
      break;
  }
  return QStringLiteral("outlined");
}

}  // namespace

void setButtonKind(QPushButton* button, ButtonKind kind) {
  button->setProperty("buttonKind", kindName(kind));
  // A button not polished yet takes its kind's rules when it is first polished (as it is first
  // shown or measured); only one already polished must be polished again for them.
  if (!button->testAttribute(Qt::WA_WState_Polished)) return;
  // The old kind's rules are taken off before the new ones are matched; setting the property alone
  // does not restyle a polished button.
  button->style()->unpolish(button);
  button->style()->polish(button);
}

AppChip::AppChip(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  // Set in the constructor, before the first polish, so it needs no second polish as in
  // setButtonKind.
  setProperty("buttonKind", QStringLiteral("chip"));
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
}

SegmentedButton::SegmentedButton(const QStringList& segments, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (qsizetype i = 0; i < segments.size(); ++i) {
    auto* b = new QPushButton(segments[i], this);
    b->setCheckable(true);
    b->setProperty("buttonKind", QStringLiteral("segment"));
    // The style sheet can shape the ends of the row differently from its middle. Three segments
    // give first, middle, last; two give first, last.
    b->setProperty("segmentPosition", i == 0                    ? QStringLiteral("first")
                                      : i == segments.size() - 1 ? QStringLiteral("last")
                                                                 : QStringLiteral("middle"));
    // The group id equals the index in segments, which lets idClicked be passed on below as the
    // new index without a lookup.
    group->addButton(b, static_cast<int>(i));
    row->addWidget(b);
    buttons_.push_back(b);
  }
  if (!buttons_.isEmpty()) buttons_.front()->setChecked(true);
  // idClicked comes from clicks, not from setChecked(), so setCurrentIndex() changes the selection
  // without emitting currentIndexChanged.
  connect(group, &QButtonGroup::idClicked, this, &SegmentedButton::currentIndexChanged);
}

int SegmentedButton::currentIndex() const {
  for (qsizetype i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->isChecked()) return static_cast<int>(i);
  }
  // Reached when there are no segments: otherwise the constructor checks the first one and the
  // exclusive group keeps one checked.
  return -1;
}

void SegmentedButton::setCurrentIndex(int index) {
  // An index out of range is ignored and the selection stays. Checking one button makes the group
  // uncheck the previous one.
  if (index >= 0 && index < buttons_.size()) buttons_[index]->setChecked(true);
}

AppBadge::AppBadge(std::optional<int> count, QWidget* parent) : QWidget(parent), count_(count) {
  repaintOnThemeChange(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppBadge::setCount(std::optional<int> count) {
  count_ = count;
  // The size policy is fixed, so the layout must ask for sizeHint() again: going from 9 to 10 can
  // need a wider badge.
  updateGeometry();
  update();
}

QSize AppBadge::sizeHint() const {
  const IndicatorThemes& ind = currentTheme().components.indicators;
  if (!count_) return QSize(static_cast<int>(ind.badgeSmallSize), static_cast<int>(ind.badgeSmallSize));
  const QFont font = ind.badgeTextStyle.toFont(this->font());
  // The text must match the one in paintEvent, or the badge is measured for another string: 1250
  // is measured and drawn as "999+".
  const int text = QFontMetrics(font).horizontalAdvance(count_ > 999 ? QStringLiteral("999+") : QString::number(*count_));
  const int h = static_cast<int>(ind.badgeLargeSize);
  // The width never falls below the height, so a short number sits in a circle. With height 16 and
  // padding 4, a text 7 wide needs 15 and gets 16, while one 22 wide gets 30.
  return QSize(std::max(h, text + static_cast<int>(2 * ind.badgeHorizontalPadding)), h);
}

void AppBadge::paintEvent(QPaintEvent*) {
  const IndicatorThemes& ind = currentTheme().components.indicators;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect();
  p.setPen(Qt::NoPen);
  p.setBrush(ind.badgeBackground);
  // Half the height as radius gives a circle for a square badge and round ends for a wider one.
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  if (count_) {
    p.setPen(ind.badgeText);
    p.setFont(ind.badgeTextStyle.toFont(font()));
    p.drawText(r, Qt::AlignCenter, *count_ > 999 ? QStringLiteral("999+") : QString::number(*count_));
  }
}

StatusPill::StatusPill(const QString& text, ColorPick color, QWidget* parent)
    : QWidget(parent), text_(text), color_(std::move(color)) {
  repaintOnThemeChange(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatusPill::sizeHint() const {
  const QFont f = currentTheme().textTheme.labelMedium.toFont(font());
  const QFontMetrics fm(f);
  // The 40 covers the insets used in paintEvent: 2 + 22 on the left and 8 + 2 on the right make
  // 34, leaving 6 spare. A text 50 wide gives a widget 90 wide and 56 for the text.
  return QSize(fm.horizontalAdvance(text_) + 40, fm.height() + 12);
}

void StatusPill::paintEvent(QPaintEvent*) {
  const ThemeData& t = currentTheme();
  // The picker is called at each paint, so it must hold a function; calling an empty std::function
  // throws.
  const QColor color = color_(t);
  QPainter p(this);
  BoxDecoration box = dec(t).tintedSurface(color, 0.3, t.brightness == Brightness::dark ? 0.18 : 0.12,
                                           AppShape::pillBorder());
  box.boxShadow.clear();  // a pill sits flat inside its card
  const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
  paintDecoration(p, r, box);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  const double dot = 6;
  // The dot spans 10 to 16 from the left edge of the pill, which leaves a gap of 6 before the text
  // at 22.
  p.drawEllipse(QRectF(r.left() + 10, r.center().y() - dot / 2, dot, dot));
  p.setPen(color);
  p.setFont(t.textTheme.labelMedium.toFont(font()));
  p.drawText(r.adjusted(22, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

// The gradient belongs to the widget and not to the theme, so there is no theme connection here;
// the setters ask for the repaint.
GradientBar::GradientBar(LinearGradient gradient, QWidget* parent) : QWidget(parent), gradient_(std::move(gradient)) {
  setMinimumHeight(24);
}

void GradientBar::setGradient(LinearGradient gradient) {
  gradient_ = std::move(gradient);
  update();
}

void GradientBar::setRadius(double radius) {
  radius_ = radius;
  update();
}

void GradientBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The gradient is mapped to the current rectangle at each paint, so it follows a resize.
  p.setBrush(toQGradient(gradient_, rect()));
  p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint on enter and leave, which the hover halo drawn from underMouse() depends on.
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  repaintOnThemeChange(this);
}

// At the hinted 52 x 32 the track is 48 x 28 and r is 14. The thumb is 20 across at x = 36 when
// on, and 14 across at x = 16 when off. The halo has radius 16, so it just reaches the widget's
// edges without being cut.
void ToggleSwitch::paintEvent(QPaintEvent*) {
  const ThemeData& t = currentTheme();
  const SelectionThemes& s = t.components.selection;
  const bool on = isChecked();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.38);
  const QRectF track = QRectF(rect()).adjusted(2, 2, -2, -2);
  const double r = track.height() / 2;
  const QColor trackColor = on ? *s.switchTrack.selected : t.colorScheme.surfaceContainerHighest;
  p.setBrush(trackColor);
  const QColor outline = s.switchTrackOutline.forSelected(on);
  p.setPen(outline.alpha() ? QPen(outline, 2) : Qt::NoPen);
  // The pen is 2 wide and centred on its path, so an inset of 1 keeps the outline inside the
  // track; the radius shrinks by the same 1.
  p.drawRoundedRect(track.adjusted(1, 1, -1, -1), r - 1, r - 1);
  const double thumb = on ? track.height() - 8 : track.height() - 14;
  const double cx = on ? track.right() - r : track.left() + r;
  if (underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme::withAlpha(on ? t.colorScheme.primary : t.colorScheme.onSurface, 0.08));
    p.drawEllipse(QPointF(cx, track.center().y()), r + 2, r + 2);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(s.switchThumb.forSelected(on));
  p.drawEllipse(QPointF(cx, track.center().y()), thumb / 2, thumb / 2);
}

}  // namespace brenk
