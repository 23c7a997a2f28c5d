#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

namespace kestrova {

// The colour of the nearest card that holds `widget`, when that card is filled with one opaque
// colour; none otherwise.
std::optional<QColor> rateBookCardColourUnder(const QWidget* widget);

// A plain holder of widgets inside a card that paints the card's own colour under them and, while
// there is one, is opaque (`Qt::WA_OpaquePaintEvent`): a child that changes (a text, a button
// turned on or off) repaints this place alone, not the card and its shadows behind. It looks as
// the card would have looked there. The colour is read at paint time, so it follows the theme.
class RateBookBackdropPlace : public QWidget {
 public:
  explicit RateBookBackdropPlace(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void followCard();
};

}  // namespace kestrova
