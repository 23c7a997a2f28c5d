#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>
#include <cstring>
#include <utility>

namespace testsupport {

// Legacy workbooks made record by record, for the XLS reader's tests.

inline QByteArray le16(quint16 value) {
  QByteArray out(2, '\0');
  qToLittleEndian(value, out.data());
  return out;
}

inline QByteArray le32(quint32 value) {
  QByteArray out(4, '\0');
  qToLittleEndian(value, out.data());
  return out;
}

inline QByteArray le64(double value) {
  quint64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  QByteArray out(8, '\0');
  qToLittleEndian(bits, out.data());
  return out;
}

inline QByteArray biffRecord(quint16 type, const QByteArray& data) { return le16(type) + le16(static_cast<quint16>(data.size())) + data; }

// A BIFF 8 string: 16-bit count, flags, characters (compressed when all are Latin-1).
inline QByteArray biff8String(const QString& text, bool countIn16Bits = true) {
  bool latin = true;
  for (const QChar c : text) latin = latin && c.unicode() < 256;
  QByteArray out = countIn16Bits ? le16(static_cast<quint16>(text.size())) : QByteArray(1, static_cast<char>(text.size()));
  out += QByteArray(1, latin ? '\0' : '\x01');
  for (const QChar c : text) out += latin ? QByteArray(1, static_cast<char>(c.unicode())) : le16(c.unicode());
  return out;
}

// The cell position of BIFF 3 to 8 records: row, column, cell format.
inline QByteArray cellAt(quint16 row, quint16 column, quint16 xf = 0) { return le16(row) + le16(column) + le16(xf); }

// A formula record's cached result as the 8 bytes the record holds.
inline QByteArray numberResult(double value) { return le64(value); }
inline QByteArray specialResult(quint8 kind, quint8 value = 0) {
  QByteArray out(8, '\0');
  out[0] = static_cast<char>(kind);
  out[2] = static_cast<char>(value);
  out[6] = '\xFF';
  out[7] = '\xFF';
  return out;
}
// FORMULA of BIFF 5 to 8: position, result, flags, a spare 32 bits and a one-token formula.
inline QByteArray formulaRecord(quint16 row, quint16 column, const QByteArray& result, quint16 flags = 0, quint16 xf = 0) {
  return biffRecord(0x0006, cellAt(row, column, xf) + result + le16(flags) + le32(0) + le16(3) + QByteArray("\x1E\x01\x00", 3));
}

// A compound file holding up to three streams: the allocation table first, then the directory,
// then the streams. Streams under 4 KiB are padded to 4 KiB, or with `miniStream` kept in the mini
// stream (64-byte sectors inside a stream of the root entry) as writers do with small streams.
inline QByteArray compoundFile(const QList<std::pair<QString, QByteArray>>& streams, bool miniStream = false) {
  constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
  struct Placed {
    QByteArray bytes;  // what goes into regular sectors
    quint32 start = kEnd;
  };
  QList<Placed> blobs;
  QList<quint32> streamStart;  // per stream: the blob index, or the mini sector
  QList<bool> inMini;
  QByteArray mini;
  QList<quint32> miniFat;
  for (const auto& stream : streams) {
    const bool small = miniStream && stream.second.size() < 4096;
    inMini.append(small);
    if (small) {
      const quint32 start = static_cast<quint32>(miniFat.size());
      const int sectors = static_cast<int>(std::max<qsizetype>(1, (stream.second.size() + 63) / 64));
      for (int s = 0; s < sectors; ++s) miniFat.append(s + 1 < sectors ? start + s + 1 : kEnd);
      mini += stream.second + QByteArray(sectors * 64 - stream.second.size(), '\0');
      streamStart.append(start);
    } else {
      QByteArray bytes = stream.second;
      if (bytes.size() < 4096) bytes.append(QByteArray(4096 - bytes.size(), '\0'));
      streamStart.append(static_cast<quint32>(blobs.size()));
      blobs.append({bytes});
    }
  }
  const int miniBlob = mini.isEmpty() ? -1 : static_cast<int>(blobs.size());
  if (miniBlob >= 0) {
    blobs.append({mini});
    QByteArray table;
    for (const quint32 next : miniFat) table += le32(next);
    while (table.size() % 512) table += le32(kFree);
    blobs.append({table});
  }
  int dataSectors = 0;
  for (const Placed& blob : blobs) dataSectors += static_cast<int>((blob.bytes.size() + 511) / 512);
  int fatSectors = 1;
  while (fatSectors * 128 < fatSectors + 1 + dataSectors) ++fatSectors;
  QList<quint32> fat;
  for (int i = 0; i < fatSectors; ++i) fat.append(kFatSector);
  fat.append(kEnd);  // the directory
  QByteArray data;
  for (Placed& blob : blobs) {
    blob.start = static_cast<quint32>(fat.size());
    const int sectors = static_cast<int>((blob.bytes.size() + 511) / 512);
    for (int s = 0; s < sectors; ++s) fat.append(s + 1 < sectors ? blob.start + s + 1 : kEnd);
    data += blob.bytes + QByteArray(sectors * 512 - blob.bytes.size(), '\0');
  }
  auto entry = [](const QString& name, quint8 type, quint32 right, quint32 child, quint32 start, quint32 size) {
    QByteArray e(128, '\0');
    for (int i = 0; i < name.size() && i < 31; ++i) qToLittleEndian<quint16>(name.at(i).unicode(), e.data() + 2 * i);
    qToLittleEndian<quint16>(static_cast<quint16>((std::min<qsizetype>(name.size(), 31) + 1) * 2), e.data() + 64);
    e[66] = static_cast<char>(type);
    e[67] = 1;
    qToLittleEndian<quint32>(0xFFFFFFFF, e.data() + 68);
    qToLittleEndian<quint32>(right, e.data() + 72);
    qToLittleEndian<quint32>(child, e.data() + 76);
    qToLittleEndian<quint32>(start, e.data() + 116);
    qToLittleEndian<quint32>(size, e.data() + 120);
    return e;
  };
  QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 0xFFFFFFFF, streams.isEmpty() ? 0xFFFFFFFF : 1,
                               miniBlob >= 0 ? blobs.at(miniBlob).start : kEnd, static_cast<quint32>(mini.size()));
  for (int i = 0; i < streams.size(); ++i) {
    const quint32 start = inMini.at(i) ? streamStart.at(i) : blobs.at(static_cast<qsizetype>(streamStart.at(i))).start;
    const quint32 size = static_cast<quint32>(inMini.at(i) ? streams.at(i).second.size() : blobs.at(static_cast<qsizetype>(streamStart.at(i))).bytes.size());
    directory += entry(streams.at(i).first, 2, i + 1 < streams.size() ? i + 2 : 0xFFFFFFFF, 0xFFFFFFFF, start, size);
  }
  while (directory.size() % 512) directory += entry(QString(), 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0);
  while (fat.size() < fatSectors * 128) fat.append(kFree);
  QByteArray header(512, '\0');
  std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  qToLittleEndian<quint16>(0x003E, header.data() + 0x18);
  qToLittleEndian<quint16>(3, header.data() + 0x1A);
  qToLittleEndian<quint16>(0xFFFE, header.data() + 0x1C);
  qToLittleEndian<quint16>(9, header.data() + 0x1E);
  qToLittleEndian<quint16>(6, header.data() + 0x20);
  qToLittleEndian<quint32>(static_cast<quint32>(fatSectors), header.data() + 0x2C);
  qToLittleEndian<quint32>(static_cast<quint32>(fatSectors), header.data() + 0x30);
  qToLittleEndian<quint32>(4096, header.data() + 0x38);
  qToLittleEndian<quint32>(miniBlob >= 0 ? blobs.at(miniBlob + 1).start : kEnd, header.data() + 0x3C);
  qToLittleEndian<quint32>(miniBlob >= 0 ? static_cast<quint32>(blobs.at(miniBlob + 1).bytes.size() / 512) : 0, header.data() + 0x40);
  qToLittleEndian<quint32>(kEnd, header.data() + 0x44);
  for (int i = 0; i < 109; ++i) qToLittleEndian<quint32>(i < fatSectors ? static_cast<quint32>(i) : kFree, header.data() + 0x4C + 4 * i);
  QByteArray table;
  for (const quint32 next : fat) table += le32(next);
  return header + table + directory.left(512) + data;
}

// A workbook stream: globals (with `globals` records before the sheet list) and one substream per
// sheet; the sheet list's offsets are filled in. `version` is 0x0600 for BIFF 8, 0x0500 for BIFF 5.
struct LegacySheet {
  QByteArray name;     // as the sheet list stores it (BIFF 8: biff8String without 16-bit count)
  QByteArray records;  // the cell records
  quint8 type = 0;     // 0 worksheet, 2 chart
};

inline QByteArray workbookStream(quint16 version, const QByteArray& globals, const QList<LegacySheet>& sheets) {
  auto bof = [version](quint16 kind) { return biffRecord(0x0809, le16(version) + le16(kind) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(0)); };
  const QByteArray eof = biffRecord(0x000A, QByteArray());
  QByteArray head = bof(0x0005) + globals;
  qsizetype listSize = 0;
  for (const LegacySheet& sheet : sheets) listSize += 4 + 6 + sheet.name.size();
  qsizetype offset = head.size() + listSize + eof.size();
  QByteArray list;
  QByteArray bodies;
  for (const LegacySheet& sheet : sheets) {
    list += biffRecord(0x0085, le32(static_cast<quint32>(offset)) + QByteArray(1, '\0') + QByteArray(1, static_cast<char>(sheet.type)) + sheet.name);
    const QByteArray body = bof(sheet.type == 2 ? 0x0020 : 0x0010) + sheet.records + eof;
    bodies += body;
    offset += body.size();
  }
  return head + list + eof + bodies;
}

}  // namespace testsupport
