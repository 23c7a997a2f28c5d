#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "brenk_common/utils/json.h"

namespace brenk {

// One source a line item was derived from: a document page, a photo, an annotation, another
// line item or an outside web address.
class LineItemCitation {
 public:
  QString id;
  std::optional<QString> type;  // e.g. "measurement", "web_url", "assessment_image"
  std::optional<QString> label;
  std::optional<QString> excerpt;
  std::optional<QString> sourceUrl;
  std::optional<QString> fileId;
  std::optional<QString> fileName;
  std::optional<QString> pageId;
  std::optional<qint64> pageNumber;  // first page is 1
  std::optional<QString> imageId;
  std::optional<QString> annotationId;
  std::optional<QString> lineItemId;
  std::optional<qint64> chunkNumber;
  std::optional<double> confidence;

  static LineItemCitation fromJson(const Json& json);
  Json toJson() const;

  // A link of the scheme "citation" with the query keys "type", "file", "page", "annotation",
  // "image", "lineItem" and "url"; none for any other scheme.
  static std::optional<LineItemCitation> fromDeepLink(const QUrl& uri, const QString& label);

  bool hasDocumentTarget() const;
  bool hasImageTarget() const;
  bool hasAnnotationTarget() const;
  bool hasLineItemTarget() const;
  // `sourceUrl` is an http or https address with a host.
  bool hasExternalTarget() const;

  friend bool operator==(const LineItemCitation&, const LineItemCitation&) = default;
};

}  // namespace brenk
