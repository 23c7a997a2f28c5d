/*
 * Pulls tokens out of one XML part with QXmlStreamReader, from a byte array or from a source that
 * hands over pieces on demand. Reading goes through next(), which feeds the parser, keeps the
 * element depth and turns parser errors into DocumentError; elementText() and skipElement() are
 * loops over it that stop by depth. The matching and attribute methods look at the current token
 * without moving on, so their answers hold until the following next().
 */
#include "brenk_common/documents/xml_part.h"

#include "brenk_common/documents/document_error.h"

namespace brenk::documents {
namespace {

void prepare(QXmlStreamReader& reader) {
  // isStart(), isEnd() and attribute() compare local names and resolved URIs, which the parser
  // supplies with namespace processing on.
  reader.setNamespaceProcessing(true);
  // QXmlStreamReader never resolves external entities; this bounds the internal ones.
  reader.setEntityExpansionLimit(1024);
}

}  // namespace

namespace {

// The spellings as views of known length: a view made from a literal at run time measures it
// first, on every comparison.
constexpr QStringView kSpreadsheetTransitional = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr QStringView kSpreadsheetStrict = u"http://purl.oclc.org/ooxml/spreadsheetml/main";
constexpr QStringView kWordTransitional = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr QStringView kWordStrict = u"http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr QStringView kOfficeRelationshipsTransitional = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr QStringView kOfficeRelationshipsStrict = u"http://purl.oclc.org/ooxml/officeDocument/relationships";
constexpr QStringView kPackageRelationships = u"http://schemas.openxmlformats.org/package/2006/relationships";
constexpr QStringView kMarkupCompatibility = u"http://schemas.openxmlformats.org/markup-compatibility/2006";

}  // namespace

bool isNamespace(QStringView uri, XmlNamespace ns) {
  switch (ns) {
    case XmlNamespace::none:
      // XML gives an unprefixed attribute no namespace, even under a default xmlns, so plain
      // attributes match here.
      return uri.isEmpty();
    case XmlNamespace::spreadsheet:
      return uri == kSpreadsheetTransitional || uri == kSpreadsheetStrict;
    case XmlNamespace::word:
      return uri == kWordTransitional || uri == kWordStrict;
    case XmlNamespace::officeRelationships:
      return uri == kOfficeRelationshipsTransitional || uri == kOfficeRelationshipsStrict;
    case XmlNamespace::packageRelationships:
      return uri == kPackageRelationships;
    case XmlNamespace::markupCompatibility:
      return uri == kMarkupCompatibility;
  }
  // Reached only by a value outside the enumerators. A new enumerator needs its own case above, or
  // it matches nothing.
  return false;
}

XmlPartReader::XmlPartReader(const QByteArray& xml, QString part) : reader_(xml), part_(std::move(part)) { prepare(reader_); }

// The parser starts without data: the first readNext() ends prematurely, and more_ sends next() to
// the source for the first piece.
XmlPartReader::XmlPartReader(XmlSource source, QString part) : source_(std::move(source)), part_(std::move(part)), more_(true) {
  prepare(reader_);
}

void XmlPartReader::refill() {
  const QByteArray piece = source_();
  if (piece.isEmpty()) {
    // next() reads once more after this; the premature end then finds more_ false and is reported
    // as malformed.
    more_ = false;
  } else {
    reader_.addData(piece);
  }
}

void XmlPartReader::fail() const {
  throw DocumentError(QStringLiteral("Malformed XML in ") + part_ + QStringLiteral(": ") + reader_.errorString());
}

QXmlStreamReader::TokenType XmlPartReader::next() {
  attributesRead_ = false;
  for (;;) {
    const QXmlStreamReader::TokenType token = reader_.readNext();
    if (token == QXmlStreamReader::Invalid) {
      // A piece may stop in the middle of a tag, so running out of data is an error only once the
      // source is exhausted. Other errors are final.
      if (reader_.error() == QXmlStreamReader::PrematureEndOfDocumentError && more_) {
        refill();
        continue;
      }
      fail();
    }
    if (token == QXmlStreamReader::StartElement) {
      // The root has depth 1, so level 512 is accepted and level 513 throws.
      if (++depth_ > kMaxXmlDepth) {
        throw DocumentError(QStringLiteral("XML nested deeper than ") + QString::number(kMaxXmlDepth) + QStringLiteral(" levels in ") + part_);
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth_;
    }
    return token;
  }
}

bool XmlPartReader::isStart(XmlNamespace ns, QStringView local) const {
  return reader_.tokenType() == QXmlStreamReader::StartElement && reader_.name() == local && isNamespace(reader_.namespaceUri(), ns);
}

bool XmlPartReader::isEnd(XmlNamespace ns, QStringView local) const {
  return reader_.tokenType() == QXmlStreamReader::EndElement && reader_.name() == local && isNamespace(reader_.namespaceUri(), ns);
}

bool XmlPartReader::inNamespace(XmlNamespace ns) const { return isNamespace(reader_.namespaceUri(), ns); }

const QXmlStreamAttributes& XmlPartReader::attributes() const {
  // next() clears the flag, so the attributes are fetched at most once per token, however many
  // lookups follow.
  if (!attributesRead_) {
    attributes_ = reader_.attributes();
    attributesRead_ = true;
  }
  return attributes_;
}

QString XmlPartReader::attribute(QStringView local, XmlNamespace ns) const {
  for (const QXmlStreamAttribute& a : attributes()) {
    if (a.name() == local && isNamespace(a.namespaceUri(), ns)) return a.value().toString();
  }
  // An absent attribute and an empty one both read as empty text; hasAttribute() tells them apart.
  return {};
}

bool XmlPartReader::hasAttribute(QStringView local, XmlNamespace ns) const {
  for (const QXmlStreamAttribute& a : attributes()) {
    if (a.name() == local && isNamespace(a.namespaceUri(), ns)) return true;
  }
  return false;
}

QString XmlPartReader::elementText() {
  QString text;
  // For an element at depth 3, a child goes to 4 and back to 3; the element's own end gives 2 and
  // stops the loop.
  const int depth = depth_;
  while (depth_ >= depth) {
    const QXmlStreamReader::TokenType token = next();
    if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference) {
      // Most elements hold one piece of text, taken as it is.
      if (text.isEmpty()) {
        text = reader_.text().toString();
      } else {
        text += reader_.text();
      }
    } else if (token == QXmlStreamReader::EndDocument) {
      // At depth 0, before the root, no end tag can take the depth below the start, so the end of
      // the document has to stop the loop.
      break;
    }
  }
  return text;
}

// Must be called on a start element, and leaves the reader on its end token. Called on an end
// token it would run on to the end of the parent.
void XmlPartReader::skipElement() {
  const int depth = depth_;
  while (depth_ >= depth && next() != QXmlStreamReader::EndDocument) {
  }
}

}  // namespace brenk::documents
