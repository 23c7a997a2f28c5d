#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// The bytes of a sample document of tests/support/documents/ (such as "price_list.xls", a legacy
// workbook that make_price_list_xls.py writes); empty when there is none of that name.
QByteArray sampleDocument(const QString& name);

}  // namespace testsupport
