/*
 * Draws the small controls that accent and gradient editors are built from, and supplies their
 * fixed choices and their colour picker. The painted controls look up the current theme on every
 * paint and ask for a repaint when ThemeManager signals a change. Clicks are only reported: a
 * swatch or tile changes its selection when its owner calls setSelected, and a chip leaves it to
 * its owner to change or remove the colour. Picking a colour goes through one replaceable
 * function, with the modal dialog as the fallback.
 */
#include "brenk_common/widgets/appearance/appearance_parts.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/theme/tokens/app_shape.h"
#include "brenk_common/widgets/appearance/hue_wheel_picker.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace brenk {

namespace {

constexpr char16_t kCheckGlyph = 0xE5CA;
constexpr char16_t kEditGlyph = 0xE3C9;
constexpr char16_t kCloseGlyph = 0xE5CD;
constexpr char16_t kAddGlyph = 0xE145;

// The widget is also the context of the connection, so Qt drops the connection when the widget is
// destroyed and the captured pointer is not used after that.
void repaintOnTheme(QWidget* widget) {
  QObject::connect(&ThemeManager::instance(), &ThemeManager::themeChanged, widget, [widget] { widget->update(); });
}

// The width of the box alone sets the glyph size, so callers pass squares. Fractions are cut off
// the size: a box 13.2 wide gives a 13 pixel glyph.
void paintGlyph(QPainter& p, char16_t glyph, const QColor& color, const QRectF& box) {
  const int size = static_cast<int>(box.width());
  iconFontIcon(glyph, color, size).paint(&p, box.toRect());
}

// A button of fixed size whose whole look comes from the function it is given, called on each
// paint with the button's own rectangle. It lets GradientColorChip make both of its buttons
// without a class for each. The function has to look up the theme itself, since a theme change
// only triggers a repaint.
class PlainButton : public QAbstractButton {
 public:
  using Paint = std::function<void(QPainter&, const QRect&)>;
  PlainButton(QSize size, Paint paint, QWidget* parent) : QAbstractButton(parent), size_(size), paint_(std::move(paint)) {
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    repaintOnTheme(this);
  }
  QSize sizeHint() const override { return size_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint_(p, rect());
  }

 private:
  QSize size_;
  Paint paint_;
};

}  // namespace

const QList<NamedColor>& accentPalette() {
  // Built on the first call and then kept, so references to the list and its entries stay valid.
  // The quick picks of the settings panel appear in this order.
  static const QList<NamedColor> palette{
      {QStringLiteral("teal"), QColor::fromRgba(0xFF009688)},   {QStringLiteral("blue"), QColor::fromRgba(0xFF2196F3)},
      {QStringLiteral("orange"), QColor::fromRgba(0xFFFF9800)}, {QStringLiteral("purple"), QColor::fromRgba(0xFF9C27B0)},
      {QStringLiteral("green"), QColor::fromRgba(0xFF4CAF50)},  {QStringLiteral("red"), QColor::fromRgba(0xFFF44336)},
      {QStringLiteral("indigo"), QColor::fromRgba(0xFF3F51B5)}, {QStringLiteral("pink"), QColor::fromRgba(0xFFE91E63)},
  };
  return palette;
}

GradientConfig defaultCustomGradient() {
  return GradientConfig({QColor::fromRgba(0xFF667EEA), QColor::fromRgba(0xFF4299E1)}, std::nullopt,
                        GradientDirection::vertical);
}

GradientConfig customGradientStart(const std::optional<GradientConfig>& current) {
  if (!current || current->presetName()) return defaultCustomGradient();
  // Passing no preset name keeps the result a custom gradient by the test above, so it is taken up
  // again with its own colours if it is handed back later.
  return GradientConfig(current->colors(), std::nullopt, current->direction());
}

const QList<DirectionChoice>& gradientDirectionChoices() {
  static const QList<DirectionChoice> choices{
      {GradientDirection::vertical, QStringLiteral("Vertical"), 0xE5DB},
      {GradientDirection::horizontal, QStringLiteral("Horizontal"), 0xE5C8},
      {GradientDirection::diagonalTLBR, QStringLiteral("Diagonal (TL-BR)"), 0xF1E4},
      {GradientDirection::diagonalTRBL, QStringLiteral("Diagonal (TR-BL)"), 0xF1E5},
  };
  return choices;
}

ColorSwatch::ColorSwatch(QColor color, Look look, QWidget* parent)
    : QAbstractButton(parent), color_(std::move(color)), look_(look) {
  setFixedSize(look_.size, look_.size);
  setCursor(Qt::PointingHandCursor);
  // Borders given in a colour of the theme (or one dimmed) are drawn in that colour of the theme
  // each paint is in.
  const ColorScheme& scheme = currentTheme().colorScheme;
  if (look_.border.isValid()) borderColor_ = schemeColorPickOf(scheme, look_.border);
  if (look_.selectedBorder.isValid()) selectedBorderColor_ = schemeColorPickOf(scheme, look_.selectedBorder);
  repaintOnTheme(this);
}

void ColorSwatch::setSelected(bool selected) {
  selected_ = selected;
  update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = currentTheme().colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on the outline it draws, so the shape moves in by half the pen width to keep
  // the whole border inside the widget: a selected width of 3 gives 1.5. The 0.5 suits the 1 pixel
  // unselected border.
  const double inset = selected_ ? look_.selectedBorderWidth / 2 : 0.5;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  QPen pen = Qt::NoPen;
  if (selected_) {
    // A colour found in the scheme goes first, then the given colour as it is, and on-surface when
    // no selected border was given.
    const QColor border = selectedBorderColor_ ? (*selectedBorderColor_)(scheme)
                          : look_.selectedBorder.isValid() ? look_.selectedBorder
                                                           : scheme.onSurface;
    pen = QPen(border, look_.selectedBorderWidth);
  } else if (look_.border.isValid()) {
    pen = QPen(borderColor_ ? (*borderColor_)(scheme) : look_.border, 1);
  }
  p.setPen(pen);
  p.setBrush(color_);
  if (look_.circle) {
    p.drawEllipse(box);
  } else {
    p.drawRoundedRect(box, look_.radius, look_.radius);
  }
  if (selected_) {
    // Centres the check mark: in a swatch of 40 with a check of 20 it starts at (10, 10).
    const double c = look_.checkSize;
    paintGlyph(p, kCheckGlyph, Qt::white, QRectF((width() - c) / 2, (height() - c) / 2, c, c));
  }
}

GradientTile::GradientTile(GradientConfig gradient, Look look, QWidget* parent)
    : QAbstractButton(parent), gradient_(std::move(gradient)), look_(look) {
  setCursor(Qt::PointingHandCursor);
  setToolTip(gradient_.presetName().value_or(QString()));
  // The tile takes spare width and asks for a height equal to it, so that it stays square in a
  // layout.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  repaintOnTheme(this);
}

void GradientTile::setSelected(bool selected) {
  selected_ = selected;
  update();
}

void GradientTile::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = currentTheme().colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A layout can still give a rectangle, so the tile draws in the largest centred square. With the
  // glow, the padding of 4 is just the room the halo needs: at 72 by 72 the box runs from 4 to 68,
  // the halo's outline lies 2 outside it, and its pen of 4 reaches the widget's edge.
  const double side = std::min(width(), height());
  const double pad = look_.glow ? 4 : 1;
  const QRectF box((width() - side) / 2 + pad, (height() - side) / 2 + pad, side - 2 * pad, side - 2 * pad);
  if (selected_ && look_.glow) {
    QColor glow = scheme.primary;
    glow.setAlphaF(0.3);
    p.setPen(QPen(glow, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(-2, -2, 2, 2), look_.radius + 2, look_.radius + 2);
  }
  QPainterPath shape;
  shape.addRoundedRect(box, look_.radius, look_.radius);
  p.fillPath(shape, toQGradient(gradient_.toLinearGradient(), box));
  if (look_.nameStrip) {
    // The clip gives the strip the tile's rounded bottom corners. It has to be undone by restore()
    // before the selection marks are drawn, which would otherwise inherit it.
    p.save();
    p.setClipPath(shape);
    const QRectF strip(box.left(), box.bottom() - 20, box.width(), 20);
    p.fillRect(strip, QColor(0, 0, 0, 153));
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(Qt::white);
    const QString name = gradient_.presetName().value_or(QStringLiteral("Custom"));
    // The text keeps 4 free on both sides and the elision takes off the same 8: a strip 64 wide
    // leaves 56 for the name.
    p.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignCenter,
               QFontMetrics(font).elidedText(name, Qt::ElideRight, static_cast<int>(strip.width() - 8)));
    p.restore();
  }
  if (selected_) {
    const QColor border = look_.selectedBorder.isValid() ? look_.selectedBorder : scheme.onSurface;
    p.setPen(QPen(border, look_.selectedBorderWidth));
    p.setBrush(Qt::NoBrush);
    // Moves the border inwards by half its width, so that it covers the gradient's edge and stays
    // out of the halo around the box.
    const double half = look_.selectedBorderWidth / 2;
    p.drawRoundedRect(box.adjusted(half, half, -half, -half), look_.radius, look_.radius);
    if (look_.cornerCheck) {
      // The circle sits 6 in from the top and right edges: in a box from 4 to 68 it spans 44 to 62
      // across, with a 14 pixel check inside.
      const QRectF dot(box.right() - 6 - 18, box.top() + 6, 18, 18);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(dot);
      paintGlyph(p, kCheckGlyph, scheme.primary, dot.adjusted(2, 2, -2, -2));
    } else {
      // The check is 20 at most and half the side on small tiles: a side of 30 gives 15.
      const double c = std::min(20.0, side / 2);
      paintGlyph(p, kCheckGlyph, Qt::white, QRectF(box.center().x() - c / 2, box.center().y() - c / 2, c, c));
    }
  }
}

// The widget is larger than the chip by the overlap, and the chip sits at its bottom left, which
// leaves a strip above and to the right for the badge. With size 60, overlap 8 and badge 22 the
// widget is 68 square, the chip starts at (0, 8) and the badge at (46, 0). The colour is captured
// here, so a changed colour needs a new chip.
GradientColorChip::GradientColorChip(QColor color, bool removable, Look look, QWidget* parent) : QWidget(parent) {
  const int overlap = look.badgeOverlap;
  setFixedSize(look.size + overlap, look.size + overlap);
  edit_ = new PlainButton(
      QSize(look.size, look.size),
      [color, look](QPainter& p, const QRect& r) {
        const ColorScheme& scheme = currentTheme().colorScheme;
        const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(scheme.outline, 1));
        p.setBrush(color);
        p.drawRoundedRect(box, look.radius, look.radius);
        QColor mark(Qt::white);
        mark.setAlphaF(0.8);
        const double s = look.editIcon;
        paintGlyph(p, kEditGlyph, mark, QRectF((r.width() - s) / 2, (r.height() - s) / 2, s, s));
      },
      this);
  edit_->setObjectName(QStringLiteral("gradientColorChip"));
  edit_->move(0, overlap);
  connect(edit_, &QAbstractButton::clicked, this, &GradientColorChip::editRequested);
  if (removable) {
    remove_ = new PlainButton(
        QSize(look.badgeSize, look.badgeSize),
        [look](QPainter& p, const QRect& r) {
          const ColorScheme& scheme = currentTheme().colorScheme;
          const double b = look.badgeBorder;
          // The ring in the surface colour sets the badge off from the chip beneath it. The circle
          // shrinks by half the ring's width on each side so that the ring is not cut off.
          p.setPen(QPen(scheme.surface, b));
          p.setBrush(scheme.error);
          p.drawEllipse(QRectF(r).adjusted(b / 2, b / 2, -b / 2, -b / 2));
          const double s = r.width() * 0.6;
          paintGlyph(p, kCloseGlyph, look.badgeIcon.isValid() ? look.badgeIcon : scheme.onError,
                     QRectF((r.width() - s) / 2, (r.height() - s) / 2, s, s));
        },
        this);
    remove_->setObjectName(QStringLiteral("gradientColorRemove"));
    remove_->setToolTip(QStringLiteral("Remove"));
    remove_->move(look.size + overlap - look.badgeSize, 0);
    // The two buttons overlap, so the badge must lie on top to be seen whole and to receive the
    // clicks in the shared corner.
    remove_->raise();
    connect(remove_, &QAbstractButton::clicked, this, &GradientColorChip::removeRequested);
  }
}

AddColorTile::AddColorTile(int size, double radius, int iconSize, QWidget* parent)
    : QAbstractButton(parent), size_(size), radius_(radius), iconSize_(iconSize) {
  setObjectName(QStringLiteral("addGradientColor"));
  setFixedSize(size, size);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Add color"));
  repaintOnTheme(this);
}

void AddColorTile::paintEvent(QPaintEvent*) {
  const ThemeData& theme = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Works on a local copy of the theme's neutral chip. Radius and border are set here, and the
  // shadow is removed because the widget has no room around the square for it.
  BoxDecoration box = dec(theme).chipNeutral();
  box.borderRadius = BorderRadius::circular(radius_);
  box.border = BorderSide{theme.colorScheme.outline, 1};
  box.boxShadow.clear();
  paintDecoration(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), box);
  const double s = iconSize_;
  paintGlyph(p, kAddGlyph, theme.colorScheme.primary, QRectF((width() - s) / 2, (height() - s) / 2, s, s));
}

GradientPreview::GradientPreview(int height, double radius, QWidget* parent) : QWidget(parent), radius_(radius) {
  setObjectName(QStringLiteral("gradientPreview"));
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  repaintOnTheme(this);
}

void GradientPreview::setGradient(LinearGradient gradient) {
  gradient_ = std::move(gradient);
  update();
}

void GradientPreview::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = currentTheme().colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // Without a valid outline colour on-surface is used, and either one is thinned to 30 percent.
  QColor border = scheme.outline.isValid() ? scheme.outline : scheme.onSurface;
  border.setAlphaF(0.3);
  p.setPen(QPen(border, 1));
  // The gradient is fitted to the box at paint time, so it follows the widget's width, which is
  // free to grow.
  p.setBrush(toQGradient(gradient_, box));
  p.drawRoundedRect(box, radius_, radius_);
}

namespace {
// The one picker shared by all callers, empty until setColorPicker is called. As a function's
// static it is created on first use, whatever the order in which other globals are initialised.
ColorPicker& pickerSlotAppearanceParts() {
  static ColorPicker picker;
  return picker;
}
}  // namespace

void setColorPicker(ColorPicker picker) { pickerSlotAppearanceParts() = std::move(picker); }

std::optional<QColor> pickColor(QWidget* parent, const QColor& initial, const QString& title, const QString& acceptText) {
  if (pickerSlotAppearanceParts()) return pickerSlotAppearanceParts()(parent, initial, title, acceptText);
  return pickColorDialog(parent, initial, title, acceptText);
}

std::optional<QColor> pickColorDialog(QWidget* parent, const QColor& initial, const QString& title,
                                      const QString& acceptText) {
  // exec() runs its own event loop until the dialog closes, so other events are handled meanwhile
  // and callers must recheck state they read before. The colour is read while the dialog still
  // exists.
  ColorPickerDialog dialog(initial, title, acceptText, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.currentColor();
}

}  // namespace brenk
