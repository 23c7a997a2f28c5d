#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

#include "brenk_common/theme/theme_data.h"

namespace kestrova {

// A compact tinted chip: an optional glyph and a label in one colour of the current theme on a
// surface of that colour (picked each time it paints, so it follows the theme).
class TicketTintedChip : public QWidget {
  Q_OBJECT
 public:
  struct Look {
    double fillAlpha;
    double borderAlpha;
    double radius;
    int fontPixels;
    int weight;
  };
  using ColorPick = std::function<QColor(const brenk::ThemeData&)>;
  TicketTintedChip(char16_t glyph, QString text, ColorPick color, Look look, QWidget* parent = nullptr);
  QString text() const { return text_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QFont labelFont() const;
  char16_t glyph_;
  QString text_;
  ColorPick color_;
  Look look_;
};

// "Bug" with a bug icon for "BUG", "Task" with a check icon for any other type.
TicketTintedChip* makeTicketTypeBadge(const QString& type, QWidget* parent = nullptr);
// The severity, first letter capitalised, in its severity colour.
TicketTintedChip* makeTicketSeverityPill(const QString& severity, QWidget* parent = nullptr);

}  // namespace kestrova
