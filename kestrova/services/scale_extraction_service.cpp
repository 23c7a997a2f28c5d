/*
 * Asks the service for the scale on one page of a plan and turns its JSON answer into a result.
 * extractScale judges the reply in two stages, first the HTTP status and then the reply's own
 * "success" flag, and only then passes the object to fromReply. A stage that is not met ends in an
 * exception, so a returned result comes from a reply that reported success.
 */
#include "kestrova/services/scale_extraction_service.h"

#include <QUrl>

#include "brenk_common/api/service_url.h"
#include "brenk_common/api/direct_request.h"
#include "brenk_common/error/errors.h"

using namespace brenk;

namespace kestrova {

ScaleExtractionResult ScaleExtractionResult::fromReply(const Json& reply) {
  // The reads cast to void are there for their kind check alone; removing one would let a
  // malformed field pass unnoticed.
  const Json& object = json::requireObject(reply, "scale extraction reply");
  (void)json::optionalBool(object, "success");
  (void)json::optionalString(object, "error");
  if (const Json* size = json::optionalObject(object, "page_size_mm")) {
    (void)json::optionalDouble(*size, "width");
    (void)json::optionalDouble(*size, "height");
  }
  (void)json::optionalString(object, "scale_string");
  (void)json::optionalInt(object, "confidence");
  ScaleExtractionResult result;
  // An absent scale gives 0, which is no usable denominator, so a caller has to test for it before
  // dividing by it.
  result.scaleDenominator = json::optionalDouble(object, "scale_denominator").value_or(0);
  result.paperFormat = json::optionalString(object, "paper_format").value_or(QStringLiteral("Unknown"));
  result.description = json::optionalString(object, "description").value_or(QString());
  return result;
}

QCoro::Task<ScaleExtractionResult> ScaleExtractionService::extractScale(QString accessToken, QString assessmentId,
                                                                        QString fileId, int pageNumber,
                                                                        std::chrono::milliseconds timeLimit) {
  const QUrl address(serviceUrl(directRequestBaseUrl(),
                                {"assessment", PathId(assessmentId, "The assessment id"), "file",
                                 PathId(fileId, "The file id"), "page",
                                 PathId(QString::number(pageNumber), "The page number"), "extract-scale"}));
  const DirectResponse response = co_await sendDirect("POST", address, accessToken, std::nullopt, timeLimit);
  // Only 200 passes; a 201 or 204 is a failure too. The body is filled in last, so a "%1" inside
  // it stays as it is.
  if (response.status != 200) {
    throw Error(QStringLiteral("Scale extraction failed: %1 - %2")
                    .arg(response.status)
                    .arg(QString::fromUtf8(response.body)));
  }
  const Json object = json::requireObject(json::parse(response.body), "scale extraction reply");
  const Json* success = json::find(object, "success");
  // The kind is tested before the value is read, so a missing flag, a null or the text "true"
  // counts as failure.
  if (!success || !success->is_boolean() || !success->get<bool>()) {
    const std::optional<QString> error = json::optionalString(object, "error");
    throw Error(error.value_or(QStringLiteral("Scale extraction failed")));
  }
  co_return ScaleExtractionResult::fromReply(object);
}

}  // namespace kestrova
