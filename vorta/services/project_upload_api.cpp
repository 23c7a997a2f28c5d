/*
 * Registers files that are already in storage as records of a project, by three routes that differ
 * in address and body. Each route posts the file's description and reduces the reply to the new
 * record's id through one shared helper. The bytes are not sent here, so the upload must come
 * first.
 */
#include "vorta/services/project_upload_api.h"

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/s3_object.h"
#include "vorta/services/request_parts.h"

using namespace brenk;

namespace vorta {

namespace {

// Image replies are read with the file model too, since nothing but the id is kept. A reply that
// is not a JSON object fails before the model is built.
QString registeredId(const HttpResponse& response, std::string_view what) {
  const Json object = reply::object(response, what);
  return AssessmentFile::fromJson(object).id;
}

Json plainFileBody(const UploadedFileData& file) {
  Json body = Json::object();
  body["name"] = file.name.toStdString();
  body["key"] = file.key.toStdString();
  body["bucket"] = file.bucket.toStdString();
  body["contentType"] = file.contentType.toStdString();
  body["size"] = file.size;
  return body;
}

}  // namespace

QCoro::Task<QString> ProjectUploadApi::registerImage(QString projectId, UploadedFileData file) const {
  const QString address = url({"assessment-images"});
  Json body = Json::object();
  // Here the project is named in the body rather than in the path, so projectPathId and its check
  // of the id play no part.
  body["assessment"] = idRef(projectId);
  body["name"] = file.name.toStdString();
  // An image is registered by reference to its stored object, not by bucket and key as the other
  // routes do. The test keeps a null `s3Object` from being dereferenced; the id sent is then
  // empty.
  body["image"] = idRef(file.s3Object ? file.s3Object->id : QString());
  const HttpResponse response = co_await post(address, std::move(body), QStringLiteral("createProjectImage"));
  co_return registeredId(response, "registered image");
}

QCoro::Task<QString> ProjectUploadApi::registerFile(QString projectId, UploadedFileData file) const {
  const QString address = url({"assessments", projectPathId(projectId), "files"});
  const HttpResponse response = co_await post(address, plainFileBody(file), QStringLiteral("createProjectFile"));
  co_return registeredId(response, "registered file");
}

QCoro::Task<QString> ProjectUploadApi::registerProjectFile(QString projectId, UploadedFileData file, bool isImage) const {
  const QString address = url({"pm", "projects", projectPathId(projectId), "files"});
  Json body = Json::object();
  body["name"] = file.name.toStdString();
  body["bucket"] = file.bucket.toStdString();
  body["key"] = file.key.toStdString();
  body["contentType"] = file.contentType.toStdString();
  body["size"] = file.size;
  // Images and other files share this address, so the flag tells the service which one it gets.
  body["isImage"] = isImage;
  const HttpResponse response = co_await post(address, std::move(body), QStringLiteral("createPMProjectFile"));
  co_return registeredId(response, "registered project file");
}

}  // namespace vorta
