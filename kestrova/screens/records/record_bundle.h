#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include "brenk_common/documents/zip_archive.h"
#include "kestrova/services/providers/records_providers.h"

namespace kestrova {

// A record's download: the ZIP container and the name to save it under.
struct RecordBundle {
  QByteArray bytes;
  QString fileName;
};

// Every run of \ / : * ? " < > | becomes one "_", the result is trimmed, an empty one becomes
// "recording" and a longer one keeps its first 80 characters.
QString recordSafeFileName(const QString& text);

// The audio's entry name: the last "/"-separated part of the key as a bare file name ("audio"
// when nothing usable is left).
QString recordAudioEntryName(const QString& s3Key);

// The bundle's entries in order: the audio (always), "summary.md" with a summary, "mindmap.mmd"
// with a mind map and "transcript.txt" with a transcript text; texts in UTF-8.
QList<brenk::documents::ZipEntry> recordBundleEntries(const RecordItem& record, const QByteArray& audio);

// Downloads the record's audio from storage and builds the container off the UI thread; a failed
// download fails the whole bundle.
QCoro::Task<RecordBundle> buildRecordBundle(RecordItem record);

}  // namespace kestrova
