#include "brenk_common/documents/sheet_limits.h"

#include <QLocale>

#include "brenk_common/documents/document_error.h"

namespace brenk::documents {

void SheetCellBudget::add(qint64 cells) {
  used_ += cells;
  if (used_ > limit_) {
    throw DocumentError(QStringLiteral("The sheet \"") + sheet_ + QStringLiteral("\" has more than ") + QLocale(QLocale::English).toString(limit_) +
                        QStringLiteral(" cells"));
  }
}

}  // namespace brenk::documents
