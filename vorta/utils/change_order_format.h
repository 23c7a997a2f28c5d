#pragma once

#include <QString>

#include "brenk_common/utils/date_time.h"

namespace vorta {

// The change orders' numbers, the same on every machine whatever its language.

// "#,##0.####": commas between thousands, up to four decimals without trailing zeros (1,234.5).
QString formatChangeOrderQuantity(double value);
// "$" and "#,##0.00", the sign after the "$" ($1,234.50, $-5.00).
QString formatChangeOrderMoney(double value);
// "2025-03-04": the date of the moment as it was read (a zoned time gives its UTC date).
QString formatAcceptanceDate(const brenk::DateTime& moment);

}  // namespace vorta
