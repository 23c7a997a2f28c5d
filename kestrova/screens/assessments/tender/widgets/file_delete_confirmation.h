#pragma once

#include <QString>
#include <functional>

#include "brenk_common/models/assessment_file.h"

namespace kestrova {

class ConfirmationDialog;

// "Delete File": asks whether the file (by name, else "this file") should go, with `detail`
// below the question (as a smaller note in the error colour when `detailAsNote`). The dialog
// opens at once and deletes itself; `onConfirmed` runs only after "Delete" was pressed.
ConfirmationDialog* confirmFileDelete(QWidget* context, const brenk::AssessmentFile& file, const QString& detail,
                                      bool detailAsNote, std::function<void()> onConfirmed);

}  // namespace kestrova
