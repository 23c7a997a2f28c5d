#pragma once

#include <QColor>
#include <QDialog>
#include <QWidget>

class QSlider;

namespace brenk {

// A hue and saturation wheel (the hues around, fading to white at the centre) in a 280 × 224
// area, with one value slider below it; colours are opaque. Every change emits `colorChanged`.
class HueWheelPicker : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAreaWidth = 280;
  static constexpr int kAreaHeight = 224;

  explicit HueWheelPicker(const QColor& initial, QWidget* parent = nullptr);
  QColor color() const;
  QSlider* valueSlider() const { return value_; }
  // The wheel's point of a hue and saturation (for tests and the marker).
  QPointF pointFor(double hue, double saturation) const;

 signals:
  void colorChanged(const QColor& color);

 private:
  class Wheel;
  void pickAt(const QPointF& point);

  Wheel* wheel_;
  QSlider* value_;
  double hue_ = 0;         // degrees
  double saturation_ = 0;  // 0..1
};

// The dialog around the picker: its title, the picker in a scroll area, "Cancel" and the
// accept button. `currentColor` is the start colour until the picker moves.
class ColorPickerDialog : public QDialog {
  Q_OBJECT
 public:
  ColorPickerDialog(const QColor& initial, const QString& title, const QString& acceptText, QWidget* parent = nullptr);
  QColor currentColor() const { return current_; }
  HueWheelPicker* picker() const { return picker_; }

 private:
  HueWheelPicker* picker_;
  QColor current_;
};

}  // namespace brenk
