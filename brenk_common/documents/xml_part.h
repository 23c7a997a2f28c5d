#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

namespace brenk::documents {

// Sets a reader up for a part of an outside document: namespace processing off (names are matched
// as written, prefix included), no external entity is ever loaded, and expansion of internal
// entities is bounded so nested definitions cannot blow up.
void prepareXmlReader(QXmlStreamReader& reader);

// Fails with "Malformed XML in <part>: <reason>" when the reader stopped on an error.
void throwIfXmlError(const QXmlStreamReader& reader, const QString& part);

// The local part of a qualified name ("x:row" gives "row").
QStringView localName(QStringView qualifiedName);

}  // namespace brenk::documents
