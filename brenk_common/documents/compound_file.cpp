/*
 * Opens a compound file held in memory and returns streams of its root storage by name. The
 * constructor works in a fixed order, because each step needs the one before: header, allocation
 * table, directory, then the mini allocation table and mini stream, which are themselves stored in
 * ordinary sectors. Each table entry gives the number of the sector that follows, and chain()
 * walks these links for both sector sizes. Lookups then walk the directory tree under the root
 * entry and read the stream found through chain().
 */
#include "brenk_common/documents/compound_file.h"

#include <QList>
#include <QSet>
#include <QtEndian>
#include <algorithm>

#include "brenk_common/documents/document_error.h"

namespace brenk::documents {
namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoStream = 0xFFFFFFFF;
// Larger values are markers, not sector numbers, so meeting one ends a chain.
constexpr quint32 kLastRegularSector = 0xFFFFFFFA;

[[noreturn]] void failCompound(const QString& reason) { throw DocumentError(QStringLiteral("Invalid compound file: ") + reason); }

// These two readers check no bounds; the caller must know that the bytes are there.
quint16 u16(const QByteArray& bytes, qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }
quint32 u32(const QByteArray& bytes, qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

}  // namespace

bool CompoundFile::hasSignature(const QByteArray& bytes) {
  static const QByteArray signature = QByteArray::fromHex("D0CF11E0A1B11AE1");
  return bytes.startsWith(signature);
}

CompoundFile::CompoundFile(QByteArray bytes) : bytes_(std::move(bytes)) {
  // With 512 bytes present, the header reads below stay inside the data; the last of the 109 table
  // slots ends exactly at byte 512.
  if (!hasSignature(bytes_) || bytes_.size() < 512) failCompound(QStringLiteral("no header"));
  const int shift = u16(bytes_, 0x1E);
  const int miniShift = u16(bytes_, 0x20);
  if (shift != 9 && shift != 12) failCompound(QStringLiteral("unknown sector size"));
  if (miniShift < 6 || miniShift >= shift) failCompound(QStringLiteral("unknown mini sector size"));
  sectorSize_ = 1 << shift;
  miniSectorSize_ = 1 << miniShift;
  miniCutoff_ = u32(bytes_, 0x38);
  // The header takes the place of one sector, and a partial last sector counts: 2000 bytes with
  // 512-byte sectors give 3.
  const qsizetype sectorCount = std::max<qsizetype>(0, (bytes_.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_);
  const int perSector = sectorSize_ / 4;

  // The sectors of the allocation table: 109 in the header, the rest in the DIFAT chain.
  QList<quint32> fatSectors;
  const quint32 fatCount = u32(bytes_, 0x2C);
  // Checked first, so that a wild count in the header cannot drive the loops and the reservation
  // below.
  if (fatCount > static_cast<quint32>(sectorCount)) failCompound(QStringLiteral("allocation table larger than the file"));
  for (int i = 0; i < 109 && static_cast<quint32>(fatSectors.size()) < fatCount; ++i) fatSectors.append(u32(bytes_, 0x4C + 4 * i));
  quint32 difat = u32(bytes_, 0x44);
  QSet<quint32> seen;
  while (static_cast<quint32>(fatSectors.size()) < fatCount && difat <= kLastRegularSector) {
    if (difat >= static_cast<quint32>(sectorCount) || seen.contains(difat)) failCompound(QStringLiteral("broken DIFAT chain"));
    seen.insert(difat);
    const qsizetype base = (static_cast<qsizetype>(difat) + 1) * sectorSize_;
    for (int i = 0; i < perSector - 1 && static_cast<quint32>(fatSectors.size()) < fatCount; ++i) fatSectors.append(u32(bytes_, base + 4 * i));
    // The last slot links to the next DIFAT sector: with 512-byte sectors, 127 slots name table
    // sectors and the one at byte 508 is the link.
    difat = u32(bytes_, base + 4 * (perSector - 1));
  }
  fat_.reserve(fatSectors.size() * perSector);
  for (const quint32 sector : fatSectors) {
    if (sector >= static_cast<quint32>(sectorCount)) failCompound(QStringLiteral("allocation table outside the file"));
    const qsizetype base = (static_cast<qsizetype>(sector) + 1) * sectorSize_;
    // The sector count includes a partial last sector, so a number in range may still lack some of
    // its bytes.
    if (base + sectorSize_ > bytes_.size()) failCompound(QStringLiteral("allocation table outside the file"));
    for (int i = 0; i < perSector; ++i) fat_.append(u32(bytes_, base + 4 * i));
  }

  // The directory: 128 bytes per entry.
  const QByteArray directory = chain(u32(bytes_, 0x30), std::nullopt, false);
  for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
    Entry entry;
    const int nameBytes = std::min<int>(u16(directory, at + 64), 64);
    // The stored length is in bytes and includes the terminator: "Root Entry" has 22, giving 22 /
    // 2 - 1 = 10 characters. A length of 0 gives an empty name.
    const int chars = std::max(0, nameBytes / 2 - 1);
    entry.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(directory.constData() + at), chars);
    entry.type = static_cast<unsigned char>(directory.at(at + 66));
    entry.left = u32(directory, at + 68);
    entry.right = u32(directory, at + 72);
    entry.child = u32(directory, at + 76);
    entry.start = u32(directory, at + 116);
    entry.size = u32(directory, at + 120);
    // The upper half of the size is used only with 4096-byte sectors; with 512-byte sectors it is
    // ignored.
    if (sectorSize_ == 4096) entry.size |= static_cast<quint64>(u32(directory, at + 124)) << 32;
    // Entries of every type are kept, because left, right and child refer to entries by their
    // position in this list.
    entries_.append(entry);
  }
  if (entries_.isEmpty() || entries_.first().type != 5) failCompound(QStringLiteral("no root entry"));

  // The mini stream and its allocation table, for the small streams.
  const QByteArray miniFat = chain(u32(bytes_, 0x3C), std::nullopt, false);
  for (qsizetype at = 0; at + 4 <= miniFat.size(); at += 4) miniFat_.append(u32(miniFat, at));
  // The root entry's own start and size describe the mini stream. It has to be loaded before
  // chain() is called with mini set, which takes its bytes from here.
  miniStream_ = chain(entries_.first().start, entries_.first().size, false);
}

// Without a declared size the chain runs until a marker; with one it stops as soon as enough bytes
// are collected.
QByteArray CompoundFile::chain(quint32 start, std::optional<quint64> declared, bool mini) const {
  const QList<quint32>& table = mini ? miniFat_ : fat_;
  const int unit = mini ? miniSectorSize_ : sectorSize_;
  const qsizetype available = mini ? miniStream_.size() : bytes_.size();
  // Comes before the reservation, so a false size cannot ask for more memory than the source
  // holds.
  if (declared && *declared > static_cast<quint64>(available)) failCompound(QStringLiteral("a stream larger than the file"));
  QByteArray out;
  if (declared && *declared == 0) return out;
  if (declared) out.reserve(static_cast<qsizetype>(*declared));
  quint32 sector = start;
  qsizetype steps = 0;
  while (sector <= kLastRegularSector && (!declared || static_cast<quint64>(out.size()) < *declared)) {
    // A chain can visit each sector once; a longer one loops.
    if (++steps > table.size()) failCompound(QStringLiteral("a sector chain loops"));
    // Ordinary sectors are counted from behind the header, mini sectors from the start of the mini
    // stream: sector 2 lies at 3 * 512 = 1536, mini sector 2 at 2 * 64 = 128.
    const qsizetype offset = mini ? static_cast<qsizetype>(sector) * unit : (static_cast<qsizetype>(sector) + 1) * unit;
    if (sector >= static_cast<quint32>(table.size()) || offset + unit > available) {
      // The last sector of a file is often cut short.
      if (offset < available && !mini) {
        out.append((mini ? miniStream_ : bytes_).constData() + offset, available - offset);
        break;
      }
      failCompound(QStringLiteral("a sector outside the file"));
    }
    out.append((mini ? miniStream_ : bytes_).constData() + offset, unit);
    sector = table.at(sector);
  }
  if (declared) {
    // Reached with too few bytes when a marker came early or the file ended inside the last
    // sector. Otherwise the padding is cut off: 5000 declared bytes fill ten 512-byte sectors, and
    // 120 of the 5120 bytes go.
    if (static_cast<quint64>(out.size()) < *declared) failCompound(QStringLiteral("a stream cut short"));
    out.truncate(static_cast<qsizetype>(*declared));
  }
  return out;
}

// Only sibling links are followed, never the child of a storage below the root, so nested streams
// are not found.
QList<quint32> CompoundFile::rootChildren() const {
  // The root's children form a tree through their left and right links.
  QList<quint32> found;
  QList<quint32> pending{entries_.first().child};
  QSet<quint32> seen;
  while (!pending.isEmpty()) {
    const quint32 index = pending.takeLast();
    // The seen set makes the walk end even when damaged links lead back to an earlier entry.
    if (index == kNoStream || index >= static_cast<quint32>(entries_.size()) || seen.contains(index)) continue;
    seen.insert(index);
    found.append(index);
    pending.append(entries_.at(index).right);
    pending.append(entries_.at(index).left);
  }
  // The walk follows the links, so sorting the indexes restores directory order.
  std::sort(found.begin(), found.end());
  return found;
}

QStringList CompoundFile::rootStreams() const {
  QStringList names;
  for (const quint32 index : rootChildren()) {
    if (entries_.at(index).type == 2) names.append(entries_.at(index).name);
  }
  return names;
}

std::optional<QByteArray> CompoundFile::stream(const QString& name) const {
  for (const quint32 index : rootChildren()) {
    const Entry& entry = entries_.at(index);
    if (entry.type != 2 || entry.name.compare(name, Qt::CaseInsensitive) != 0) continue;
    // Streams below the cutoff lie in the mini stream: with a cutoff of 4096, 4095 bytes are read
    // from there and 4096 from ordinary sectors. If two names match, the first in directory order
    // is taken.
    return chain(entry.start, entry.size, entry.size < miniCutoff_);
  }
  return std::nullopt;
}

}  // namespace brenk::documents
