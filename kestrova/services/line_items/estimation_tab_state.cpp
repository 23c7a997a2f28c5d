/*
 * Ties a page count and sheet names to one recorded file: selecting another file resets them, and
 * viewer reports that name a different file are dropped.
 */
#include "kestrova/services/line_items/estimation_tab_state.h"

namespace kestrova::lineitems {

bool EstimationTabState::selectFile(const std::optional<QString>& fileId, std::optional<qint64> totalPages) {
  // Returning early keeps a page count the viewer has reported when the same file is selected
  // again with another `totalPages`.
  if (fileId == fileId_ && (fileId_ || pageCount_ == 1)) return false;
  fileId_ = fileId;
  sheetNames_.reset();
  pageCount_ = fileId && totalPages && *totalPages > 0 ? static_cast<int>(*totalPages) : 1;
  return true;
}

bool EstimationTabState::handleTotalPagesChanged(const QString& reportingFileId, int count) {
  if (!concernsRecordedFile(reportingFileId)) return false;
  pageCount_ = count;
  return true;
}

bool EstimationTabState::handleSheetNamesChanged(const QString& reportingFileId, const QStringList& names) {
  if (!concernsRecordedFile(reportingFileId)) return false;
  sheetNames_ = names;
  pageCount_ = static_cast<int>(names.size());
  return true;
}

}  // namespace kestrova::lineitems
