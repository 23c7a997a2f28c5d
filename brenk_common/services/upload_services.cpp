/*
 * Puts picked files, images and logos into object storage and then tells the backend about them.
 * Storage comes first, because the later request carries the stored object's key or id. File
 * registration logs a failure and returns no id, single uploads of PDFs, images and logos throw,
 * and a batch of images logs a failed file and goes on. A property's images, a user's avatar and a
 * caller's image list are changed only after the matching request has returned without throwing.
 */
#include "brenk_common/services/upload_services.h"

#include <QUrl>

#include "brenk_common/api/path_segment.h"
#include "brenk_common/providers/record_client.h"
#include "brenk_common/config.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/user.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/services/base_upload_service.h"

namespace brenk {

namespace {


// Takes what follows the last dot and keeps its case: "scan.v2.PDF" gives "PDF". A name without a
// dot comes back whole, and one ending in a dot gives an empty string. Callers that compare or
// need lower case convert it themselves.
QString extensionOf(const QString& name) {
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.mid(dot + 1);
}

std::string textUploadServices(const QString& s) { return s.toStdString(); }

Json indexRequestBody() {
  Json body = Json::object();
  body["extractLineItems"] = true;
  body["extractMeasurements"] = true;
  body["ocrText"] = true;
  return body;
}

// {"<key>": {"id": id}}, built outside coroutine frames.
Json imageLink(const char* key, const QString& id) {
  Json link = Json::object();
  link["id"] = textUploadServices(id);
  Json body = Json::object();
  body[key] = link;
  return body;
}

}  // namespace

// ---- FileUploadService

Json FileUploadService::registrationBody(const QString& name, const QString& bucket, const QString& key,
                                         const QString& contentType, qint64 size, const QString& folder) {
  Json body = Json::object();
  body["name"] = textUploadServices(name);
  body["s3_bucket"] = textUploadServices(bucket);
  body["s3_key"] = textUploadServices(key);
  body["content_type"] = textUploadServices(contentType);
  body["file_size"] = size;
  // An empty folder is left out of the body rather than sent as an empty string.
  if (!folder.isEmpty()) body["folder"] = textUploadServices(folder);
  return body;
}

// Reads the bytes, stores them, lets registerFile record them and then asks for indexing. A
// failure to read or store throws to the caller, a registration without an id gives nullopt, and
// an indexing failure is only logged. The client serves the indexing request alone; registerFile
// brings whatever it needs itself.
QCoro::Task<std::optional<QString>> FileUploadService::uploadAndIndexFile(std::optional<QString> assessmentId,
                                                                          std::shared_ptr<HttpClientWrapper> client,
                                                                          bool deduplicate, PickedFile file,
                                                                          FileRegistration registerFile,
                                                                          std::optional<QString> contentType) {
  const QByteArray bytes = co_await BaseUploadService::readFileBytes(file);
  const QString type = contentType.value_or(BaseUploadService::getContentType(extensionOf(file.name)));
  UploadedFileData data;
  data.name = file.name;
  data.contentType = type;
  // Counted from the bytes read, not taken from file.size, so the registered size is that of the
  // data handed to storage.
  data.size = bytes.size();
  if (deduplicate) {
    // The copy hands over the bytes already read. Only this branch fills data.s3Object, so a
    // registerFile used with the other branch must not rely on it.
    PickedFile withBytes = file;
    withBytes.bytes = bytes;
    auto record = std::make_shared<S3Object>(co_await BaseUploadService::uploadToS3(type, withBytes));
    data.bucket = record->bucket;
    data.key = record->key;
    data.s3Object = record;
  } else {
    // The key is computed from the hash of the content and the file name plays no part, so the
    // same bytes under two names get the same key.
    data.key = BaseUploadService::contentAddressedKey(BaseUploadService::computeSha256Hex(bytes));
    data.bucket = Config::bucket();
    std::shared_ptr<S3Client> storage = S3Client::shared();
    if (!storage) throw StateError(QStringLiteral("The storage client is not configured"));
    co_await storage->putObject(data.key, bytes, data.bucket);
  }
  const std::optional<QString> fileId = co_await registerFile(data);
  if (!fileId) {
    logWarning(QStringLiteral("FileUploadService: register returned null for ") + file.name);
    co_return std::nullopt;
  }
  // By now the file is stored and registered, so a failed indexing request must not turn the
  // upload into a failure: the id is returned either way.
  try {
    co_await indexFile(assessmentId, client, *fileId);
  } catch (...) {
    logWarning(QStringLiteral("FileUploadService: indexing failed for %1 — %2 (upload succeeded)")
                   .arg(*fileId, errorText(std::current_exception())));
  }
  co_return fileId;
}

QCoro::Task<std::optional<QString>> FileUploadService::uploadUserFile(std::shared_ptr<HttpClientWrapper> client,
                                                                      PickedFile file, QString folder) {
  // Named: a lambda temporary inside a co_await expression is destroyed twice by this compiler.
  FileRegistration registration = [client, folder](UploadedFileData data) {
    // The captures are copies because this runs only after the upload has been awaited.
    // registerUserFile takes its arguments by value too, so its task does not depend on this
    // lambda or on data staying alive.
    return registerUserFile(client, data.name, data.bucket, data.key, data.contentType, data.size, folder);
  };
  // Without an assessment id, indexFile uses the route for files outside an assessment; false
  // selects the branch that stores under the content hash.
  QCoro::Task<std::optional<QString>> upload =
      uploadAndIndexFile(std::nullopt, client, false, file, std::move(registration));
  const std::optional<QString> id = co_await std::move(upload);
  co_return std::optional<QString>(id);
}

QCoro::Task<std::optional<QString>> FileUploadService::registerUserFile(std::shared_ptr<HttpClientWrapper> client,
                                                                        QString name, QString bucket, QString key,
                                                                        QString contentType, qint64 size,
                                                                        QString folder) {
  // Every exception thrown in this block is logged and ends as nullopt, so the caller learns that
  // there is no id but not why. That includes the TypeError below for a successful response whose
  // body is not a JSON object.
  try {
    const QString requestUrl = apiUrl({"user", "files"});
    const HttpResponse response =
        co_await client->post(requestUrl,
                              registrationBody(name, bucket, key, contentType, size, folder),
                              QStringLiteral("registerUserFile"));
    // Any success with the new id counts as registered.
    if (response.statusCode >= 200 && response.statusCode <= 299) {
      const std::optional<Json> body = response.json();
      if (!body || !body->is_object()) throw TypeError(QStringLiteral("Expected a JSON object in the response"));
      std::optional<QString> id = json::optionalString(*body, "assessment_file_uid");
      co_return id;
    }
    logError(QStringLiteral("FileUploadService: registerUserFile HTTP %1: %2").arg(response.statusCode).arg(response.body));
  } catch (...) {
    logError(QStringLiteral("FileUploadService: registerUserFile error for %1: %2")
                 .arg(name, errorText(std::current_exception())));
  }
  co_return std::nullopt;
}

QCoro::Task<> FileUploadService::indexFile(std::optional<QString> assessmentId,
                                           std::shared_ptr<HttpClientWrapper> client, QString fileId) {
  // An empty assessment id counts as none, which keeps an empty segment out of the path. For
  // assessment "a1" and file "f9" the segments are assessment, a1, file, f9, index; without an
  // assessment they are files, f9, index.
  const QString url =
      assessmentId && !assessmentId->isEmpty()
          ? apiUrl({"assessment", PathId(*assessmentId, "The assessment id"), "file", PathId(fileId, "The file id"), "index"})
          : apiUrl({"files", PathId(fileId, "The file id"), "index"});
  const Json body = indexRequestBody();
  const HttpResponse response = co_await client->post(url, body, QStringLiteral("indexFile"));
  // A status of 299 still passes and 300 throws. uploadAndIndexFile catches this, while a direct
  // caller has to handle it.
  if (response.statusCode < 200 || response.statusCode > 299) {
    throw Error(QStringLiteral("indexFile failed: HTTP %1 — %2").arg(response.statusCode).arg(response.body));
  }
}

// ---- Documents

QCoro::Task<std::optional<PickedFile>> DocumentUploadService::pickPdfFile() {
  try {
    const QList<PickedFile> files = co_await BaseUploadService::pickFiles();
    // An empty selection is an ordinary outcome and gives nullopt; only an exception while picking
    // becomes an error. Of several files the first is taken, and its type is not checked here:
    // isPdfFile does that.
    if (files.isEmpty()) co_return std::nullopt;
    std::optional<PickedFile> first = files.first();
    co_return first;
  } catch (...) {
    throw Error(QStringLiteral("Failed to pick PDF file: ") + errorText(std::current_exception()));
  }
}

bool DocumentUploadService::isPdfFile(const PickedFile& file) {
  return BaseUploadService::isFileTypeAllowed(file, {QStringLiteral("pdf")});
}

QCoro::Task<S3Object> DocumentUploadService::uploadPdf(PickedFile file) {
  S3Object record = co_await uploadPdfToS3(file);
  co_return record;
}

QCoro::Task<S3Object> DocumentUploadService::uploadPdfToS3(PickedFile file) {
  try {
    // The content type is fixed, whatever the file is called.
    S3Object record = co_await BaseUploadService::uploadToS3(QStringLiteral("application/pdf"), file);
    co_return record;
  } catch (...) {
    throw Error(QStringLiteral("Error uploading PDF: ") + errorText(std::current_exception()));
  }
}

QCoro::Task<> DocumentDownloadService::downloadDocument(std::shared_ptr<S3Object> record) {
  // The result is awaited and dropped, so a caller learns only that the fetch ended or threw.
  // Holding the record by shared pointer keeps it alive until then.
  co_await record->getBinary();
}

// ---- Assessment images

Json AssessmentImageUploadService::imageBody(const QString& assessmentId, const Json& metadata, const PickedFile& file,
                                             const QString& storedObjectId) {
  // A null value counts as absent, and metadata is indexed only once it is known to be an object
  // with that key. With {"name": null, "location": "roof"} and a file "a.jpg", the body gets the
  // name "a.jpg" and the location "roof", and no description.
  const auto has = [&](const char* key) { return metadata.is_object() && metadata.contains(key) && !metadata[key].is_null(); };
  Json body = Json::object();
  body["name"] = has("name") ? metadata["name"] : Json(textUploadServices(file.name));
  body["isChecked"] = false;
  body["status"] = "NOT_STARTED";
  body["image"] = {{"id", textUploadServices(storedObjectId)}};
  body["assessment"] = {{"id", textUploadServices(assessmentId)}};
  for (const char* key : {"description", "location", "authenticity"}) {
    if (has(key)) body[key] = metadata[key];
  }
  return body;
}

QCoro::Task<std::shared_ptr<AssessmentImage>> AssessmentImageUploadService::uploadSingleImage(QString assessmentId,
                                                                                              Json metadata,
                                                                                              PickedFile file) {
  // The inner handlers name the step that failed and this outer one adds the error code, so the
  // texts nest: a storage failure reads "Failed to upload image: Failed to upload to S3: " and
  // then the cause.
  try {
    std::shared_ptr<S3Object> record;
    try {
      record = std::make_shared<S3Object>(co_await BaseUploadService::uploadToS3(
          BaseUploadService::getContentType(extensionOf(file.name).toLower()), file));
    } catch (...) {
      throw Error(QStringLiteral("Failed to upload to S3: ") + errorText(std::current_exception()));
    }
    std::shared_ptr<AssessmentImage> image;
    try {
      QCoro::Task<AssessmentImage> creation =
          AssessmentImage::create(imageBody(assessmentId, metadata, file, record->id));
      image = std::make_shared<AssessmentImage>(co_await std::move(creation));
      // The caller gets the record just uploaded as the picture, in place of whatever creation put
      // there.
      image->image = record;
    } catch (...) {
      throw Error(QStringLiteral("Failed to create assessment image: ") + errorText(std::current_exception()));
    }
    co_return image;
  } catch (...) {
    throw ApiError(QStringLiteral("Failed to upload image: ") + errorText(std::current_exception()),
                   QStringLiteral("IMAGE_UPLOAD_ERROR"));
  }
}

// Uploads one file at a time, in the order given. A file that fails is logged and left out, so the
// result can be shorter than the input: if the second of three fails, two images come back and
// their indexes no longer match those of files.
QCoro::Task<QList<std::shared_ptr<AssessmentImage>>> AssessmentImageUploadService::uploadImages(
    QString assessmentId, Json metadata, QList<PickedFile> files) {
  QList<std::shared_ptr<AssessmentImage>> created;
  for (const PickedFile& file : files) {
    try {
      created.append(co_await uploadSingleImage(assessmentId, metadata, file));
    } catch (...) {
      logError(QStringLiteral("Error uploading image %1: %2").arg(file.name, errorText(std::current_exception())));
    }
  }
  co_return created;
}

// The list may be null, in which case only the backend's copy is deleted. Otherwise it must stay
// valid until the task ends, since it is changed after the awaits.
QCoro::Task<> AssessmentImageUploadService::deleteImage(QList<std::shared_ptr<AssessmentImage>>* images,
                                                        std::shared_ptr<AssessmentImage> image) {
  try {
    std::shared_ptr<HttpClientWrapper> client = co_await reachRecordClient();
    const QString requestUrl = apiUrl({"assessment-images", PathId(image->id, "The photo id")});
    co_await client->del(requestUrl,
                         std::nullopt, QStringLiteral("deleteAssessmentImage"));
  } catch (...) {
    throw ApiError(QStringLiteral("Failed to delete image: ") + errorText(std::current_exception()),
                   QStringLiteral("IMAGE_DELETE_ERROR"));
  }
  if (images) {
    const QString id = image->id;
    // Matching by id rather than by pointer also removes other objects that stand for the same
    // image; null entries stay.
    images->removeIf([&](const std::shared_ptr<AssessmentImage>& i) { return i && i->id == id; });
  }
}

// ---- Property images

QCoro::Task<S3Object> PropertyImageUploadService::uploadPropertyImage(PickedFile file,
                                                                      std::shared_ptr<Property> property) {
  try {
    std::shared_ptr<S3Object> record;
    try {
      record = std::make_shared<S3Object>(co_await BaseUploadService::uploadToS3(
          BaseUploadService::getContentType(extensionOf(file.name).toLower()), file));
    } catch (...) {
      throw Error(QStringLiteral("Failed to upload to S3: ") + errorText(std::current_exception()));
    }
    try {
      const QString url = apiUrl({"properties", PathId(property->id, "The property id"), "images"});
      const Json body = imageLink("image", record->id);
      std::shared_ptr<HttpClientWrapper> client = co_await reachRecordClient();
      co_await client->post(url, body, QStringLiteral("addPropertyImage"));
      // Reached only when the post did not throw, so a failed link leaves the property's list as
      // it was. The property must not be null.
      property->images.append(record);
    } catch (...) {
      throw Error(QStringLiteral("Failed to add image to property: ") + errorText(std::current_exception()));
    }
    // The property shares ownership of the record, while the caller gets a copy of its own.
    S3Object out = *record;
    co_return out;
  } catch (...) {
    throw ApiError(QStringLiteral("Failed to upload property image: ") + errorText(std::current_exception()),
                   QStringLiteral("PROPERTY_IMAGE_UPLOAD_ERROR"));
  }
}

// ---- Company logo

QStringList CompanyLogoUploadService::allowedExtensions() {
  // Entries must be lower case, because uploadCompanyLogo lowers the file's extension before
  // looking it up here. The error message is built from this list as well, so the two stay in
  // step.
  return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
          QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("svg")};
}

QCoro::Task<S3Object> CompanyLogoUploadService::uploadCompanyLogo(std::shared_ptr<S3Object> currentLogo,
                                                                  PickedFile file, QString userId) {
  Q_UNUSED(currentLogo);
  Q_UNUSED(userId);
  const QString extension = extensionOf(file.name).toLower();
  if (!allowedExtensions().contains(extension)) {
    throw Error(QStringLiteral("Invalid file type. Allowed types: ") + allowedExtensions().join(QStringLiteral(", ")));
  }
  // Like the extension check, this comes before anything is uploaded. A file of exactly kMaxBytes
  // is accepted.
  if (file.size > kMaxBytes) throw Error(QStringLiteral("File size exceeds 2MB limit"));
  S3Object record = co_await BaseUploadService::uploadToS3(BaseUploadService::getContentType(extension), file);
  co_return record;
}

QCoro::Task<std::shared_ptr<User>> CompanyLogoUploadService::updateUserLogo(PickedFile file,
                                                                           std::shared_ptr<User> user) {
  auto record = std::make_shared<S3Object>(co_await uploadCompanyLogo(user->avatar, file, user->id));
  // When storage returns the record the user already has as avatar, there is nothing to change and
  // no request is sent. A user without an avatar is always patched.
  if (!user->avatar || user->avatar->id != record->id) {
    const QString url = apiUrl({"users", PathId(user->id, "The user id")});
    const Json body = imageLink("avatar", record->id);
    std::shared_ptr<HttpClientWrapper> client = co_await reachRecordClient();
    co_await client->patch(url, body, QStringLiteral("updateUserAvatar"));
    // Set after the patch, so a request that throws leaves the old avatar in place. The pointer
    // returned below is to this same user, not to a copy.
    user->avatar = record;
  }
  co_return std::shared_ptr<User>(user);
}

}  // namespace brenk
