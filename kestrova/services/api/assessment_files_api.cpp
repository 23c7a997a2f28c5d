/*
 * Turns the content of an assessment into typed records over the REST client, and enters stored
 * objects into a user's library through a separate direct request. The class methods build an
 * address, await one request and parse its reply; whatever they throw reaches the caller when it
 * awaits the task. The free function at the end works the other way round: it logs a failure and
 * answers with an empty optional, so its caller has to test the result.
 */
#include "kestrova/services/api/assessment_files_api.h"

#include "brenk_common/api/service_url.h"
#include "brenk_common/api/direct_request.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/services/upload_services.h"

using namespace brenk;

namespace kestrova {

QCoro::Task<AssessmentFilesData> AssessmentFilesApi::listAssessmentFiles(QString assessmentId) const {
  const QString address = url({"assessments", PathId(assessmentId, "assessment id"), "files"});
  const HttpResponse response = co_await get(address);
  const Json object = reply::object(response, "assessment files");
  co_return AssessmentFilesData(reply::listAt<AssessmentImage>(object, "images", &AssessmentImage::fromJson),
                                reply::listAt<AssessmentFile>(object, "files", &AssessmentFile::fromJson));
}

QCoro::Task<AssessmentFile> AssessmentFilesApi::create(QString assessmentId, Json fields) const {
  const QString address = url({"assessments", PathId(assessmentId, "assessment id"), "files"});
  const HttpResponse response = co_await post(address, std::move(fields), QStringLiteral("createAssessmentFile"));
  co_return reply::record(response, &AssessmentFile::fromJson, "created assessment file");
}

QCoro::Task<AssessmentFile> AssessmentFilesApi::updateThumbnail(QString fileId, QString thumbnailObjectId) const {
  const QString address = url({"assessment-files", PathId(fileId, "file id"), "thumbnail"});
  // Thrown inside a coroutine, so the error is kept in the task and appears when the caller awaits
  // it. It comes before the PATCH, so an empty id sends nothing.
  if (thumbnailObjectId.isEmpty()) throw ArgumentError(QStringLiteral("thumbnail id must not be empty"));
  // The id sits one level down: "t1" is sent as {"thumbnail": {"id": "t1"}}.
  const Json body = {{"thumbnail", {{"id", thumbnailObjectId.toStdString()}}}};
  const HttpResponse response = co_await patch(address, body, QStringLiteral("updateAssessmentFileThumbnail"));
  co_return reply::record(response, &AssessmentFile::fromJson, "updated assessment file");
}

QCoro::Task<std::optional<QString>> registerUserFile(QString accessToken, QString contentType, qint64 fileSize,
                                                     QString name, QString bucket, QString key) {
  if (accessToken.isEmpty()) {
    logWarning(QStringLiteral("[registerUserFile] No access token — skipping"));
    co_return std::nullopt;
  }
  // Both are declared outside the try block, so the code after it can tell success from failure
  // once the handler has ended.
  std::optional<QString> uid;
  QString failureText;
  try {
    // The one registration body of the user's library, without a folder (the library's root).
    const Json body = FileUploadService::registrationBody(name, bucket, key, contentType, fileSize, QString());
    const QString requestUrl = serviceUrl(directRequestBaseUrl(), {"user", "files"});
    const DirectResponse response =
        co_await sendDirect("POST", QUrl(requestUrl), accessToken, body);
    // The file is registered whatever success status the service chooses.
    if (response.status < 200 || response.status > 299) {
      // The body is filled in last, so a percent sign in it is not taken for a placeholder.
      logError(QStringLiteral("[registerUserFile] HTTP %1: %2")
                   .arg(response.status)
                   .arg(QString::fromUtf8(response.body)));
      co_return std::nullopt;
    }
    // The service has already reported success here. A reply that cannot be read still gives none,
    // so none does not prove that nothing was registered.
    const Json object = json::requireObject(json::parse(response.body), "registered file");
    uid = json::optionalString(object, "assessment_file_uid");
  } catch (...) {
    failureText = errorText(std::current_exception());
  }
  // If the error text were empty, the last return would still give none, because `uid` is set only
  // by the final statement of the try block.
  if (!failureText.isEmpty()) {
    // The two-argument `arg` fills both places in one pass, so a key that contains "%2" stays as
    // it is.
    logError(QStringLiteral("[registerUserFile] Error registering %1: %2").arg(key, failureText));
    co_return std::nullopt;
  }
  co_return std::optional<QString>(uid);
}

}  // namespace kestrova
