#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/files/file_sharing_operations.h"

namespace kestrova {

// The share dialog of one library file: the people who hold a role on it, with adding, removing
// and changing roles when `canManage`; `onChanged` runs after each successful change.
QCoro::Task<> showAssessmentFileShareDialog(QWidget* context, brenk::ProviderContainer& container, bool canManage,
                                            std::shared_ptr<brenk::AssessmentFile> file, std::function<void()> onChanged);
// The same for several files at once: each person listed once, changes made on every file.
QCoro::Task<> showAssessmentFileBatchShareDialog(QWidget* context, brenk::ProviderContainer& container, bool canManage,
                                                 SharedFiles files, std::function<void()> onChanged);
// The item name the dialogs are titled with: the file's name ("this file" for one nameless file
// alone, "file" in a batch of one), or "<n> files".
QString shareItemName(const SharedFiles& files, bool batch);

}  // namespace kestrova
