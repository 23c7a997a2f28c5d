/*
 * Supplies the leading buttons of an app bar, a section label and a rounded card, coloured from
 * the theme. `leading` and `leadingWidth` rest on the same two tests, so the width is given
 * exactly when both buttons are built. ContentCard takes its shape from its child: the layout
 * places the child, a resize masks its corners, and painting draws the shadow and fill around and
 * behind it.
 */
#include "vorta/widgets/shell_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/src/vorta_config.h"
#include "vorta/widgets/app_shell.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

bool showsMenu(const QWidget* context) { return AppShell::isNarrow(context) && !VortaConfig::of(context).embedded; }

// A navigation without a canPop callback counts as one that cannot pop.
bool canPop(const brenk::ScreenNavigation& navigation) { return navigation.canPop && navigation.canPop(); }

}  // namespace

DrawerMenuButton::DrawerMenuButton(QWidget* parent) : QToolButton(parent) {
  setToolTip(QStringLiteral("Open menu"));
  setAccessibleName(QStringLiteral("Open menu"));
  setAutoRaise(true);
  setIcon(brenk::iconFontIcon(glyphs::menu, brenk::themeFor(parent).colorScheme.onSurface, 22));
  setIconSize(QSize(22, 22));
  connect(this, &QToolButton::clicked, this, [this] { AppShell::openDrawer(this); });
}

QWidget* DrawerMenuButton::leading(QWidget* context, const brenk::ScreenNavigation& navigation,
                                   const QString& elementKey) {
  if (!showsMenu(context)) return nullptr;
  auto* row = new QWidget(context);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (canPop(navigation)) {
    auto* back = new QToolButton(row);
    back->setObjectName(QStringLiteral("drawer_back_button"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    back->setIcon(brenk::iconFontIcon(brenk::IconGlyph::arrowBack, brenk::themeFor(context).colorScheme.onSurface, 22));
    // The callback is copied into the handler, so the button does not need `navigation` to outlive
    // this call.
    QObject::connect(back, &QToolButton::clicked, row, [pop = navigation.pop] {
      if (pop) pop();
    });
    layout->addWidget(back);
  }
  auto* menu = new DrawerMenuButton(row);
  if (!elementKey.isEmpty()) menu->setObjectName(elementKey);
  layout->addWidget(menu);
  row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return row;
}

std::optional<int> DrawerMenuButton::leadingWidth(const QWidget* context, const brenk::ScreenNavigation& navigation) {
  if (showsMenu(context) && canPop(navigation)) return 96;
  return std::nullopt;
}

SectionLabelText::SectionLabelText(const QString& text, QWidget* parent) : QLabel(text.toUpper(), parent) {
  setTextFormat(Qt::PlainText);
  QFont font = this->font();
  font.setPixelSize(11);
  font.setWeight(QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  setFont(font);
  // 140 of 255 is an alpha of about 0.55; the HexArgb form is what carries it into the style
  // sheet.
  setStyleSheet(QStringLiteral("color: %1;").arg(
      brenk::theme::withAlpha(brenk::themeFor(parent).colorScheme.onSurface, 140 / 255.0).name(QColor::HexArgb)));
}

ContentCard::ContentCard(QWidget* child, QMargins margin, QWidget* parent) : QWidget(parent), child_(child) {
  setObjectName(QStringLiteral("content_card"));
  auto* layout = new QVBoxLayout(this);
  // Room for the shadow below the card, then the outer margin.
  layout->setContentsMargins(margin.left() + 3, margin.top() + 2, margin.right() + 3, margin.bottom() + 4);
  // The card becomes the child's parent and so deletes it along with itself. The child must not be
  // null.
  child_->setParent(this);
  layout->addWidget(child_);
}

void ContentCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const QRectF card = QRectF(child_->geometry());
  const QColor shadow = theme.shadowColor.isValid() ? theme.shadowColor : QColor(Qt::black);
  // Three stacked shapes, widest first, imitate a blur: next to the card all three overlap for
  // about 0.05 alpha, at the outer edge one gives about 0.017. The widest reaches 3 pixels out and
  // sits 1 lower, so it needs 2 above, 4 below and 3 at each side, just what the constructor adds
  // to the margins.
  for (int i = 3; i >= 1; --i) {
    QPainterPath blur;
    blur.addRoundedRect(card.translated(0, 1).adjusted(-i, -i, i, i), 8 + i, 8 + i);
    p.fillPath(blur, brenk::theme::withAlpha(shadow, 0.05 / 3));
  }
  QPainterPath path;
  path.addRoundedRect(card, 8, 8);
  p.fillPath(path, theme.components.card.color.isValid() ? theme.components.card.color : theme.colorScheme.surface);
}

void ContentCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The child is clipped to the rounded corners.
  QPainterPath path;
  path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(child_->size())), 8, 8);
  // A region has whole-pixel edges, so the curve is flattened to integer points. The mask is in
  // the child's own coordinates, hence the path's origin at 0, 0.
  child_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

}  // namespace vorta
