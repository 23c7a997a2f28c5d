/*
 * Carries a citation between its fields and JSON, builds one from a link, and tells which kinds of
 * target it points at. fromJson and toJson use the same keys, and an unset field stays out of the
 * output. fromDeepLink fills only the fields a link can carry and leaves the rest, such as the id,
 * empty. The target checks look at the held fields alone, so one citation can answer yes to
 * several of them.
 */
#include "brenk_common/models/line_item_citation.h"

#include <QUrlQuery>

#include "brenk_common/models/json_readers.h"

namespace brenk {

namespace {

// Text of spaces alone counts as missing, so a fileId of "  " gives no document target.
bool notBlank(const std::optional<QString>& v) { return v && !v->trimmed().isEmpty(); }

}  // namespace

LineItemCitation LineItemCitation::fromJson(const Json& json) {
  json::requireObject(json, "citation");
  LineItemCitation c;
  // An absent or null id becomes "", and toJson leaves an empty id out, so a citation without an
  // id is written back without one.
  c.id = json::optionalString(json, "id").value_or(QString());
  c.type = json::optionalString(json, "type");
  c.label = json::optionalString(json, "label");
  c.excerpt = json::optionalString(json, "excerpt");
  c.sourceUrl = json::optionalString(json, "sourceUrl");
  c.fileId = json::optionalString(json, "fileId");
  c.fileName = json::optionalString(json, "fileName");
  c.pageId = json::optionalString(json, "pageId");
  c.pageNumber = json::optionalTruncatedInt(json, "pageNumber");
  c.imageId = json::optionalString(json, "imageId");
  c.annotationId = json::optionalString(json, "annotationId");
  c.lineItemId = json::optionalString(json, "lineItemId");
  c.chunkNumber = json::optionalTruncatedInt(json, "chunkNumber");
  c.confidence = json::optionalDouble(json, "confidence");
  return c;
}

Json LineItemCitation::toJson() const {
  Json out = Json::object();
  if (!id.isEmpty()) out["id"] = id.toStdString();
  json::putString(out, "type", type);
  json::putString(out, "label", label);
  json::putString(out, "excerpt", excerpt);
  json::putString(out, "sourceUrl", sourceUrl);
  json::putString(out, "fileId", fileId);
  json::putString(out, "fileName", fileName);
  json::putString(out, "pageId", pageId);
  json::putValue(out, "pageNumber", pageNumber);
  json::putString(out, "imageId", imageId);
  json::putString(out, "annotationId", annotationId);
  json::putString(out, "lineItemId", lineItemId);
  json::putValue(out, "chunkNumber", chunkNumber);
  json::putValue(out, "confidence", confidence);
  return out;
}

std::optional<LineItemCitation> LineItemCitation::fromDeepLink(const QUrl& uri, const QString& label) {
  if (uri.scheme().compare(QLatin1String("citation"), Qt::CaseInsensitive) != 0) return std::nullopt;
  // Form decoding: "+" is a space, percent escapes are decoded, the last of repeated names wins.
  QString queryText = uri.query(QUrl::FullyEncoded);
  // The query is taken fully encoded so that a real plus sign, sent as %2B, is still distinct
  // here. For example "a+b%2Bc" becomes "a%20b%2Bc" and decodes to "a b+c"; replacing after
  // decoding would turn both into spaces.
  queryText.replace(QLatin1Char('+'), QLatin1String("%20"));
  const QUrlQuery query(queryText);
  // Keeps a missing key apart from an empty one: without "file" the field stays unset, while
  // "file=" sets it to "".
  auto param = [&](const char* name) -> std::optional<QString> {
    const QString key = QString::fromLatin1(name);
    if (!query.hasQueryItem(key)) return std::nullopt;
    const QStringList all = query.allQueryItemValues(key, QUrl::FullyDecoded);
    return all.isEmpty() ? QString() : all.last();
  };
  LineItemCitation c;
  c.type = param("type");
  // A blank label leaves the field unset; any other is kept with its surrounding spaces.
  if (!label.trimmed().isEmpty()) c.label = label;
  c.sourceUrl = param("url");
  c.fileId = param("file");
  if (auto page = param("page")) {
    bool ok = false;
    // Only a whole number is taken: "12" gives page 12, while "", "x" or "1.5" leaves the page
    // unset and the rest of the citation still stands.
    const qint64 n = page->toLongLong(&ok);
    if (ok) c.pageNumber = n;
  }
  c.imageId = param("image");
  c.annotationId = param("annotation");
  c.lineItemId = param("lineItem");
  return c;
}

// Only the file id counts here; a page id or page number without it is not a document target.
bool LineItemCitation::hasDocumentTarget() const { return notBlank(fileId); }
bool LineItemCitation::hasImageTarget() const { return notBlank(imageId); }
bool LineItemCitation::hasAnnotationTarget() const { return notBlank(annotationId); }
bool LineItemCitation::hasLineItemTarget() const { return notBlank(lineItemId); }

bool LineItemCitation::hasExternalTarget() const {
  // Strict mode refuses malformed addresses instead of repairing them, so the outer spaces are
  // trimmed first. An unset sourceUrl becomes an empty URL, which is not valid and ends in false.
  const QUrl url(sourceUrl.value_or(QString()).trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.authority().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace brenk
