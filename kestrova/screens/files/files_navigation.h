#pragma once

#include <QWidget>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/providers/provider_container.h"

namespace kestrova {

// Pushes "/file-preview" for a library file (the bare item).
void openLibraryFilePreview(brenk::ProviderContainer& container, const brenk::AssessmentFile& file);
// Offers a library file's bytes through the save-file dialog ("Download failed:
// <error>" while `context` is shown); a file without a stored object does nothing.
void downloadLibraryFile(QWidget* context, const brenk::AssessmentFile& file);

}  // namespace kestrova
