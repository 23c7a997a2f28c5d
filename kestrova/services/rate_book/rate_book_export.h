#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "brenk_common/models/product.h"

namespace kestrova {
class FileProcessService;
}

namespace kestrova::rate_book {

// Every product of `scope` for the CSV export, in name order: the pages of the list (50 a page,
// ascending by name, no search) from the first on, until the products read reach the total the
// latest page reports. A short page ends it too, so a book that shrinks meanwhile cannot make it
// ask forever.
QCoro::Task<QList<brenk::Product>> collectEveryProduct(const FileProcessService& service, QString scope);

}  // namespace kestrova::rate_book
