#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct zip;

namespace brenk::documents {

// The largest number of bytes one entry may inflate to before its read fails; all entries of one
// container together may inflate to four times as much.
inline constexpr qint64 kDefaultEntryLimit = 256LL * 1024 * 1024;
// No deflated entry can honestly claim to inflate to more than this many times its stored size.
inline constexpr qint64 kMaxDeflateRatio = 1100;

// A ZIP container read from memory. An entry is refused before it is inflated when its declared
// size passes the limit or its declared sizes are impossible, and while it is inflated once it
// passes the limit or its declared size, so a compression bomb fails at once and clearly.
// The central directory is trusted as far as it can be read (local headers that disagree with it
// are no reason to refuse). Failures are DocumentError.
class ZipArchive {
 public:
  // Opens the bytes; fails with "Invalid ZIP container: <reason>".
  explicit ZipArchive(const QByteArray& bytes, qint64 entryLimit = kDefaultEntryLimit);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // Entry names in container order (directories end with "/").
  QStringList entryNames() const;
  bool contains(const QString& name) const;
  // The inflated bytes of the file entry of that exact name; none when there is no such entry.
  std::optional<QByteArray> read(const QString& name) const;
  // The same bytes handed out piece by piece (an empty piece ends them); none when there is no
  // such entry. The source must not outlive the archive.
  std::optional<std::function<QByteArray()>> stream(const QString& name) const;

 private:
  struct Entry;
  std::shared_ptr<Entry> open(const QString& name) const;

  QByteArray bytes_;  // libzip reads from this buffer for the archive's life
  qint64 entryLimit_;
  std::shared_ptr<qint64> inflated_;  // bytes inflated by all reads so far
  zip* archive_ = nullptr;
};

// "<n> MiB" or "<n> KiB", for the limits in messages.
QString byteLimitText(qint64 bytes);

// One entry of a container to write.
struct ZipEntry {
  QString name;
  QByteArray content;
};

// A new container holding the entries in order, deflated.
QByteArray writeZip(const QList<ZipEntry>& entries);

// The container with the content of the file entry `name` replaced; every other entry is copied
// as it was stored, in the same order. Fails when there is no such entry.
QByteArray replaceZipEntry(const QByteArray& container, const QString& name, const QByteArray& content);

}  // namespace brenk::documents
