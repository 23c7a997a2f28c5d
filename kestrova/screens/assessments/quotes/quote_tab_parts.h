#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>
#include <any>
#include <functional>

#include "brenk_common/providers/provider_container.h"

class QVBoxLayout;

namespace kestrova {

// What the quote tabs of an assessment share: the count line with its hint, the thin divider,
// the clickable row frame and the way a row opens its detail page.

// "1 quote request", "0 quote requests": the count and the noun, with "s" unless the count is 1.
QString countedQuoteNoun(qsizetype count, const QString& noun);

// The header line: the count (muted body text) on the left, the hint (small italic muted) on the
// right.
QWidget* quoteTabHeader(const QString& count, const QString& hint, QWidget* parent);

// Opens a location above the current page with an extra value (by default through the router of
// the run).
using QuoteTabPush = std::function<void(const QString& location, std::any extra)>;
QuoteTabPush routerPush(brenk::ProviderContainer& container);

// A list row that reports a press released inside it; hovering tints it.
class QuoteTabRow : public QFrame {
  Q_OBJECT
 public:
  explicit QuoteTabRow(QWidget* parent = nullptr);

 signals:
  void activated();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool hovered_ = false;
};

}  // namespace kestrova
