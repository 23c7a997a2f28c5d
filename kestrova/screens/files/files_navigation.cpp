/*
 * Takes a library file to the preview route or to a download that runs in the background after the
 * caller has returned.
 */
#include "kestrova/screens/files/files_navigation.h"

#include <QPointer>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/screens/files/file_viewer_item.h"
#include "kestrova/screens/files/files_operations.h"
#include "kestrova/services/files/files_library_rules.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

void openLibraryFilePreview(brenk::ProviderContainer& container, const brenk::AssessmentFile& file) {
  const std::shared_ptr<AppRouter> router = container.read(authRouterProvider);
  if (router) router->push(QStringLiteral("/file-preview"), std::any(FileViewerItem::fromAssessmentFile(file)));
}

void downloadLibraryFile(QWidget* context, const brenk::AssessmentFile& file) {
  // An object with an empty key has nothing to fetch, so it is treated like a missing one.
  if (!file.file || file.file->key.isEmpty()) return;
  // A null name and an empty one both fall back to a name derived from the storage key.
  const QString name = file.name && !file.name->isEmpty() ? *file.name : fileNameFromKey(file.file->key);
  brenk::spawn([](QPointer<QWidget> context, brenk::S3Object object, QString name) -> QCoro::Task<> {
    try {
      co_await downloadStoredObject(object, name);
    } catch (const std::exception& error) {
      // The widget may have been destroyed or hidden during the download, and then the failure
      // goes unreported.
      if (context && context->isVisible()) showErrorToast(context, QStringLiteral("Download failed: ") + brenk::errorText(error));
    }
  }(QPointer<QWidget>(context), *file.file, name));
}

}  // namespace kestrova
