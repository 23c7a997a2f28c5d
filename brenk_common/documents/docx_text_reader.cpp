#include "brenk_common/documents/docx_text_reader.h"

#include <QStringList>
#include <QXmlStreamReader>

#include "brenk_common/documents/document_error.h"
#include "brenk_common/documents/xml_part.h"

namespace brenk::documents {

QString extractDocxText(const QByteArray& bytes, qint64 entryLimit) {
  const ZipArchive archive(bytes, entryLimit);
  const auto xml = archive.read(QStringLiteral("word/document.xml"));
  if (!xml) throw DocumentError(QStringLiteral("Document.xml not found in DOCX file"));
  QXmlStreamReader reader(*xml);
  prepareXmlReader(reader);
  QStringList paragraphs;
  QList<qsizetype> open;  // indexes of the paragraphs being read, innermost last
  bool anyText = false;
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      const QStringView name = reader.qualifiedName();
      if (name == u"w:p") {
        open.append(paragraphs.size());
        paragraphs.append(QString());
      } else if (name == u"w:t" && !open.isEmpty()) {
        const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        anyText = anyText || !text.isEmpty();
        paragraphs[open.last()] += text;
      }
    } else if (token == QXmlStreamReader::EndElement && reader.qualifiedName() == u"w:p" && !open.isEmpty()) {
      open.removeLast();
    }
  }
  throwIfXmlError(reader, QStringLiteral("word/document.xml"));
  return anyText ? paragraphs.join(QLatin1Char('\n')) : QString();
}

}  // namespace brenk::documents
