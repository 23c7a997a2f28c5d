#pragma once

#include "brenk_common/services/file_download.h"

namespace brenk {

// The desktop's save-file dialog (QFileDialog, any file type) behind the downloads' interface.
class DesktopSaveFileDialog final : public SaveFileDialog {
 public:
  QCoro::Task<std::optional<QString>> pickSavePath(QString title, QString suggestedName) override;
  // Makes it the program's save-file dialog (start-up).
  static void install();
};

}  // namespace brenk
