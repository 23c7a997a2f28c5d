/*
 * Splits a workbook stream into records and decodes the fields inside one record. The stream
 * reader joins CONTINUE records onto the record before them and notes where each join lies; the
 * cursor needs those offsets only for strings, whose characters start again behind a fresh flags
 * byte at a join. Numbers are little-endian, and each read checks the remaining length before the
 * position moves. Both classes hold references, so the stream and the record must outlive them.
 */
#include "brenk_common/documents/biff_records.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "brenk_common/documents/code_page_text.h"
#include "brenk_common/documents/document_error.h"

namespace brenk::documents {
namespace {

constexpr quint16 kContinue = 0x003C;

}  // namespace

// The header is four bytes, type and then data length. When this returns false, neither the record
// nor the position has changed.
bool BiffRecordStream::next(BiffRecord& record) {
  if (at_ + 4 > stream_.size()) return false;
  const quint16 type = qFromLittleEndian<quint16>(stream_.constData() + at_);
  const quint16 length = qFromLittleEndian<quint16>(stream_.constData() + at_ + 2);
  if (at_ + 4 + length > stream_.size()) return false;
  record.type = type;
  record.offset = at_;
  record.data = stream_.mid(at_ + 4, length);
  record.continuations.clear();
  at_ += 4 + length;
  while (at_ + 4 <= stream_.size() && qFromLittleEndian<quint16>(stream_.constData() + at_) == kContinue) {
    const quint16 more = qFromLittleEndian<quint16>(stream_.constData() + at_ + 2);
    // The position stays on the header of the cut-short CONTINUE, so this record is still
    // delivered and the following call returns false.
    if (at_ + 4 + more > stream_.size()) break;
    // Noted before the append, so it is the index of the first joined byte: after 100 bytes of
    // data the entry is 100.
    record.continuations.append(record.data.size());
    record.data.append(stream_.constData() + at_ + 4, more);
    at_ += 4 + more;
  }
  return true;
}

void BiffCursor::need(qsizetype count) const {
  if (count < 0 || at_ + count > record_.data.size()) throw DocumentError(QStringLiteral("Cannot read XLS workbook: a record is cut short"));
}

quint8 BiffCursor::u8() {
  need(1);
  return static_cast<quint8>(record_.data.at(at_++));
}

quint16 BiffCursor::u16() {
  need(2);
  const quint16 value = qFromLittleEndian<quint16>(record_.data.constData() + at_);
  at_ += 2;
  return value;
}

quint32 BiffCursor::u32() {
  need(4);
  const quint32 value = qFromLittleEndian<quint32>(record_.data.constData() + at_);
  at_ += 4;
  return value;
}

double BiffCursor::f64() {
  need(8);
  const quint64 bits = qFromLittleEndian<quint64>(record_.data.constData() + at_);
  at_ += 8;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Bit 0 asks for division by 100 and bit 1 marks a whole number. For example 0x193 is 100 shifted
// left by two with both bits set, which gives 100 / 100 = 1.0.
double BiffCursor::rk() {
  const quint32 raw = u32();
  double value = 0;
  if (raw & 0x02) {
    // The shift is done on the signed value so that negative numbers keep their sign.
    value = static_cast<double>(static_cast<qint32>(raw) >> 2);
  } else {
    // The upper 30 bits are the top of a double whose other 34 bits are zero: 0x3FF00000 becomes
    // 1.0.
    const quint64 bits = static_cast<quint64>(raw & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (raw & 0x01) ? value / 100.0 : value;
}

void BiffCursor::skip(qsizetype count) {
  need(count);
  at_ += count;
}

QByteArray BiffCursor::peek(qsizetype count) const {
  need(count);
  return record_.data.mid(at_, count);
}

// The count is in UTF-16 units, not bytes. Each turn takes what fits before the next join: with 10
// one-byte characters and 6 bytes left, it takes 6, reads the new flags byte, then takes the other
// 4.
QString BiffCursor::unicodeString(quint32 count) {
  const quint8 flags = u8();
  bool wide = flags & 0x01;
  quint16 runs = 0;
  quint32 extra = 0;
  if (flags & 0x08) runs = u16();
  if (flags & 0x04) extra = u32();
  QString text;
  text.reserve(static_cast<qsizetype>(std::min<quint32>(count, 65535)));
  quint32 remaining = count;
  while (remaining > 0) {
    // The next place a CONTINUE record begins (the joined offsets are in order).
    const auto next = std::lower_bound(record_.continuations.cbegin(), record_.continuations.cend(), at_);
    const qsizetype boundary = next == record_.continuations.cend() ? record_.data.size() : *next;
    const qsizetype width = wide ? 2 : 1;
    const quint32 available = static_cast<quint32>((boundary - at_) / width);
    const quint32 take = std::min(available, remaining);
    if (wide) {
      for (quint32 i = 0; i < take; ++i) text.append(QChar(qFromLittleEndian<quint16>(record_.data.constData() + at_ + 2 * i)));
    } else {
      text.append(QString::fromLatin1(record_.data.constData() + at_, take));
    }
    at_ += take * width;
    remaining -= take;
    if (remaining == 0) break;
    // Going on is possible only exactly at a join with data behind it; half of a two-byte
    // character before the join, or no further CONTINUE, ends here.
    if (at_ != boundary || boundary >= record_.data.size()) throw DocumentError(QStringLiteral("Cannot read XLS workbook: a record is cut short"));
    wide = u8() & 0x01;  // the characters go on in the next CONTINUE record
  }
  // Rich-text runs and phonetic data are not shown; a cut-off tail ends the record.
  at_ = std::min<qsizetype>(at_ + static_cast<qsizetype>(runs) * 4 + extra, record_.data.size());
  return text;
}

QString BiffCursor::unicodeString16() { return unicodeString(u16()); }
QString BiffCursor::unicodeString8() { return unicodeString(u8()); }

QString BiffCursor::byteString16() {
  const quint16 length = u16();
  // The length counts bytes, so a double-byte code page can give fewer characters than this. The
  // check must come before the view is made over the data.
  need(length);
  const QString text = decodeCodePage(QByteArrayView(record_.data.constData() + at_, length), codePage_);
  at_ += length;
  return text;
}

QString BiffCursor::byteString8() {
  const quint8 length = u8();
  need(length);
  const QString text = decodeCodePage(QByteArrayView(record_.data.constData() + at_, length), codePage_);
  at_ += length;
  return text;
}

}  // namespace brenk::documents
