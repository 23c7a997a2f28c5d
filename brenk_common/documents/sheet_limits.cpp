/*
 * Adds up one sheet's cells and throws as soon as the sum passes the limit; exactly the limit is
 * still accepted.
 */
#include "brenk_common/documents/sheet_limits.h"

#include <QLocale>


namespace brenk::documents {

void SheetCellBudget::add(qint64 cells) {
  used_ += cells;
  if (used_ > limit_) {
    throw SheetTooLargeError(QStringLiteral("The sheet \"") + sheet_ + QStringLiteral("\" has more than ") + QLocale(QLocale::English).toString(limit_) +
                        QStringLiteral(" cells"));
  }
}

}  // namespace brenk::documents
