#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/theme/gradient_config.h"
#include "brenk_common/widgets/themed_glyph.h"

namespace brenk {

// The accent colours offered by the appearance editors, in order.
struct NamedColor {
  QString key;
  QColor color;
};
const QList<NamedColor>& accentPalette();

// The custom gradient editor's start (two colours, vertical) and limits.
inline constexpr int kMinGradientColors = 2;
inline constexpr int kMaxGradientColors = 6;
inline const QColor kNewGradientColor = QColor::fromRgba(0xFF2196F3);
GradientConfig defaultCustomGradient();
// The working colours and direction an editor starts from: the stored custom gradient, or the
// default one when there is none or it is a preset.
GradientConfig customGradientStart(const std::optional<GradientConfig>& current);

// A colour swatch: a circle or a rounded square of the colour; selected shows a border and a
// white check mark.
class ColorSwatch : public QAbstractButton {
  Q_OBJECT
 public:
  struct Look {
    int size = 28;
    bool circle = true;
    double radius = 8;
    QColor selectedBorder;       // invalid: on-surface
    double selectedBorderWidth = 2;
    QColor border;               // unselected border; invalid: none
    int checkSize = 16;
  };
  ColorSwatch(QColor color, Look look, QWidget* parent = nullptr);
  const QColor& color() const { return color_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QSize sizeHint() const override { return {look_.size, look_.size}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor color_;
  Look look_;
  std::optional<SchemeColorPick> borderColor_;
  std::optional<SchemeColorPick> selectedBorderColor_;
  bool selected_ = false;
};

// A square tile of a gradient preset; selected shows a border and a check mark.
class GradientTile : public QAbstractButton {
  Q_OBJECT
 public:
  struct Look {
    double radius = 6;
    QColor selectedBorder;  // invalid: on-surface
    double selectedBorderWidth = 2;
    bool glow = false;       // primary glow around a selected tile
    bool cornerCheck = false;  // check in a white circle at the top right (else centred, white)
    bool nameStrip = false;  // the preset's name along the bottom
  };
  GradientTile(GradientConfig gradient, Look look, QWidget* parent = nullptr);
  const GradientConfig& gradient() const { return gradient_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }
  QSize sizeHint() const override { return {48, 48}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  GradientConfig gradient_;
  Look look_;
  bool selected_ = false;
};

// A colour of a custom gradient: a square with an edit mark (a tap edits it) and, when
// removable, a round remove badge over its top-right corner.
class GradientColorChip : public QWidget {
  Q_OBJECT
 public:
  struct Look {
    int size = 44;
    double radius = 6;
    int badgeOverlap = 6;  // how far the badge reaches outside the chip
    int badgeSize = 20;
    QColor badgeIcon = Qt::white;
    double badgeBorder = 1.5;
    int editIcon = 18;
  };
  GradientColorChip(QColor color, bool removable, Look look, QWidget* parent = nullptr);
  QAbstractButton* editButton() const { return edit_; }
  QAbstractButton* removeButton() const { return remove_; }  // null when not removable

 signals:
  void editRequested();
  void removeRequested();

 private:
  QAbstractButton* edit_;
  QAbstractButton* remove_ = nullptr;
};

// The add tile of a custom gradient: a neutral square with a plus in the primary colour.
class AddColorTile : public QAbstractButton {
  Q_OBJECT
 public:
  AddColorTile(int size, double radius, int iconSize, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int size_;
  double radius_;
  int iconSize_;
};

// A preview of a gradient: rounded corners and a faint outline border.
class GradientPreview : public QWidget {
  Q_OBJECT
 public:
  GradientPreview(int height, double radius, QWidget* parent = nullptr);
  void setGradient(LinearGradient gradient);
  const LinearGradient& gradient() const { return gradient_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  LinearGradient gradient_;
  double radius_;
};

// The hue-wheel colour picker dialog: opaque colours only; every change of the picker updates
// a pending colour; the accept button gives it, cancel gives none.
std::optional<QColor> pickColorDialog(QWidget* parent, const QColor& initial, const QString& title,
                                      const QString& acceptText);
// The picker the editors use: the dialog above, or the one set here (tests; empty restores).
using ColorPicker = std::function<std::optional<QColor>(QWidget*, const QColor&, const QString&, const QString&)>;
void setColorPicker(ColorPicker picker);
std::optional<QColor> pickColor(QWidget* parent, const QColor& initial, const QString& title, const QString& acceptText);

// The four gradient directions with their tooltips and arrow glyphs, in order.
struct DirectionChoice {
  GradientDirection direction;
  QString tooltip;
  char16_t glyph;
};
const QList<DirectionChoice>& gradientDirectionChoices();

}  // namespace brenk
