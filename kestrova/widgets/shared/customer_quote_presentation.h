#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

#include "brenk_common/models/enums/customer_quote_status.h"
#include "brenk_common/theme/color_scheme.h"

namespace kestrova {

// The currency symbol of a customer quote: "€" for EUR, "£" for GBP (in any case), "$" for every
// other code and for none.
QString customerQuoteCurrencySymbol(const std::optional<QString>& currency);
// The symbol immediately followed by "#,##0.00": 1234.5 nzd → "$1,234.50", -12.5 → "$-12.50".
QString customerQuoteAmountText(double amount, const std::optional<QString>& currency);

// The colours of a status pill, taken from the scheme with the fallbacks for colours it leaves
// undefined: drafts and closed quotes neutral, sent primary, accepted tertiary, declined error.
struct CustomerQuoteStatusColors {
  QColor text;
  QColor background;
};
CustomerQuoteStatusColors customerQuoteStatusColors(brenk::CustomerQuoteStatus status,
                                                    const brenk::ColorScheme& scheme);

// The status pill of a customer quote: its upper-case name in the small bold label style on a
// solid surface of the status's background colour, repainted with the current theme.
class CustomerQuoteStatusPill : public QWidget {
  Q_OBJECT
 public:
  explicit CustomerQuoteStatusPill(brenk::CustomerQuoteStatus status, QWidget* parent = nullptr);
  void setStatus(brenk::CustomerQuoteStatus status);
  brenk::CustomerQuoteStatus status() const { return status_; }
  QString label() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QFont labelFont() const;
  brenk::CustomerQuoteStatus status_;
};

}  // namespace kestrova
