#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace brenk::documents {

// One record of a legacy workbook stream, with the CONTINUE records that follow it joined on.
struct BiffRecord {
  quint16 type = 0;
  qsizetype offset = 0;            // of its header in the stream
  QByteArray data;
  QList<qsizetype> continuations;  // where in `data` each joined CONTINUE record begins
};

// Reads the records of a stream one after the other from a position.
class BiffRecordStream {
 public:
  BiffRecordStream(const QByteArray& stream, qsizetype at) : stream_(stream), at_(at) {}
  // The next record; false at the end of the stream (a record cut short ends it too).
  bool next(BiffRecord& record);

 private:
  const QByteArray& stream_;
  qsizetype at_;
};

// Reads the fields of one record; reading past its end fails with the DocumentError
// "Cannot read XLS workbook: a record is cut short".
class BiffCursor {
 public:
  explicit BiffCursor(const BiffRecord& record, int codePage = 1252) : record_(record), codePage_(codePage) {}

  quint8 u8();
  quint16 u16();
  quint32 u32();
  double f64();
  // An RK number: a whole number or the high bits of a double, perhaps divided by 100.
  double rk();
  void skip(qsizetype count);
  qsizetype left() const { return record_.data.size() - at_; }
  qsizetype position() const { return at_; }
  QByteArray peek(qsizetype count) const;

  // BIFF 8 strings: a count of 16 or 8 bits, option flags, the characters (which may go on in a
  // CONTINUE record behind a new flags byte) and any rich-text runs and phonetic data after them.
  QString unicodeString16();
  QString unicodeString8();
  // BIFF 2 to 7 strings: a count of 16 or 8 bits and the bytes in the workbook's code page.
  QString byteString16();
  QString byteString8();

 private:
  QString unicodeString(quint32 count);
  void need(qsizetype count) const;

  const BiffRecord& record_;
  int codePage_;
  qsizetype at_ = 0;
};

}  // namespace brenk::documents
