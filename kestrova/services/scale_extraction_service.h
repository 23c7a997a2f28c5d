#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>

#include "brenk_common/utils/json.h"

namespace kestrova {

// The drawing scale the service read on one page of a plan: 1 : scaleDenominator on a sheet of
// paperFormat.
struct ScaleExtractionResult {
  double scaleDenominator = 0;          // "scale_denominator"; 0 when absent
  QString paperFormat = QStringLiteral("Unknown");  // "paper_format"
  QString description;                  // "description"; "" when absent

  // Reads the reply object. Every key may be absent or null; a present key of another JSON kind
  // than the reply's ("page_size_mm" an object of numbers, "scale_string" a text, "confidence"
  // an integer, ...) fails, stored or not.
  static ScaleExtractionResult fromReply(const brenk::Json& reply);
};

// Asks the service to read the scale printed on a page. One plain request with the caller's
// access token, no retry: POST ".../go-api/assessment/{a}/file/{f}/page/{n}/extract-scale".
class ScaleExtractionService {
 public:
  static constexpr std::chrono::seconds kTimeLimit{120};

  // Status 200 with "success" the boolean true gives the result; otherwise it fails with the
  // reply's "error" or "Scale extraction failed". Another status fails with
  // "Scale extraction failed: <status> - <body>"; a reply later than 120 s with a time-out.
  static QCoro::Task<ScaleExtractionResult> extractScale(QString accessToken, QString assessmentId, QString fileId,
                                                         int pageNumber,
                                                         std::chrono::milliseconds timeLimit = kTimeLimit);
};

}  // namespace kestrova
