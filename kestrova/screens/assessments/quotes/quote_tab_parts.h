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

// What one list tab of quotes says, and the names its Retry button and empty message carry.
struct QuoteListTabTexts {
  QString name;        // "customerQuotes" gives "customerQuotesRetry" and "customerQuotesEmpty"
  QString failed;      // the title of the load error
  QString noun;        // counted in the header: "customer quote"
  QString hint;        // the header's hint
  QString emptyTitle;
  QString emptyLine;
};

// The tab's body for the state of its list: the load error with Retry (which calls `retry`), the
// spinner while nothing is loaded, or the header and divider above the empty message or the rows
// (`makeRow(index, parent)`, divided by lines, in a scroll area).
QWidget* quoteListTabBody(const QuoteListTabTexts& texts, bool failed, bool loaded, const QString& errorText,
                          qsizetype count, const std::function<QWidget*(qsizetype, QWidget*)>& makeRow,
                          const std::function<void()>& retry, QWidget* parent);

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
