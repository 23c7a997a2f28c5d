#include "brenk_common/documents/xls_workbook_reader.h"

#include <QHash>
#include <QMap>
#include <QtEndian>
#include <optional>

#include "brenk_common/documents/biff_records.h"
#include "brenk_common/documents/compound_file.h"
#include "brenk_common/documents/document_error.h"
#include "brenk_common/documents/number_formats.h"
#include "brenk_common/documents/sheet_limits.h"

namespace brenk::documents {
namespace {

[[noreturn]] void failXls(const QString& reason) { throw DocumentError(QStringLiteral("Cannot read XLS workbook: ") + reason); }

// Record types.
constexpr quint16 kBof2 = 0x0009, kBof3 = 0x0209, kBof4 = 0x0409, kBof = 0x0809, kEof = 0x000A;
constexpr quint16 kFilePass = 0x002F, kCodePage = 0x0042, kDateMode = 0x0022, kBoundSheet = 0x0085, kSst = 0x00FC;
constexpr quint16 kFormat2 = 0x001E, kFormat = 0x041E, kXf2 = 0x0043, kXf3 = 0x0243, kXf4 = 0x0443, kXf = 0x00E0;
constexpr quint16 kInteger2 = 0x0002, kNumber2 = 0x0003, kLabel2 = 0x0004, kBoolErr2 = 0x0005, kString2 = 0x0007;
constexpr quint16 kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205, kFormula = 0x0006, kFormula3 = 0x0206, kFormula4 = 0x0406;
constexpr quint16 kString = 0x0207, kRk = 0x027E, kMulRk = 0x00BD, kLabelSst = 0x00FD, kRString = 0x00D6;
constexpr quint16 kWsBool = 0x0081, kWsBoolDialog = 0x0010;  // a dialog sheet's worksheet options

enum class Biff { v2 = 2, v3 = 3, v4 = 4, v5 = 5, v8 = 8 };

QString errorConstant(quint8 code) {
  switch (code) {
    case 0x00:
      return QStringLiteral("#NULL!");
    case 0x07:
      return QStringLiteral("#DIV/0!");
    case 0x0F:
      return QStringLiteral("#VALUE!");
    case 0x17:
      return QStringLiteral("#REF!");
    case 0x1D:
      return QStringLiteral("#NAME?");
    case 0x24:
      return QStringLiteral("#NUM!");
    case 0x2A:
      return QStringLiteral("#N/A");
    case 0x2B:
      return QStringLiteral("#GETTING_DATA");
    default:
      return QStringLiteral("#ERROR!");
  }
}

// What the workbook globals say about cells: code page, date system, number formats by cell format.
struct Globals {
  Biff biff = Biff::v8;
  int codePage = 1252;
  bool date1904 = false;
  QHash<int, QString> formats;  // format index to code
  QList<int> xfFormats;         // cell format to format index
  QStringList sharedStrings;
  int nextFormat = 0;           // BIFF 2 to 4 number their formats in order

  FormatKind kindOfFormat(int format) const {
    if (formats.contains(format)) {
      const FormatKind custom = customFormatKind(formats.value(format));
      // Built-in formats keep their meaning whatever code the file spells for them.
      return custom == FormatKind::plain && biff >= Biff::v5 ? builtInFormatKind(format) : custom;
    }
    return biff >= Biff::v5 ? builtInFormatKind(format) : FormatKind::plain;
  }
  CellValue number(double value, int xf) const {
    const int format = xf >= 0 && xf < xfFormats.size() ? xfFormats.at(xf) : -1;
    const FormatKind kind = format >= 0 ? kindOfFormat(format) : FormatKind::plain;
    return kind == FormatKind::plain ? CellValue::ofNumber(value) : dateCell(value, kind, date1904);
  }
  CellValue numberWithFormat(double value, int format) const {
    const FormatKind kind = kindOfFormat(format);
    return kind == FormatKind::plain ? CellValue::ofNumber(value) : dateCell(value, kind, date1904);
  }
};

// Reads what the globals hold that cells use; the same records in a BIFF 2 to 4 worksheet.
bool readGlobalRecord(const BiffRecord& record, Globals& globals) {
  BiffCursor cursor(record, globals.codePage);
  switch (record.type) {
    case kFilePass:
      failXls(QStringLiteral("the workbook is password-protected"));
    case kCodePage:
      globals.codePage = cursor.u16();
      return true;
    case kDateMode:
      globals.date1904 = cursor.u16() == 1;
      return true;
    case kFormat2:
      globals.formats.insert(globals.nextFormat++, cursor.byteString8());
      return true;
    case kFormat:
      if (globals.biff == Biff::v4) {
        cursor.skip(2);
        globals.formats.insert(globals.nextFormat++, cursor.byteString8());
      } else {
        const int index = cursor.u16();
        globals.formats.insert(index, globals.biff == Biff::v8 ? cursor.unicodeString16() : cursor.byteString8());
      }
      return true;
    case kXf2:
      cursor.skip(2);
      globals.xfFormats.append(cursor.u8() & 0x3F);
      return true;
    case kXf3:
    case kXf4:
      cursor.skip(1);
      globals.xfFormats.append(cursor.u8());
      return true;
    case kXf:
      cursor.skip(2);
      globals.xfFormats.append(cursor.u16());
      return true;
    case kSst: {
      cursor.skip(4);
      const quint32 unique = cursor.u32();
      for (quint32 i = 0; i < unique && cursor.left() > 0; ++i) globals.sharedStrings.append(cursor.unicodeString16());
      return true;
    }
    default:
      return false;
  }
}

// The cells of one sheet as they arrive, in any order; trailing empty cells and rows never count.
class SheetCells {
 public:
  explicit SheetCells(const QString& name) : budget_(name) {}

  void set(quint32 row, quint32 column, CellValue value) {
    if (value.kind == CellValue::Kind::empty || (value.kind == CellValue::Kind::text && value.text.isEmpty())) return;
    if (column >= static_cast<quint32>(kMaxSheetColumns) || row >= static_cast<quint32>(kMaxSheetRows)) return;
    TypedRow& cells = rows_[row];
    if (column >= static_cast<quint32>(cells.size())) {
      budget_.add(column + 1 - cells.size());
      cells.resize(column + 1);
    }
    cells[column] = std::move(value);
  }

  QList<TypedRow> rows() {
    QList<TypedRow> out;
    if (rows_.isEmpty()) return out;
    budget_.add(static_cast<qint64>(rows_.lastKey()) + 1 - rows_.size());  // the empty rows between
    out.resize(static_cast<qsizetype>(rows_.lastKey()) + 1);
    for (auto it = rows_.begin(); it != rows_.end(); ++it) out[it.key()] = std::move(it.value());
    return out;
  }

 private:
  SheetCellBudget budget_;
  QMap<quint32, TypedRow> rows_;
};

// Reads the cell records of one worksheet from its BOF to its EOF (embedded charts skipped);
// `dialog` tells whether the substream is a dialog sheet, which holds no table.
QList<TypedRow> readXlsSheet(const QByteArray& stream, qsizetype at, const QString& name, Globals& globals, bool& dialog) {
  BiffRecordStream records(stream, at);
  BiffRecord record;
  SheetCells cells(name);
  int depth = 0;
  // The cell of a formula whose text result follows in the next STRING record. Plain fields
  // rather than an optional: the optimiser cannot tell an optional's payload is set on every
  // path that reads it.
  struct PendingText {
    bool waiting = false;
    quint32 row = 0;
    quint32 column = 0;
  } pendingString;
  const bool biff2 = globals.biff == Biff::v2;
  const bool bare = globals.biff <= Biff::v4;  // a BIFF 2 to 4 worksheet holds its own formats
  while (records.next(record)) {
    if (record.type == kBof2 || record.type == kBof3 || record.type == kBof4 || record.type == kBof) {
      ++depth;
      continue;
    }
    if (record.type == kEof) {
      if (--depth <= 0) break;
      continue;
    }
    if (depth != 1) continue;
    if (bare && readGlobalRecord(record, globals)) continue;
    BiffCursor cursor(record, globals.codePage);
    // BIFF 2 cells carry three attribute bytes, the number format in the second.
    auto position = [&](quint32& row, quint32& column, int& xf, int& format) {
      row = cursor.u16();
      column = cursor.u16();
      if (biff2) {
        xf = -1;
        cursor.skip(1);
        format = cursor.u8() & 0x3F;
        cursor.skip(1);
      } else {
        xf = cursor.u16();
        format = -1;
      }
    };
    auto numberAt = [&](double value, int xf, int format) {
      return format >= 0 ? globals.numberWithFormat(value, format) : globals.number(value, xf);
    };
    quint32 row = 0, column = 0;
    int xf = -1, format = -1;
    switch (record.type) {
      case kWsBool:
        dialog = cursor.left() >= 2 && (cursor.u16() & kWsBoolDialog) != 0;
        break;
      case kInteger2:
        position(row, column, xf, format);
        cells.set(row, column, numberAt(cursor.u16(), xf, format));
        break;
      case kNumber2:
      case kNumber:
        if ((record.type == kNumber2) != biff2) break;
        position(row, column, xf, format);
        cells.set(row, column, numberAt(cursor.f64(), xf, format));
        break;
      case kRk:
        position(row, column, xf, format);
        cells.set(row, column, numberAt(cursor.rk(), xf, format));
        break;
      case kMulRk: {
        row = cursor.u16();
        column = cursor.u16();
        while (cursor.left() >= 8) {
          xf = cursor.u16();
          cells.set(row, column++, globals.number(cursor.rk(), xf));
        }
        break;
      }
      case kLabel2:
      case kLabel:
      case kRString:
        if ((record.type == kLabel2) != biff2) break;
        position(row, column, xf, format);
        cells.set(row, column,
                  CellValue::ofText(biff2 ? cursor.byteString8() : globals.biff == Biff::v8 ? cursor.unicodeString16() : cursor.byteString16()));
        break;
      case kLabelSst: {
        position(row, column, xf, format);
        const quint32 index = cursor.u32();
        if (index < static_cast<quint32>(globals.sharedStrings.size())) cells.set(row, column, CellValue::ofText(globals.sharedStrings.at(index)));
        break;
      }
      case kBoolErr2:
      case kBoolErr: {
        if ((record.type == kBoolErr2) != biff2) break;
        position(row, column, xf, format);
        const quint8 value = cursor.u8();
        const bool error = cursor.u8() != 0;
        cells.set(row, column, error ? CellValue::ofText(errorConstant(value)) : CellValue::ofBoolean(value != 0));
        break;
      }
      case kFormula:  // also BIFF 2's formula record
      case kFormula3:
      case kFormula4: {
        position(row, column, xf, format);
        const QByteArray result = cursor.peek(8);
        pendingString.waiting = false;
        if (static_cast<quint8>(result.at(6)) == 0xFF && static_cast<quint8>(result.at(7)) == 0xFF) {
          const quint8 kind = static_cast<quint8>(result.at(0));
          const quint8 value = static_cast<quint8>(result.at(2));
          if (kind == 0) {
            pendingString = PendingText{true, row, column};
          } else if (kind == 1) {
            cells.set(row, column, CellValue::ofBoolean(value != 0));
          } else if (kind == 2) {
            cells.set(row, column, CellValue::ofText(errorConstant(value)));
          }
        } else {
          cells.set(row, column, numberAt(cursor.f64(), xf, format));
        }
        break;
      }
      case kString2:
      case kString:
        if ((record.type == kString2) != biff2 || !pendingString.waiting) break;
        cells.set(pendingString.row, pendingString.column,
                  CellValue::ofText(biff2 ? cursor.byteString8() : globals.biff == Biff::v8 ? cursor.unicodeString16() : cursor.byteString16()));
        pendingString.waiting = false;
        break;
      default:
        break;
    }
  }
  return cells.rows();
}

struct SheetEntry {
  QString name;
  qsizetype offset;
};

Biff versionOfBof(const BiffRecord& bof) {
  switch (bof.type) {
    case kBof2:
      return Biff::v2;
    case kBof3:
      return Biff::v3;
    case kBof4:
      return Biff::v4;
    default:
      break;
  }
  BiffCursor cursor(bof);
  const quint16 version = cursor.u16();
  return version == 0x0600 ? Biff::v8 : Biff::v5;
}

bool isBareBiffStream(const QByteArray& bytes) {
  if (bytes.size() < 8) return false;
  const quint16 type = qFromLittleEndian<quint16>(bytes.constData());
  const quint16 length = qFromLittleEndian<quint16>(bytes.constData() + 2);
  if (type != kBof2 && type != kBof3 && type != kBof4) return false;
  if (length < 4 || length > 16) return false;
  // The sheet type: 0x0010 for a worksheet (BIFF 2 writes no type at all in some files).
  const quint16 sheetType = qFromLittleEndian<quint16>(bytes.constData() + 6);
  return type == kBof2 || sheetType == 0x0010 || sheetType == 0x0020 || sheetType == 0x0040 || sheetType == 0x0100;
}

}  // namespace

bool isLegacyWorkbook(const QByteArray& bytes) { return CompoundFile::hasSignature(bytes) || isBareBiffStream(bytes); }

Workbook XlsWorkbookReader::decode(const QByteArray& bytes) const {
  if (!isLegacyWorkbook(bytes)) failXls(QStringLiteral("not a legacy workbook"));
  if (bytes.size() > maxBytes_) failXls(QStringLiteral("the file is larger than ") + QString::number(maxBytes_ / (1024 * 1024)) + QStringLiteral(" MiB"));

  QByteArray stream = bytes;
  if (CompoundFile::hasSignature(bytes)) {
    std::optional<QByteArray> found;
    bool encryptedPackage = false;
    try {
      const CompoundFile file(bytes);
      found = file.stream(QStringLiteral("Workbook"));
      if (!found) found = file.stream(QStringLiteral("Book"));
      encryptedPackage = !found && file.rootStreams().contains(QStringLiteral("EncryptedPackage"), Qt::CaseInsensitive);
    } catch (const DocumentError& e) {
      failXls(e.message().left(1).toLower() + e.message().mid(1));
    }
    // An Office Open XML workbook saved with a password is an encrypted package in a compound file.
    if (encryptedPackage) throw DocumentError(QStringLiteral("The workbook is password-protected"));
    if (!found) failXls(QStringLiteral("no workbook stream"));
    stream = std::move(*found);
  }

  BiffRecordStream records(stream, 0);
  BiffRecord record;
  if (!records.next(record) || (record.type != kBof && record.type != kBof2 && record.type != kBof3 && record.type != kBof4)) {
    failXls(QStringLiteral("the workbook stream does not start with a BOF record"));
  }
  Globals globals;
  globals.biff = versionOfBof(record);
  Workbook workbook;

  if (globals.biff <= Biff::v4) {
    // A bare worksheet: its formats and cells in one substream.
    const QString name = QStringLiteral("Sheet1");
    bool dialog = false;
    workbook.sheetNames.append(name);
    workbook.sheets.insert(name, readXlsSheet(stream, 0, name, globals, dialog));
    return workbook;
  }

  QList<SheetEntry> entries;
  while (records.next(record) && record.type != kEof) {
    if (readGlobalRecord(record, globals)) continue;
    if (record.type != kBoundSheet) continue;
    BiffCursor cursor(record, globals.codePage);
    const qsizetype offset = cursor.u32();
    cursor.skip(1);
    const quint8 sheetType = cursor.u8();
    const QString name = globals.biff == Biff::v8 ? cursor.unicodeString8() : cursor.byteString8();
    if (sheetType == 0 || sheetType == 1) entries.append({name, offset});  // charts (2) and modules (6) hold no cells
  }
  if (entries.isEmpty()) failXls(QStringLiteral("the workbook has no sheets"));
  for (int i = 0; i < entries.size(); ++i) {
    QString name = entries.at(i).name;
    if (name.isEmpty() || workbook.sheets.contains(name)) name = QStringLiteral("Sheet ") + QString::number(i + 1);
    const qsizetype offset = entries.at(i).offset;
    QList<TypedRow> rows;
    bool dialog = false;
    if (offset >= 0 && offset + 4 <= stream.size()) rows = readXlsSheet(stream, offset, name, globals, dialog);
    if (dialog) continue;  // as the XLSX reader leaves dialog sheets out
    workbook.sheetNames.append(name);
    workbook.sheets.insert(name, std::move(rows));
  }
  if (workbook.sheetNames.isEmpty()) failXls(QStringLiteral("the workbook has no sheets"));
  return workbook;
}

}  // namespace brenk::documents
