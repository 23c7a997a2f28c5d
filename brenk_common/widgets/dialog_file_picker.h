#pragma once

#include "brenk_common/services/file_picker_lock.h"

namespace brenk {

// The desktop's file-open dialog (QFileDialog) behind the file picker interface.
class DialogFilePicker final : public FilePicker {
 public:
  QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(FilePickRequest request) override;

  // The name filter the dialog offers for a request ("Images (*.png *.jpg ...)").
  static QString nameFilter(const FilePickRequest& request);
  // Makes it the program's picker (start-up).
  static void install();
};

}  // namespace brenk
