/*
 * Supplies the table of main areas and the desktop button row built from it. NavigationBarItems
 * makes one button per entry, sends clicks to the router and, when the router reports a change,
 * compares the new path with the entries' routes to mark the current button. A button grows on
 * hover to reveal its label, so its size hint and its painting have to use the same measurements.
 */
#include "kestrova/widgets/navigation/navigation_items.h"

#include <QHBoxLayout>
#include <QPainter>

#include "brenk_common/theme/tokens/app_shape.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/widgets/app_bar/unified_app_bar.h"

namespace kestrova {

namespace {
constexpr int kIcon = 18;
constexpr int kGap = 8;

// Used for both measuring and drawing the label, so the width reserved in sizeHint() fits the
// text.
QFont labelFont(const QFont& base) {
  QFont font = base;
  font.setPixelSize(14);
  font.setWeight(QFont::Medium);
  return font;
}
}  // namespace

// Built once on the first call; later calls return the same list, so references to its entries
// stay valid.
const QList<NavItem>& navigationItems() {
  static const QList<NavItem> items{
      {QStringLiteral("Dashboard"), 0xE871, QStringLiteral("/dashboard")},
      {QStringLiteral("Vorta"), 0xE6B1, QStringLiteral("/vorta/today")},
      {QStringLiteral("Properties"), 0xEA44, QStringLiteral("/properties")},
      {QStringLiteral("Files"), 0xE2C7, QStringLiteral("/files")},
      {QStringLiteral("Records"), 0xE029, QStringLiteral("/records")},
  };
  return items;
}

// "/files/7" selects Files, while "/settings" selects no entry.
bool isNavItemSelected(const NavItem& item, const QString& path) { return path.startsWith(item.route); }

QString initialsOf(const std::optional<QString>& name) {
  if (!name || name->isEmpty()) return QStringLiteral("U");
  // "Ann Marie Lee" splits into three parts and gives "AL"; doubled inner spaces only add empty
  // parts in the middle, which are not looked at.
  const QStringList parts = name->trimmed().split(QLatin1Char(' '));
  if (parts.size() < 2) return name->trimmed().left(1).toUpper();
  return (parts.first().left(1) + parts.last().left(1)).toUpper();
}

NavigationBarItem::NavigationBarItem(NavItem item, QWidget* parent) : QAbstractButton(parent), item_(std::move(item)) {
  setObjectName(QStringLiteral("nav_") + item_.label);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(item_.label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { update(); });
}

void NavigationBarItem::setSelected(bool selected) {
  selected_ = selected;
  update();
}

QSize NavigationBarItem::sizeHint() const {
  const int side = hovered_ ? 16 : 12;
  // At rest the width is 12 + 18 + 12 = 42 px; hovered it is 16 + 18 + 16 plus the 8 px gap, so 58
  // px and the label's width.
  int width = side * 2 + kIcon;
  if (hovered_) width += kGap + QFontMetrics(labelFont(font())).horizontalAdvance(item_.label);
  return {width, 8 + 20 + 8};
}

void NavigationBarItem::enterEvent(QEnterEvent*) {
  hovered_ = true;
  // The size policy is fixed, so the row gives the button its size hint; without updateGeometry()
  // the wider hint would go unnoticed and the label would be cut off.
  updateGeometry();
  update();
}

void NavigationBarItem::leaveEvent(QEvent*) {
  hovered_ = false;
  updateGeometry();
  update();
}

void NavigationBarItem::paintEvent(QPaintEvent*) {
  const QColor onPrimary = UnifiedAppBar::inkFor(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = Qt::transparent;
  if (selected_) {
    fill = onPrimary;
    fill.setAlphaF(0.2);
  } else if (hovered_) {
    fill = onPrimary;
    fill.setAlphaF(0.1);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()), brenk::AppShape::sm, brenk::AppShape::sm);
  const int side = hovered_ ? 16 : 12;
  const QRect iconRect(side, (height() - kIcon) / 2, kIcon, kIcon);
  brenk::iconFontIcon(item_.glyph, onPrimary, kIcon).paint(&p, iconRect);
  if (hovered_) {
    p.setPen(onPrimary);
    p.setFont(labelFont(font()));
    // QRect::right() is one less than the true edge, hence the + 1: the text starts at 16 + 18 + 8
    // = 42. The rectangle reaches past the widget, which does not move left-aligned text.
    p.drawText(QRect(iconRect.right() + 1 + kGap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, item_.label);
  }
}

NavigationBarItems::NavigationBarItems(AppRouter& router, QWidget* parent) : QWidget(parent), router_(router) {
  setObjectName(QStringLiteral("navigationBarItems"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  for (const NavItem& item : navigationItems()) {
    auto* button = new NavigationBarItem(item, this);
    buttons_.append(button);
    row->addWidget(button);
    const QString route = item.route;
    QPointer<AppRouter> target = &router_;
    connect(button, &QAbstractButton::clicked, this, [target, route] {
      if (target) target->go(route);
    });
  }
  connect(&router_, &AppRouter::changed, this, &NavigationBarItems::refresh);
  refresh();
}

void NavigationBarItems::refresh() {
  const QString path = router_.currentPath();
  for (NavigationBarItem* button : buttons_) button->setSelected(isNavItemSelected(button->item(), path));
}

}  // namespace kestrova
