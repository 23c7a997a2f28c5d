#include "brenk_common/documents/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "brenk_common/documents/document_error.h"

namespace brenk::documents {
namespace {

QString archiveErrorText(zip_t* archive) { return QString::fromUtf8(zip_error_strerror(zip_get_error(archive))); }

// The whole content of a buffer source that a closed archive wrote into.
QByteArray sourceBytes(zip_source_t* source) {
  if (zip_source_open(source) < 0) throw DocumentError(QStringLiteral("Could not read the written ZIP container"));
  QByteArray out;
  char chunk[64 * 1024];
  for (;;) {
    const zip_int64_t n = zip_source_read(source, chunk, sizeof chunk);
    if (n < 0) {
      zip_source_close(source);
      throw DocumentError(QStringLiteral("Could not read the written ZIP container"));
    }
    if (n == 0) break;
    out.append(chunk, static_cast<qsizetype>(n));
  }
  zip_source_close(source);
  return out;
}

}  // namespace

ZipArchive::ZipArchive(const QByteArray& bytes, qint64 entryLimit) : bytes_(bytes), entryLimit_(entryLimit) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes_.constData(), static_cast<zip_uint64_t>(bytes_.size()), 0, &error);
  if (!source) {
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    throw DocumentError(QStringLiteral("Invalid ZIP container: ") + text);
  }
  archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive_) {
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    zip_source_free(source);
    throw DocumentError(QStringLiteral("Invalid ZIP container: ") + text);
  }
  zip_error_fini(&error);
}

ZipArchive::~ZipArchive() {
  if (archive_) zip_discard(archive_);
}

QStringList ZipArchive::entryNames() const {
  QStringList names;
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
    names.append(name ? QString::fromUtf8(name) : QString());
  }
  return names;
}

bool ZipArchive::contains(const QString& name) const {
  return zip_name_locate(archive_, name.toUtf8().constData(), 0) >= 0;
}

std::optional<QByteArray> ZipArchive::read(const QString& name) const {
  const QByteArray utf8 = name.toUtf8();
  const zip_int64_t index = zip_name_locate(archive_, utf8.constData(), 0);
  if (index < 0 || name.endsWith(QLatin1Char('/'))) return std::nullopt;
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) throw DocumentError(QStringLiteral("Cannot read ") + name + QStringLiteral(": ") + archiveErrorText(archive_));
  QByteArray out;
  char chunk[64 * 1024];
  for (;;) {
    const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
    if (n < 0) {
      const QString text = QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
      zip_fclose(file);
      throw DocumentError(QStringLiteral("Cannot read ") + name + QStringLiteral(": ") + text);
    }
    if (n == 0) break;
    if (out.size() + n > entryLimit_) {
      zip_fclose(file);
      throw DocumentError(name + QStringLiteral(" inflates to more than ") + QString::number(entryLimit_ / (1024 * 1024)) +
                          QStringLiteral(" MiB"));
    }
    out.append(chunk, static_cast<qsizetype>(n));
  }
  zip_fclose(file);
  return out;
}

QByteArray writeZip(const QList<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (!target) throw DocumentError(QStringLiteral("Could not create a ZIP container"));
  zip_error_init(&error);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(target);
    throw DocumentError(QStringLiteral("Could not create a ZIP container"));
  }
  zip_source_keep(target);  // still ours to read once the archive has written into it
  for (const ZipEntry& entry : entries) {
    const QByteArray name = entry.name.toUtf8();
    zip_int64_t added = -1;
    if (entry.name.endsWith(QLatin1Char('/'))) {
      added = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
    } else {
      // libzip copies the data when asked to free it; the copy lives until the archive is written.
      void* copy = malloc(static_cast<size_t>(std::max<qsizetype>(entry.content.size(), 1)));
      memcpy(copy, entry.content.constData(), static_cast<size_t>(entry.content.size()));
      zip_source_t* source = zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(entry.content.size()), 1);
      if (!source) {
        free(copy);
      } else {
        added = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (added < 0) zip_source_free(source);
      }
    }
    if (added < 0) {
      const QString text = archiveErrorText(archive);
      zip_discard(archive);
      zip_source_free(target);
      throw DocumentError(QStringLiteral("Could not add ") + entry.name + QStringLiteral(": ") + text);
    }
  }
  if (zip_close(archive) < 0) {
    const QString text = archiveErrorText(archive);
    zip_discard(archive);
    zip_source_free(target);
    throw DocumentError(QStringLiteral("Could not write the ZIP container: ") + text);
  }
  QByteArray out;
  try {
    out = sourceBytes(target);
  } catch (...) {
    zip_source_free(target);
    throw;
  }
  zip_source_free(target);
  return out;
}

QByteArray replaceZipEntry(const QByteArray& container, const QString& name, const QByteArray& content) {
  // The archive is opened read-write over a private copy of the bytes; closing it writes the new
  // container into that buffer, copying the untouched entries as they were stored.
  zip_error_t error;
  zip_error_init(&error);
  void* copy = malloc(static_cast<size_t>(std::max<qsizetype>(container.size(), 1)));
  memcpy(copy, container.constData(), static_cast<size_t>(container.size()));
  zip_source_t* buffer = zip_source_buffer_create(copy, static_cast<zip_uint64_t>(container.size()), 1, &error);
  if (!buffer) {
    free(copy);
    zip_error_fini(&error);
    throw DocumentError(QStringLiteral("Could not open the ZIP container"));
  }
  zip_t* archive = zip_open_from_source(buffer, 0, &error);
  if (!archive) {
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    zip_source_free(buffer);
    throw DocumentError(QStringLiteral("Invalid ZIP container: ") + text);
  }
  zip_error_fini(&error);
  zip_source_keep(buffer);  // still ours to read once the archive has written into it
  const QByteArray utf8 = name.toUtf8();
  const zip_int64_t index = zip_name_locate(archive, utf8.constData(), 0);
  auto fail = [&](const QString& text) {
    zip_discard(archive);
    zip_source_free(buffer);
    throw DocumentError(text);
  };
  if (index < 0) fail(QStringLiteral("No entry ") + name + QStringLiteral(" in the ZIP container"));
  void* data = malloc(static_cast<size_t>(std::max<qsizetype>(content.size(), 1)));
  memcpy(data, content.constData(), static_cast<size_t>(content.size()));
  zip_source_t* replacement = zip_source_buffer(archive, data, static_cast<zip_uint64_t>(content.size()), 1);
  if (!replacement) {
    free(data);
    fail(QStringLiteral("Could not replace ") + name);
  }
  if (zip_file_replace(archive, static_cast<zip_uint64_t>(index), replacement, 0) < 0) {
    zip_source_free(replacement);
    fail(QStringLiteral("Could not replace ") + name + QStringLiteral(": ") + archiveErrorText(archive));
  }
  if (zip_close(archive) < 0) fail(QStringLiteral("Could not write the ZIP container: ") + archiveErrorText(archive));
  QByteArray out;
  try {
    out = sourceBytes(buffer);
  } catch (...) {
    zip_source_free(buffer);
    throw;
  }
  zip_source_free(buffer);
  return out;
}

}  // namespace brenk::documents
