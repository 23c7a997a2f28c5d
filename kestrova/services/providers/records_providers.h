#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/date_time.h"

namespace kestrova {

enum class RecordStatus { processing, completed, failed, unknown };

// The record status of a file record's processing status: the pipeline's steps are
// processing, SUCCEEDED is completed, ERRORED, CANCELLED and EXPIRED are failed.
RecordStatus recordStatusOf(const std::optional<brenk::ProcessingStatus>& status);

// One voice record of the signed-in user. The record is a file record of the service (an
// assessment file holding the audio), which an assessment can take in as one of its documents.
struct RecordItem {
  QString id;      // the record's address ("/records/<id>"): see recordIdOfKey
  QString s3Key;   // the stored audio's key (never empty)
  QString fileId;  // the id of the record's file record
  brenk::AssessmentFile assessmentFile;
  std::optional<QString> transcriptJson;  // the diarized transcript as JSON text
  std::optional<QString> summary;
  std::optional<QString> mindmap;
  std::optional<qint64> sizeBytes;
  std::optional<brenk::DateTime> createdAt;
  RecordStatus status = RecordStatus::unknown;
  std::optional<QString> title;  // the record's name, unless empty or the recorder's "Voice Recording"
  std::optional<double> durationSec;
  std::optional<QString> errorMessage;

  // Reads a file record of the records listing; none when it has no stored object key.
  static std::optional<RecordItem> fromAssessmentFile(const brenk::AssessmentFile& file);
  // The last "/"-separated part of the stored object's key without its extension: ".ogg", ".m4a"
  // or ".wav" when it ends so, else from the last "." on.
  static QString recordIdOfKey(const QString& key);

  bool hasTranscript() const { return hasDiarizedTranscript(); }
  bool hasDiarizedTranscript() const { return transcriptJson && !transcriptJson->isEmpty(); }
  bool hasSummary() const { return summary && !summary->isEmpty(); }
  bool hasMindmap() const { return mindmap && !mindmap->trimmed().isEmpty(); }
  // "MMM d, yyyy · h:mm a" in local time, or "Unknown date".
  QString displayDate() const;
  // The title, else "Recording " and the first 8 characters of the address.
  QString displayTitle() const;
  // "" without a size, "<n> KB" (rounded) below 1024 KB, else "<n.n> MB".
  QString displaySize() const;
  // "" without a duration, else the rounded seconds as "MM:SS" (minutes unlimited: "125:30").
  QString displayDuration() const;
};

// The user's voice records (GET "/go-api/user/records", the "records" list of file records),
// newest first (a record without a creation time counts as 1970-01-01), records without a
// stored object skipped, and a record that cannot be read skipped with an error line. Empty
// while nobody is signed in; a failed load is logged and gives an empty list.
extern const brenk::FutureProvider<QList<RecordItem>> recordsListProvider;

// A pre-signed GET address of a stored audio object (by key), valid for an hour.
extern const brenk::FutureProviderFamily<QString, QString> recordAudioUrlProvider;

}  // namespace kestrova
