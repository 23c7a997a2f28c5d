#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova::lineitems {

// The page values of the estimation tab for the file it shows: the recorded file id, the page
// count and the sheet names. Reports from a viewer count only for the recorded file while it is
// still the selected one.
class EstimationTabState {
 public:
  // A different file (to or from none included) resets: no sheet names, the file's page count
  // (1 without a file or a count) and the new id recorded. The same file changes nothing.
  // True when the state was reset.
  bool selectFile(const std::optional<QString>& fileId, std::optional<qint64> totalPages);
  // Applied only when `reportingFileId` is the recorded file; true when applied.
  bool handleTotalPagesChanged(const QString& reportingFileId, int count);
  // Sets the names and the page count (the number of names).
  bool handleSheetNamesChanged(const QString& reportingFileId, const QStringList& names);

  const std::optional<QString>& recordedFileId() const { return fileId_; }
  int pageCount() const { return pageCount_; }
  const std::optional<QStringList>& sheetNames() const { return sheetNames_; }

 private:
  bool concernsRecordedFile(const QString& reportingFileId) const { return fileId_ && *fileId_ == reportingFileId; }

  std::optional<QString> fileId_;
  int pageCount_ = 1;
  std::optional<QStringList> sheetNames_;
};

}  // namespace kestrova::lineitems
