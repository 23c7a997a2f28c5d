#include "brenk_common/documents/docx_text_reader.h"

#include <QStringList>

#include "brenk_common/documents/document_error.h"
#include "brenk_common/documents/xml_part.h"

namespace brenk::documents {
namespace {

using Kind = QXmlStreamReader::TokenType;
constexpr auto kWord = XmlNamespace::word;
constexpr auto kCompatibility = XmlNamespace::markupCompatibility;

}  // namespace

QString extractDocxText(const QByteArray& bytes, qint64 entryLimit) {
  const ZipArchive archive(bytes, entryLimit);
  auto source = archive.stream(QStringLiteral("word/document.xml"));
  if (!source) throw DocumentError(QStringLiteral("Document.xml not found in DOCX file"));
  XmlPartReader xml(std::move(*source), QStringLiteral("word/document.xml"));
  QStringList paragraphs;
  QList<qsizetype> open;           // indexes of the paragraphs being read, innermost last
  QList<bool> choiceTaken;         // per open mc:AlternateContent, innermost last
  bool anyText = false;
  auto append = [&](const QString& text) {
    if (open.isEmpty()) return;
    anyText = anyText || !text.isEmpty();
    paragraphs[open.last()] += text;
  };
  while (xml.next() != Kind::EndDocument) {
    if (xml.token() == Kind::StartElement) {
      if (xml.inNamespace(kCompatibility)) {
        // Alternate content: the first choice is what the writer meant; the rest repeats it.
        if (xml.name() == u"AlternateContent") {
          choiceTaken.append(false);
        } else if (xml.name() == u"Choice" && !choiceTaken.isEmpty() && !choiceTaken.last()) {
          choiceTaken.last() = true;
        } else if (xml.name() == u"Choice" || xml.name() == u"Fallback") {
          xml.skipElement();
        }
        continue;
      }
      if (!xml.inNamespace(kWord)) continue;
      const QStringView name = xml.name();
      if (name == u"p") {
        open.append(paragraphs.size());
        paragraphs.append(QString());
      } else if (name == u"t") {
        append(xml.elementText());
      } else if (name == u"tabs") {
        xml.skipElement();  // the paragraph's tab stops: positions, not characters
      } else if (name == u"tab") {
        append(QStringLiteral("\t"));  // a run's tab
      } else if (name == u"br" || name == u"cr") {
        append(QStringLiteral("\n"));
      } else if (name == u"moveFrom" || name == u"del") {
        xml.skipElement();  // the old place of moved text, and deleted text
      }
    } else if (xml.token() == Kind::EndElement) {
      if (xml.isEnd(kWord, u"p") && !open.isEmpty()) {
        open.removeLast();
      } else if (xml.isEnd(kCompatibility, u"AlternateContent") && !choiceTaken.isEmpty()) {
        choiceTaken.removeLast();
      }
    }
  }
  return anyText ? paragraphs.join(QLatin1Char('\n')) : QString();
}

}  // namespace brenk::documents
