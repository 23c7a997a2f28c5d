#pragma once

#include <QByteArrayView>
#include <QString>

namespace brenk::documents {

// Text in the Windows code page a legacy document names (1252, 1258, 932, 10000 for Mac Roman,
// 1200 for UTF-16, 65001 for UTF-8, ...). An unknown code page, or bytes the code page cannot
// decode, fall back to Windows-1252 for the whole text.
QString decodeCodePage(QByteArrayView bytes, int codePage);

}  // namespace brenk::documents
