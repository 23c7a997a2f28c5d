/*
 * Loads the signed-in user's voice records and turns each one into a RecordItem that the screens
 * can show. loadRecordsList waits for the user, fetches the listing, reads every entry separately
 * through readListedRecord and RecordItem::fromAssessmentFile, and sorts the result. The display
 * methods make text from the optional fields and have an answer for each missing value. Audio is
 * not part of the listing: presignRecordAudio gets an address for one stored key on request.
 */
#include "kestrova/services/providers/records_providers.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/providers/service_calls.h"

using namespace brenk;

namespace kestrova {

// A missing status is treated as notStarted, which has no case of its own and so ends as unknown,
// like any other value not named here.
RecordStatus recordStatusOf(const std::optional<ProcessingStatus>& status) {
  switch (status.value_or(ProcessingStatus::notStarted)) {
    case ProcessingStatus::queued:
    case ProcessingStatus::inPreProcessing:
    case ProcessingStatus::inProgress:
    case ProcessingStatus::indexing:
    case ProcessingStatus::summarizing:
    case ProcessingStatus::preprocessed: return RecordStatus::processing;
    case ProcessingStatus::succeeded: return RecordStatus::completed;
    case ProcessingStatus::errored:
    case ProcessingStatus::cancelled:
    case ProcessingStatus::expired: return RecordStatus::failed;
    default: return RecordStatus::unknown;
  }
}

std::optional<RecordItem> RecordItem::fromAssessmentFile(const AssessmentFile& file) {
  // This check upholds the rule that s3Key is never empty, and the lines below rely on it when
  // they dereference file.file.
  if (!file.file || file.file->key.isEmpty()) return std::nullopt;
  RecordItem item;
  item.id = recordIdOfKey(file.file->key);
  item.s3Key = file.file->key;
  item.fileId = file.id;
  item.assessmentFile = file;
  item.transcriptJson = file.transcriptJson;
  item.summary = file.summary;
  item.mindmap = file.mindmap;
  item.sizeBytes = file.file->size;
  item.createdAt = file.createdAt;
  item.status = recordStatusOf(file.status);
  // Leaving the title unset for the exact text "Voice Recording" makes displayTitle fall back to
  // the id, which tells such records apart.
  if (file.name && !file.name->isEmpty() && *file.name != QLatin1String("Voice Recording")) item.title = file.name;
  item.durationSec = file.durationSec;
  item.errorMessage = file.errorMessage;
  return item;
}

QString RecordItem::recordIdOfKey(const QString& key) {
  // A key without "/" is taken whole. For example "audio/42/take.1.ogg" gives "take.1", since only
  // the final extension goes, and a name without a dot stays as it is.
  const QString name = key.section(QLatin1Char('/'), -1);
  for (const char* extension : {".ogg", ".m4a", ".wav"}) {
    if (name.endsWith(QLatin1String(extension))) return name.chopped(qsizetype(qstrlen(extension)));
  }
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

QString RecordItem::displayDate() const {
  if (!createdAt) return QStringLiteral("Unknown date");
  const QDateTime local = createdAt->toQDateTime().toLocalTime();
  // The C locale keeps month names and AM/PM in English whatever the system language is.
  return QLocale::c().toString(local, QStringLiteral("MMM d, yyyy \u00b7 h:mm AP"));
}

QString RecordItem::displayTitle() const {
  if (title && !title->isEmpty()) return *title;
  return QStringLiteral("Recording ") + id.left(8);
}

QString RecordItem::displaySize() const {
  if (!sizeBytes) return QString();
  // The unit is chosen before rounding: 400 bytes give "0 KB", 1048575 bytes still give "1024 KB",
  // and 1572864 bytes are 1536 KB and give "1.5 MB".
  const double kilobytes = double(*sizeBytes) / 1024.0;
  if (kilobytes < 1024.0) return QString::number(kilobytes, 'f', 0) + QStringLiteral(" KB");
  return QString::number(kilobytes / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

QString RecordItem::displayDuration() const {
  if (!durationSec) return QString();
  // Rounding comes before the split into minutes and seconds, so 59.6 becomes 60 and shows as
  // "01:00" instead of "00:60".
  const qint64 seconds = qint64(std::llround(*durationSec));
  return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

namespace {

// A record that cannot be read is left out with an error line; the others stay.
std::optional<AssessmentFile> readListedRecord(const Json& json) {
  // Catching per entry keeps one malformed record from failing the whole listing; the empty result
  // is skipped by the loop in loadRecordsList.
  try {
    return AssessmentFile::fromJson(json);
  } catch (...) {
    logError(QStringLiteral("[recordsList] ERROR: skipping a record that cannot be read: ") +
             errorText(std::current_exception()));
    return std::nullopt;
  }
}

QCoro::Task<QList<RecordItem>> loadRecordsList(Ref& ref) {
  // Awaited outside the try block, so a failure to get the user reaches the caller instead of
  // looking like an empty list.
  const std::shared_ptr<User> user = co_await ref.watchFuture(authControllerProvider);
  if (!user) co_return QList<RecordItem>();
  QList<RecordItem> records;
  QString failureText;
  try {
    const auto http = co_await ref.readFuture(httpClientControllerProvider);
    const ServiceCalls calls(http);
    const QString address = calls.url({"user", "records"});
    const QString operation = QStringLiteral("getUserRecords");
    const HttpResponse response = co_await calls.get(address, operation);
    const Json object = reply::object(response, "user records");
    for (const std::optional<AssessmentFile>& file :
         reply::listAt<std::optional<AssessmentFile>>(object, "records", &readListedRecord)) {
      if (!file) continue;
      if (std::optional<RecordItem> item = RecordItem::fromAssessmentFile(*file)) records.append(std::move(*item));
    }
  } catch (...) {
    failureText = errorText(std::current_exception());
  }
  // Records gathered before the failure are dropped too: the caller gets an empty list, not a
  // partial one.
  if (!failureText.isEmpty()) {
    logError(QStringLiteral("[recordsList] ERROR: ") + failureText + QStringLiteral("\nstacktrace: (not available)"));
    co_return QList<RecordItem>();
  }
  const qint64 epochLocal = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
  const auto timeOf = [epochLocal](const RecordItem& item) {
    return item.createdAt ? item.createdAt->toQDateTime().toMSecsSinceEpoch() : epochLocal;
  };
  // Records with equal times keep the order in which the service listed them.
  std::stable_sort(records.begin(), records.end(),
                   [&](const RecordItem& a, const RecordItem& b) { return timeOf(a) > timeOf(b); });
  co_return QList<RecordItem>(records);
}

// The key is taken by value because the coroutine still needs it after suspending, when a caller's
// string might be gone. Without a storage client the request fails with a StateError rather than
// giving an empty address.
QCoro::Task<QString> presignRecordAudio(Ref&, QString key) {
  const std::shared_ptr<S3Client> storage = S3Client::shared();
  if (!storage) throw StateError(QStringLiteral("No storage client is configured"));
  QString address = co_await storage->presignedGetUrl(key, 3600);
  co_return address;
}

}  // namespace

const FutureProvider<QList<RecordItem>> recordsListProvider(QStringLiteral("recordsListProvider"), &loadRecordsList);

const FutureProviderFamily<QString, QString> recordAudioUrlProvider(QStringLiteral("recordAudioUrlProvider"),
                                                                    &presignRecordAudio);

}  // namespace kestrova
