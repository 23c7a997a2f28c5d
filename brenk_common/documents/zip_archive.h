#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct zip;

namespace brenk::documents {

// The largest number of bytes one entry may inflate to before its read fails.
inline constexpr qint64 kDefaultEntryLimit = 256LL * 1024 * 1024;

// A ZIP container read from memory. Reads of an entry are bounded by the bytes actually
// inflated, whatever sizes the container claims, so a compression bomb fails clearly.
// Failures are DocumentError.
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

 private:
  QByteArray bytes_;  // libzip reads from this buffer for the archive's life
  qint64 entryLimit_;
  zip* archive_ = nullptr;
};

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
