#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/date_time.h"

namespace kestrova {

// One voice record of the signed-in user. The record is a file record of the service (an
// assessment file holding the audio), which an assessment can take in as one of its documents.
struct RecordItem {
  QString id;                          // the record's address ("/records/<id>"): see recordIdOfKey
  QString fileId;                      // the id of the record's file record
  std::optional<QString> name;
  std::optional<QString> transcript;   // JSON text
  std::optional<QString> summary;
  std::optional<qint64> sizeBytes;
  std::optional<brenk::DateTime> createdAt;

  // Reads a file record of the records listing; none when it has no stored object key.
  static std::optional<RecordItem> fromAssessmentFile(const brenk::AssessmentFile& file);
  // The last "/"-separated part of the stored object's key without its extension: ".ogg", ".m4a"
  // or ".wav" when it ends so, else from the last "." on.
  static QString recordIdOfKey(const QString& key);

  bool hasTranscript() const { return transcript && !transcript->isEmpty(); }
  bool hasSummary() const { return summary && !summary->isEmpty(); }
  // "MMM d, yyyy · h:mm a" in local time, or "Unknown date".
  QString displayDate() const;
  // The record's name, unless it is empty or the recorder's default "Voice Recording"; otherwise
  // "Recording " and the first 8 characters of the file id.
  QString displayTitle() const;
  // "" without a size, "<n> KB" (whole kilobytes) below 1024 KB, else "<n.n> MB".
  QString displaySize() const;
};

// The user's voice records (GET "/go-api/user/records", the "records" list of file records),
// newest first (a record without a creation time counts as 1970-01-01), records without a
// stored object skipped. Empty while nobody is signed in; a failed load is logged and gives an
// empty list.
extern const brenk::FutureProvider<QList<RecordItem>> recordsListProvider;

}  // namespace kestrova
