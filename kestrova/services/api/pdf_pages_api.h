#pragma once

#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// What the measurement views need to know of one page of a file.
struct PdfPageSummary {
  QString uid;
  std::optional<double> scaleDenominator;
  std::optional<QString> paperFormat;
  bool hasMeasurements = false;
};

// The page records of assessment files on which the user measured or set a scale.
class PdfPagesApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  QCoro::Task<brenk::PDFPage> getById(QString pageId) const;
  QCoro::Task<brenk::PDFPage> create(brenk::Json fields) const;
  // PATCH of the given fields (the page's scale: "scaleDenominator", "paperFormat",
  // "scaleConfidence").
  QCoro::Task<brenk::PDFPage> update(QString pageId, brenk::Json fields) const;
  // None when the service has no record of the page (an empty reply, no "page", a page without
  // "uid", or 404); every other failure is raised.
  QCoro::Task<std::optional<PdfPageSummary>> getByPageNumber(QString assessmentId, QString fileId,
                                                             qint64 pageNumber) const;
};

}  // namespace kestrova
