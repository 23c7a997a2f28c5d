#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <functional>

namespace brenk::documents {

// The deepest element nesting a part of an outside document may have.
inline constexpr int kMaxXmlDepth = 512;

// The namespaces the readers look for, each matched in its transitional and its strict spelling.
enum class XmlNamespace {
  none,                  // no namespace (most attributes)
  spreadsheet,           // SpreadsheetML main
  word,                  // WordprocessingML main
  officeRelationships,   // relationship ids ("r:id")
  packageRelationships,  // relationship parts
  markupCompatibility,   // alternate content ("mc:")
};

// Hands out the bytes of a part piece by piece; an empty piece ends the part.
using XmlSource = std::function<QByteArray()>;

// Reads one XML part of an outside document. Elements and attributes are matched by namespace
// and local name, whatever prefix the document chose. No external entity is ever loaded and
// expansion of internal entities is bounded. Failures are DocumentError: "Malformed XML in
// <part>: <reason>", or "XML nested deeper than 512 levels in <part>".
class XmlPartReader {
 public:
  XmlPartReader(const QByteArray& xml, QString part);
  // Reads the part as the source hands it out, so a large part never sits in memory whole.
  XmlPartReader(XmlSource source, QString part);

  // The next token; EndDocument once the part is read.
  QXmlStreamReader::TokenType next();
  bool atEnd() const { return reader_.tokenType() == QXmlStreamReader::EndDocument; }
  // Depth of the element last started (1 for the root); an end token already left its element.
  int depth() const { return depth_; }
  QXmlStreamReader::TokenType token() const { return reader_.tokenType(); }

  bool isStart(XmlNamespace ns, QStringView local) const;
  bool isEnd(XmlNamespace ns, QStringView local) const;
  bool inNamespace(XmlNamespace ns) const;
  QStringView name() const { return reader_.name(); }

  // An attribute of the current start element, the empty text when it has none.
  QString attribute(QStringView local, XmlNamespace ns = XmlNamespace::none) const;
  bool hasAttribute(QStringView local, XmlNamespace ns = XmlNamespace::none) const;

  // The text inside the current start element, of its children too, read up to its end.
  QString elementText();
  // Reads past the end of the current start element.
  void skipElement();

  const QString& part() const { return part_; }

 private:
  void refill();
  [[noreturn]] void fail() const;
  // The attributes of the current start element, read from the reader once per element.
  const QXmlStreamAttributes& attributes() const;

  QXmlStreamReader reader_;
  mutable QXmlStreamAttributes attributes_;
  mutable bool attributesRead_ = false;
  XmlSource source_;
  QString part_;
  int depth_ = 0;
  bool more_ = false;
};

// Whether a namespace URI is one of the spellings of `ns`.
bool isNamespace(QStringView uri, XmlNamespace ns);

}  // namespace brenk::documents
