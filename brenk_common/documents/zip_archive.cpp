/*
 * Reads ZIP containers held in memory through libzip and writes new ones into libzip buffers.
 * Reading goes through ZipArchive::open(), which checks an entry's declared sizes and returns an
 * Entry; read() collects its pieces, stream() hands them out, and both add to one count kept for
 * the archive. writeZip() and replaceZipEntry() hold a reference to the buffer source across
 * zip_close() and then copy the result out with sourceBytes(). The cleanup follows libzip's
 * ownership rule: a source passes to the archive when a call succeeds and stays with the caller
 * when it fails.
 */
#include "brenk_common/documents/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "brenk_common/documents/document_error.h"

namespace brenk::documents {
namespace {

// Must run before zip_discard(), which frees the error together with the archive. The returned
// QString is a copy and outlives both.
QString archiveErrorText(zip_t* archive) { return QString::fromUtf8(zip_error_strerror(zip_get_error(archive))); }

// The whole content of a buffer source that a closed archive wrote into.
QByteArray sourceBytes(zip_source_t* source) {
  // Closes the source again on each path but does not free it; the reference stays with the
  // caller.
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

// Divides in whole units, so the text rounds down: 1,572,864 bytes give "1 MiB".
QString byteLimitText(qint64 bytes) {
  if (bytes >= 1024 * 1024) return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MiB");
  return QString::number(bytes / 1024) + QStringLiteral(" KiB");
}

// One entry being inflated: refused up front by its declared sizes, then bounded piece by piece.
struct ZipArchive::Entry {
  zip_file_t* file = nullptr;
  QString name;
  qint64 declared = -1;  // the central directory's size, when it gives one
  qint64 limit = 0;
  qint64 totalLimit = 0;
  qint64 read = 0;
  // Shared with the archive and its other entries, so streams read in turns count towards the same
  // total.
  std::shared_ptr<qint64> inflated;
  bool done = false;

  ~Entry() {
    // The file is still null when open() throws on a declared size, before anything was opened.
    if (file) zip_fclose(file);
  }

  QByteArray next() {
    // Once the end is reached, further calls keep returning the empty piece without touching
    // libzip.
    if (done) return {};
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    const zip_int64_t n = zip_fread(file, piece.data(), static_cast<zip_uint64_t>(piece.size()));
    if (n < 0) throw DocumentError(QStringLiteral("Cannot read ") + name + QStringLiteral(": ") + QString::fromUtf8(zip_error_strerror(zip_file_get_error(file))));
    if (n == 0) {
      done = true;
      return {};
    }
    // The piece is counted before the checks, so one that crosses a limit is never handed out.
    // Reaching a limit exactly is allowed. The total counts reads, not entries: reading one entry
    // twice adds its size twice.
    read += n;
    *inflated += n;
    if (read > limit) throw DocumentError(name + QStringLiteral(" inflates to more than ") + byteLimitText(limit));
    if (declared >= 0 && read > declared) throw DocumentError(name + QStringLiteral(" inflates to more than its declared size"));
    if (*inflated > totalLimit) throw DocumentError(QStringLiteral("The container inflates to more than ") + byteLimitText(totalLimit));
    piece.truncate(static_cast<qsizetype>(n));
    return piece;
  }
};

ZipArchive::ZipArchive(const QByteArray& bytes, qint64 entryLimit)
    : bytes_(bytes), entryLimit_(entryLimit), inflated_(std::make_shared<qint64>(0)) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves ownership of the buffer with bytes_, so libzip does not free it.
  zip_source_t* source = zip_source_buffer_create(bytes_.constData(), static_cast<zip_uint64_t>(bytes_.size()), 0, &error);
  if (!source) {
    // The text belongs to the error object and has to be copied before zip_error_fini().
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    throw DocumentError(QStringLiteral("Invalid ZIP container: ") + text);
  }
  archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive_) {
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    // The failed open left the source with us, and a constructor that throws gets no destructor
    // call to clean up later.
    zip_source_free(source);
    throw DocumentError(QStringLiteral("Invalid ZIP container: ") + text);
  }
  zip_error_fini(&error);
}

ZipArchive::~ZipArchive() {
  // Closes without writing anything back and releases the source along with the archive.
  if (archive_) zip_discard(archive_);
}

QStringList ZipArchive::entryNames() const {
  QStringList names;
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
    // A name libzip cannot give becomes an empty string, so list positions still equal entry
    // indexes.
    names.append(name ? QString::fromUtf8(name) : QString());
  }
  return names;
}

bool ZipArchive::contains(const QString& name) const {
  return zip_name_locate(archive_, name.toUtf8().constData(), 0) >= 0;
}

std::shared_ptr<ZipArchive::Entry> ZipArchive::open(const QString& name) const {
  const QByteArray utf8 = name.toUtf8();
  const zip_int64_t index = zip_name_locate(archive_, utf8.constData(), 0);
  // A directory entry counts as not found here, although contains() reports it.
  if (index < 0 || name.endsWith(QLatin1Char('/'))) return nullptr;
  auto entry = std::make_shared<Entry>();
  entry->name = name;
  entry->limit = entryLimit_;
  entry->totalLimit = entryLimit_ * 4;
  entry->inflated = inflated_;
  zip_stat_t stat;
  zip_stat_init(&stat);
  // A failed stat is not an error yet: the declared size stays -1, and the limits in Entry::next()
  // still apply.
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) == 0) {
    if (stat.valid & ZIP_STAT_SIZE) {
      // Clamped before the cast, since a 64-bit unsigned size above the qint64 maximum would
      // otherwise turn negative and pass the comparison below.
      entry->declared = static_cast<qint64>(std::min<zip_uint64_t>(stat.size, std::numeric_limits<qint64>::max()));
      if (entry->declared > entryLimit_) throw DocumentError(name + QStringLiteral(" inflates to more than ") + byteLimitText(entryLimit_));
      // The declared size is at most entryLimit_ by now, which keeps this sum small. With the
      // default limit of 256 MiB the total is 1 GiB: after 900 MiB inflated, an entry declaring
      // 200 MiB is refused.
      if (*inflated_ + entry->declared > entryLimit_ * 4) {
        throw DocumentError(QStringLiteral("The container inflates to more than ") + byteLimitText(entryLimit_ * 4));
      }
    }
    // Entries of up to 64 KiB skip the ratio test. Above that, 2,097,152 bytes from 1,000 stored
    // give 2,097, more than 1,100, and are refused. The max() avoids dividing by a stored size of
    // zero.
    if ((stat.valid & ZIP_STAT_SIZE) && (stat.valid & ZIP_STAT_COMP_SIZE) && (stat.valid & ZIP_STAT_COMP_METHOD) &&
        stat.comp_method == ZIP_CM_DEFLATE && stat.size > 64 * 1024 && stat.size / std::max<zip_uint64_t>(stat.comp_size, 1) > kMaxDeflateRatio) {
      throw DocumentError(name + QStringLiteral(" claims to inflate to more than deflate can give"));
    }
  }
  entry->file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!entry->file) throw DocumentError(QStringLiteral("Cannot read ") + name + QStringLiteral(": ") + archiveErrorText(archive_));
  return entry;
}

std::optional<QByteArray> ZipArchive::read(const QString& name) const {
  const std::shared_ptr<Entry> entry = open(name);
  if (!entry) return std::nullopt;
  QByteArray out;
  // A declared size is a promise only; the reservation stays modest whatever it says.
  if (entry->declared > 0) out.reserve(static_cast<qsizetype>(std::min<qint64>(entry->declared, 16 * 1024 * 1024)));
  // Relies on next() returning an empty piece only at the end; failures arrive as exceptions, so a
  // partial result is never returned.
  for (QByteArray piece = entry->next(); !piece.isEmpty(); piece = entry->next()) out.append(piece);
  return out;
}

std::optional<std::function<QByteArray()>> ZipArchive::stream(const QString& name) const {
  std::shared_ptr<Entry> entry = open(name);
  if (!entry) return std::nullopt;
  // The lambda keeps the Entry alive, and the file closes with the last copy of the function.
  // Copies share one read position.
  return [entry] { return entry->next(); };
}

QByteArray writeZip(const QList<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  // Starts as an empty buffer that libzip allocates and grows while the archive is written.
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
      // A name ending in "/" becomes a directory, and the content of its ZipEntry is ignored.
      added = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
    } else {
      // libzip copies the data when asked to free it; the copy lives until the archive is written.
      void* copy = malloc(static_cast<size_t>(std::max<qsizetype>(entry.content.size(), 1)));
      memcpy(copy, entry.content.constData(), static_cast<size_t>(entry.content.size()));
      // The last argument hands the copy to the source, which frees it. If no source was made, the
      // copy is still ours to free.
      zip_source_t* source = zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(entry.content.size()), 1);
      if (!source) {
        free(copy);
      } else {
        // With ZIP_FL_OVERWRITE, a file name that occurs twice keeps the later content instead of
        // failing.
        added = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (added < 0) zip_source_free(source);
      }
    }
    if (added < 0) {
      // The text is taken before the discard. Then two references go: the archive's with
      // zip_discard(), ours with zip_source_free().
      const QString text = archiveErrorText(archive);
      zip_discard(archive);
      zip_source_free(target);
      throw DocumentError(QStringLiteral("Could not add ") + entry.name + QStringLiteral(": ") + text);
    }
  }
  // The entries are compressed and written only here. A failed close leaves the archive open, so
  // it still has to be discarded.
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
    // The archive is gone after the successful close; the reference from zip_source_keep() is the
    // last one and must be released on both ways out.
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
  // From here on the source owns the copy, so later failures free the source and not the copy.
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
  // Use only while the archive is open. Callers build the text first, so archiveErrorText() has
  // read the error before the discard destroys it.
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
  // On success the archive owns the replacement. On failure it is still ours, and has to go before
  // fail() throws.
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
