/*
 * Packs a record's audio and its texts into one ZIP in memory. buildRecordBundle fetches the
 * audio, has recordBundleEntries collect the named parts, and compresses them on a worker thread.
 * The two name helpers turn free text and storage keys into plain file names.
 */
#include "kestrova/screens/records/record_bundle.h"

#include <QCoroFuture>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "kestrova/services/models/record_transcript_text.h"

namespace kestrova {

QString recordSafeFileName(const QString& text) {
  static const QRegularExpression forbidden(QStringLiteral(R"([\\/:*?"<>|]+)"));
  QString name = QString(text).replace(forbidden, QStringLiteral("_")).trimmed();
  if (name.isEmpty()) return QStringLiteral("recording");
  if (name.size() > 80) name.truncate(80);
  return name;
}

QString recordAudioEntryName(const QString& s3Key) {
  QString name = s3Key.section(QLatin1Char('/'), -1);
  name.replace(QLatin1Char('\\'), QLatin1Char('_'));
  name = name.trimmed();
  // A key ending in "/" has an empty last part, and "." and ".." stand for directories, so none of
  // them can name a file.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QStringLiteral("audio");
  return name;
}

QList<brenk::documents::ZipEntry> recordBundleEntries(const RecordItem& record, const QByteArray& audio) {
  QList<brenk::documents::ZipEntry> entries;
  entries.append({recordAudioEntryName(record.s3Key), audio});
  if (record.hasSummary()) entries.append({QStringLiteral("summary.md"), record.summary->toUtf8()});
  if (record.hasMindmap()) entries.append({QStringLiteral("mindmap.mmd"), record.mindmap->toUtf8()});
  const std::optional<QString> transcript = records::resolveTranscriptText(record);
  if (transcript && !transcript->isEmpty()) entries.append({QStringLiteral("transcript.txt"), transcript->toUtf8()});
  return entries;
}

// The record is taken by value because it is used again after the suspensions, when a caller's
// object might be gone.
QCoro::Task<RecordBundle> buildRecordBundle(RecordItem record) {
  const std::shared_ptr<brenk::S3Client> storage = brenk::S3Client::shared();
  if (!storage) throw brenk::StateError(QStringLiteral("No storage client is configured"));
  const QByteArray audio = co_await storage->getObject(record.s3Key);
  const QList<brenk::documents::ZipEntry> entries = recordBundleEntries(record, audio);
  // The lambda holds its own copy of the entries, so the worker does not depend on this frame's
  // local.
  QFuture<QByteArray> packing = QtConcurrent::run([entries] { return brenk::documents::writeZip(entries); });
  QByteArray bytes = co_await std::move(packing);
  co_return RecordBundle{std::move(bytes), recordSafeFileName(record.displayTitle()) + QStringLiteral(".zip")};
}

}  // namespace kestrova
