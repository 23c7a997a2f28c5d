#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/s3_object.h"
#include "brenk_common/services/picked_file.h"

namespace vorta {

// One file of any type with its bytes, through the program's one file picker; none when the
// picker was cancelled, gave no file or was already open.
QCoro::Task<std::optional<brenk::PickedFile>> pickAttachmentFile();
// Several files; the empty list for none.
QCoro::Task<QList<brenk::PickedFile>> pickAttachmentFiles();

// Loads the stored object's bytes (memory, cache or download), then lets the user save them
// through the program's save-file dialog with the suggested name: the chosen path, or none when
// the dialog was closed. Failures of the load or of the write reach the caller.
QCoro::Task<std::optional<QString>> saveS3ObjectWithDialog(std::shared_ptr<brenk::S3Object> object,
                                                           QString suggestedName);

}  // namespace vorta
