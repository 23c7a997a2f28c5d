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
// ask forever. Once a page has told the total, the pages after it up to that total are asked
// for a few at a time while the earlier ones are still read; they are taken in offset order, so
// the products and the end are those of reading one page after another. Pages asked for beyond
// the end (the book shrank meanwhile) are read out and dropped before it completes.
QCoro::Task<QList<brenk::Product>> collectEveryProduct(const FileProcessService& service, QString scope);

}  // namespace kestrova::rate_book
