#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QSizeF>
#include <optional>

#include "brenk_common/models/s3_object.h"

namespace kestrova {

// Renders the first page of a stored PDF into a small PNG, the thumbnail of the file lists.
class PdfPageService {
 public:
  static constexpr int kDpi = 48;

  // The size page 1 is rendered at: its size in points times 48/72.
  static QSizeF renderedSize(const QSizeF& pointSize);

  // PNG bytes of page 1 at 48 DPI, or none. Never raises: every failure (download, a document
  // that cannot be opened or has no page, rendering, encoding) is logged and gives none. The
  // document and the image are released as soon as the PNG exists and on every failure.
  QCoro::Task<std::optional<QByteArray>> renderPageToImage(brenk::S3Object pdf);
  // The same for bytes already at hand.
  QCoro::Task<std::optional<QByteArray>> renderBytesToImage(QByteArray bytes, QString pdfFileId);
};

}  // namespace kestrova
