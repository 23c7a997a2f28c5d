#include "kestrova/services/providers/records_providers.h"

#include <QLocale>
#include <algorithm>
#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/providers/service_calls.h"

using namespace brenk;

namespace kestrova {

std::optional<RecordItem> RecordItem::fromAssessmentFile(const AssessmentFile& file) {
  if (!file.file || file.file->key.isEmpty()) return std::nullopt;
  RecordItem item;
  item.id = recordIdOfKey(file.file->key);
  item.fileId = file.id;
  item.name = file.name;
  item.transcript = file.transcriptJson;
  item.summary = file.summary;
  item.sizeBytes = file.file->size;
  item.createdAt = file.createdAt;
  return item;
}

QString RecordItem::recordIdOfKey(const QString& key) {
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
  return QLocale::c().toString(local, QStringLiteral("MMM d, yyyy \u00b7 h:mm AP"));
}

QString RecordItem::displayTitle() const {
  if (name && !name->isEmpty() && *name != QLatin1String("Voice Recording")) return *name;
  return QStringLiteral("Recording ") + fileId.left(8);
}

QString RecordItem::displaySize() const {
  if (!sizeBytes) return QString();
  const double kilobytes = double(*sizeBytes) / 1024.0;
  if (kilobytes < 1024.0) return QString::number(qint64(kilobytes)) + QStringLiteral(" KB");
  return QString::number(kilobytes / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

namespace {

QCoro::Task<QList<RecordItem>> loadRecordsList(Ref& ref) {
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
    for (const AssessmentFile& file : reply::listAt<AssessmentFile>(object, "records", &AssessmentFile::fromJson)) {
      if (std::optional<RecordItem> item = RecordItem::fromAssessmentFile(file)) records.append(std::move(*item));
    }
  } catch (...) {
    failureText = errorText(std::current_exception());
  }
  if (!failureText.isEmpty()) {
    logError(QStringLiteral("[recordsList] Error fetching records: ") + failureText);
    co_return QList<RecordItem>();
  }
  const auto timeOf = [](const RecordItem& item) { return item.createdAt ? item.createdAt->toQDateTime().toMSecsSinceEpoch() : 0; };
  std::stable_sort(records.begin(), records.end(),
                   [&](const RecordItem& a, const RecordItem& b) { return timeOf(a) > timeOf(b); });
  co_return QList<RecordItem>(records);
}

}  // namespace

const FutureProvider<QList<RecordItem>> recordsListProvider(QStringLiteral("recordsListProvider"), &loadRecordsList);

}  // namespace kestrova
