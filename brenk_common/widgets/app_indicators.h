#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/theme/gradient_config.h"

namespace brenk {

struct ThemeData;

// The kinds of push button the style sheet knows.
enum class ButtonKind { filled, outlined, text, raised, fab };
void setButtonKind(QPushButton* button, ButtonKind kind);

// A checkable chip (filter or choice) with the theme's chip shape.
class AppChip : public QPushButton {
  Q_OBJECT
 public:
  explicit AppChip(const QString& text, QWidget* parent = nullptr);
};

// A row of exclusive segments.
class SegmentedButton : public QWidget {
  Q_OBJECT
 public:
  explicit SegmentedButton(const QStringList& segments, QWidget* parent = nullptr);
  int currentIndex() const;
  void setCurrentIndex(int index);
 signals:
  void currentIndexChanged(int index);

 private:
  QList<QPushButton*> buttons_;
};

// A count badge (or a small dot without a count) in the theme's badge colours.
class AppBadge : public QWidget {
  Q_OBJECT
 public:
  explicit AppBadge(std::optional<int> count = std::nullopt, QWidget* parent = nullptr);
  void setCount(std::optional<int> count);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::optional<int> count_;
};

// A status pill: a tinted surface of a semantic colour with its label in that colour. The
// colour is chosen from the current theme each time it paints.
class StatusPill : public QWidget {
  Q_OBJECT
 public:
  using ColorPick = std::function<QColor(const ThemeData&)>;
  StatusPill(const QString& text, ColorPick color, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
  ColorPick color_;
};

// A bar filled with a linear gradient (the user's header gradient, a preset swatch).
class GradientBar : public QWidget {
  Q_OBJECT
 public:
  explicit GradientBar(LinearGradient gradient, QWidget* parent = nullptr);
  void setGradient(LinearGradient gradient);
  void setRadius(double radius);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  LinearGradient gradient_;
  double radius_ = 12;
};

// An on/off switch in the theme's switch colours.
class ToggleSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ToggleSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {52, 32}; }

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace brenk
