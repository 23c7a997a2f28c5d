/*
 * Runs the attach button's work as one coroutine: pick files, get the HTTP client, resolve the
 * assessment, then store and register the files one after another, and finally notify, report and
 * build the attachments. The container and the widget can each vanish while it is suspended, so
 * both are tracked from the start and checked again before use. A failed file is logged and
 * skipped without stopping the others. The uploads carry on after the widget has gone; only the
 * messages and the returned attachments depend on it.
 */
#include "kestrova/services/chat/assessment_chat_attachments.h"

#include <QPointer>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/services/upload_services.h"
#include "kestrova/services/api/assessment_files_api.h"
#include "kestrova/services/api/assessment_images_api.h"
#include "kestrova/services/api/assessments_api.h"
#include "kestrova/services/chat/assessment_workspace_link.h"
#include "kestrova/services/chat/chat_view_tracker.h"
#include "kestrova/services/providers/assessment_files_providers.h"

namespace kestrova {

namespace {

// Takes what follows the last dot, in lower case: "Scan.PDF" gives "pdf", "a.tar.gz" gives "gz",
// and a name without a dot gives an empty string, which makes the upload a file and not a photo.
QString assessmentChatExtensionOf(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

// What became of one picked file.
struct AssessmentChatUpload {
  // At most one of the two is set; both stay null when the upload failed.
  std::shared_ptr<brenk::AssessmentImage> image;
  std::shared_ptr<brenk::AssessmentFile> file;
};

// Prefers the assessment the workspace has already loaded and asks the server only without one. A
// failed request is logged and comes back as null, like an assessment that was not found, so the
// caller has a single case to handle.
QCoro::Task<std::shared_ptr<brenk::Assessment>> resolveChatAssessment(QString assessmentId,
                                                                      std::shared_ptr<AssessmentWorkspaceLink> link,
                                                                      std::shared_ptr<brenk::HttpClientWrapper> client) {
  if (link) {
    if (std::shared_ptr<brenk::Assessment> loaded = link->assessment()) co_return loaded;
  }
  try {
    QCoro::Task<std::optional<brenk::Assessment>> fetching = AssessmentsApi(client).getAssessment(assessmentId);
    const std::optional<brenk::Assessment> fetched = co_await std::move(fetching);
    if (fetched) co_return std::make_shared<brenk::Assessment>(*fetched);
  } catch (...) {
    brenk::logError(QStringLiteral("AssessmentChatAdapter: loading the assessment failed: ") +
                    brenk::errorText(std::current_exception()));
  }
  co_return std::shared_ptr<brenk::Assessment>{};
}

}  // namespace

QStringList assessmentChatDocumentExtensions() {
  return {"pdf", "doc", "docx", "xls", "xlsx", "csv", "txt", "rtf",  "zip", "7z",  "tar",
          "gz",  "tgz", "rar",  "jpg", "jpeg", "png", "webp", "gif", "bmp", "tiff", "mp3",
          "wav", "flac", "ogg", "m4a", "amr",  "mp4", "webm", "msg"};
}

// Expects the extension in lower case and without its dot, as assessmentChatExtensionOf gives it.
bool isAssessmentChatImageExtension(const QString& extension) {
  static const QStringList images{"jpg", "jpeg", "png", "gif", "webp", "bmp", "tiff", "svg"};
  return images.contains(extension);
}

QCoro::Task<QList<brenk::ChatAttachment>> pickAndUploadAssessmentFiles(AssessmentChatAdapterOptions options,
                                                                       QWidget* context,
                                                                       brenk::ProviderContainer& container) {
  // Both trackers are set up before the first co_await, while the widget and the container are
  // still known to exist.
  const ChatViewLiveness viewAlive = trackChatView(context);
  const QPointer<brenk::ProviderContainer> owner(&container);
  const bool document = options.mode == brenk::ChatPanelMode::document;
  const QString assessmentId = options.assessmentId;

  QCoro::Task<std::optional<QList<brenk::PickedFile>>> picking =
      document ? brenk::FilePickerLock::pickFiles(brenk::FileTypeFilter::custom, assessmentChatDocumentExtensions(),
                                                  true, true)
               : brenk::FilePickerLock::pickFiles(brenk::FileTypeFilter::image, std::nullopt, true, true);
  const std::optional<QList<brenk::PickedFile>> picked = co_await std::move(picking);
  // A cancelled dialog, an empty choice and a container that went away during the dialog all end
  // quietly with no attachments.
  if (!picked || picked->isEmpty() || !owner) co_return QList<brenk::ChatAttachment>{};

  QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = owner->future(brenk::httpClientProvider);
  const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
  // Waiting for the client is another suspension, so the container is checked again before it is
  // read.
  if (!owner) co_return QList<brenk::ChatAttachment>{};
  const std::shared_ptr<AssessmentWorkspaceLink> link = owner->read(assessmentWorkspaceLinksProvider)->lookup(assessmentId);
  QCoro::Task<std::shared_ptr<brenk::Assessment>> resolving = resolveChatAssessment(assessmentId, link, client);
  const std::shared_ptr<brenk::Assessment> assessment = co_await std::move(resolving);
  // The records below need the assessment's id, so nothing is uploaded when it could not be
  // resolved.
  if (!assessment) {
    brenk::logError(QStringLiteral("AssessmentChatAdapter: could not resolve assessment"));
    co_return QList<brenk::ChatAttachment>{};
  }

  QList<AssessmentChatUpload> uploads;
  QList<std::shared_ptr<brenk::AssessmentImage>> createdImages;
  int successes = 0;
  std::optional<QString> lastError;
  for (const brenk::PickedFile& file : *picked) {
    AssessmentChatUpload upload;
    const QString extension = assessmentChatExtensionOf(file.name);
    try {
      // The content is stored first because the photo or file record created next refers to the
      // stored object's id.
      QCoro::Task<brenk::S3Object> storing =
          brenk::BaseUploadService::uploadToS3(brenk::BaseUploadService::getContentType(extension), file);
      const brenk::S3Object stored = co_await std::move(storing);
      if (isAssessmentChatImageExtension(extension)) {
        const brenk::Json body{{"name", file.name.toStdString()},
                               {"isChecked", false},
                               {"status", "NOT_STARTED"},
                               {"image", {{"id", stored.id.toStdString()}}},
                               {"assessment", {{"id", assessment->id.toStdString()}}}};
        QCoro::Task<brenk::AssessmentImage> creating = AssessmentImagesApi(client).create(body);
        upload.image = std::make_shared<brenk::AssessmentImage>(co_await std::move(creating));
        createdImages.append(upload.image);
      } else {
        const brenk::Json body{
            {"name", file.name.toStdString()}, {"isChecked", false}, {"file", {{"id", stored.id.toStdString()}}}};
        QCoro::Task<brenk::AssessmentFile> creating = AssessmentFilesApi(client).create(assessment->id, body);
        upload.file = std::make_shared<brenk::AssessmentFile>(co_await std::move(creating));
        const QString fileId = upload.file->id;
        // Indexing has its own catch: by now the file exists in the assessment, so a failure here
        // is only logged and the file still counts as uploaded and gets attached.
        try {
          // In document mode the registered workspace does the indexing; without one, or in
          // another mode, the upload service is called directly.
          if (document && link) {
            QCoro::Task<> indexing = link->indexFile(fileId);
            co_await std::move(indexing);
          } else {
            QCoro::Task<> indexing = brenk::FileUploadService::indexFile(assessment->id, client, fileId);
            co_await std::move(indexing);
          }
        } catch (...) {
          const QString error = brenk::errorText(std::current_exception());
          brenk::logWarning(document ? QStringLiteral("Indexing failed for file %1: %2").arg(fileId, error)
                                     : QStringLiteral("AssessmentChatAdapter: indexing failed for %1: %2").arg(fileId, error));
        }
      }
      ++successes;
    } catch (...) {
      const QString error = brenk::errorText(std::current_exception());
      brenk::logError(QStringLiteral("AssessmentChatAdapter: error uploading file %1: %2").arg(file.name, error));
      // Later failures overwrite earlier ones, so the user sees the last error while the log has
      // one entry for each failed file.
      lastError = error;
    }
    // Appended for failed files too, which keeps uploads in step with picked; the index lookup at
    // the end relies on that.
    uploads.append(upload);
  }

  if (owner) {
    // Comes before the check on the widget, so the assessment's files reload even if the panel was
    // closed during the upload.
    notifyFilesChanged(*owner, assessment->id);
    if (!document && !createdImages.isEmpty()) {
      // The link is looked up again because the registered workspace may have changed during the
      // uploads.
      if (const auto current = owner->read(assessmentWorkspaceLinksProvider)->lookup(assessmentId)) {
        current->addUploadedImages(createdImages);
      }
    }
  }
  // From here on the widget is used for messages, so a widget that has gone ends the work.
  if (!viewAlive()) co_return QList<brenk::ChatAttachment>{};

  // Both messages can appear: with three files picked and one failing, the user reads "Uploaded 2
  // files successfully." and then the error.
  if (successes > 0) {
    brenk::showChatNotification(context, brenk::ChatNotifyLevel::info,
                                successes == 1 ? QStringLiteral("Uploaded 1 file successfully.")
                                               : QStringLiteral("Uploaded %1 files successfully.").arg(successes));
  }
  if (lastError) {
    brenk::showChatNotification(context, brenk::ChatNotifyLevel::error,
                                QStringLiteral("Some files failed to upload: ") + *lastError);
  }

  QList<brenk::ChatAttachment> attachments;
  for (int i = 0; i < picked->size(); ++i) {
    const brenk::PickedFile& file = picked->at(i);
    if (isAssessmentChatImageExtension(assessmentChatExtensionOf(file.name))) {
      for (const auto& image : createdImages) {
        if (image->name == file.name) {
          attachments.append(brenk::ChatAttachment{image->id, file.name, true});
          break;
        }
      }
    } else if (uploads.at(i).file) {
      attachments.append(brenk::ChatAttachment{uploads.at(i).file->id, file.name, false});
    }
  }
  co_return attachments;
}

}  // namespace kestrova
