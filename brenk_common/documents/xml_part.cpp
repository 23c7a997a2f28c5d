#include "brenk_common/documents/xml_part.h"

#include "brenk_common/documents/document_error.h"

namespace brenk::documents {

void prepareXmlReader(QXmlStreamReader& reader) {
  reader.setNamespaceProcessing(false);
  // QXmlStreamReader never resolves external entities; this bounds the internal ones.
  reader.setEntityExpansionLimit(1024);
}

void throwIfXmlError(const QXmlStreamReader& reader, const QString& part) {
  if (reader.hasError()) {
    throw DocumentError(QStringLiteral("Malformed XML in ") + part + QStringLiteral(": ") + reader.errorString());
  }
}

QStringView localName(QStringView qualifiedName) {
  const qsizetype colon = qualifiedName.indexOf(QLatin1Char(':'));
  return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

}  // namespace brenk::documents
