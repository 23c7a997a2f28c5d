#include "brenk_common/documents/xls_workbook_reader.h"

#include <freexl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QDateTime>
#include <QTime>
#include <cstring>

#include "brenk_common/documents/document_error.h"

namespace brenk::documents {
namespace {

QString freexlErrorText(int code) {
  switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
      return QStringLiteral("not enough memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
      return QStringLiteral("not a legacy workbook");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
      return QStringLiteral("no workbook stream");
    case FREEXL_CRAFTED_FILE:
      return QStringLiteral("the file is corrupted");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
      return QStringLiteral("unsupported text encoding");
    default:
      return QStringLiteral("the file is damaged (code ") + QString::number(code) + QLatin1Char(')');
  }
}

[[noreturn]] void failXls(const QString& reason) { throw DocumentError(QStringLiteral("Cannot read XLS workbook: ") + reason); }

// FreeXL reads from a path: the bytes go into an anonymous memory file that never touches a disk.
class MemoryFile {
 public:
  explicit MemoryFile(const QByteArray& bytes) {
    fd_ = memfd_create("kestrova-xls", MFD_CLOEXEC);
    if (fd_ < 0) failXls(QStringLiteral("no memory file available"));
    qsizetype written = 0;
    while (written < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
      if (n <= 0) {
        ::close(fd_);
        failXls(QStringLiteral("no memory file available"));
      }
      written += n;
    }
  }
  ~MemoryFile() { ::close(fd_); }
  QByteArray path() const { return "/proc/self/fd/" + QByteArray::number(fd_); }

 private:
  int fd_ = -1;
};

class Handle {
 public:
  explicit Handle(const QByteArray& path) {
    const int code = freexl_open(path.constData(), &handle_);
    if (code != FREEXL_OK) {
      if (handle_) freexl_close(handle_);
      handle_ = nullptr;
      failXls(freexlErrorText(code));
    }
  }
  ~Handle() {
    if (handle_) freexl_close(handle_);
  }
  const void* get() const { return handle_; }

 private:
  const void* handle_ = nullptr;
};

qint64 dateMs(const char* text) {
  const QDate date = QDate::fromString(QString::fromLatin1(text, 10), QStringLiteral("yyyy-MM-dd"));
  if (!date.isValid()) return 0;
  return date.startOfDay(Qt::UTC).toMSecsSinceEpoch();
}

qint64 timeMs(const char* text) {
  const QTime time = QTime::fromString(QString::fromLatin1(text, 8), QStringLiteral("HH:mm:ss"));
  return time.isValid() ? time.msecsSinceStartOfDay() : 0;
}

CellValue cellOf(const FreeXL_CellValue& value) {
  switch (value.type) {
    case FREEXL_CELL_INT:
      return CellValue::ofNumber(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
      return CellValue::ofNumber(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
      return value.value.text_value ? CellValue::ofText(QString::fromUtf8(value.value.text_value)) : CellValue();
    case FREEXL_CELL_DATE:
      if (!value.value.text_value || strlen(value.value.text_value) < 10) return {};
      return CellValue::ofMoment(CellValue::Kind::date, dateMs(value.value.text_value));
    case FREEXL_CELL_DATETIME:
      if (!value.value.text_value || strlen(value.value.text_value) < 19) return {};
      return CellValue::ofMoment(CellValue::Kind::dateTime, dateMs(value.value.text_value) + timeMs(value.value.text_value + 11));
    case FREEXL_CELL_TIME:
      if (!value.value.text_value || strlen(value.value.text_value) < 8) return {};
      return CellValue::ofMoment(CellValue::Kind::time, timeMs(value.value.text_value));
    default:
      return {};
  }
}

}  // namespace

bool isLegacyWorkbook(const QByteArray& bytes) {
  static const QByteArray signature = QByteArray::fromHex("D0CF11E0A1B11AE1");
  return bytes.startsWith(signature);
}

Workbook XlsWorkbookReader::decode(const QByteArray& bytes) const {
  if (!isLegacyWorkbook(bytes)) failXls(QStringLiteral("not a legacy workbook"));
  if (bytes.size() > maxBytes_) failXls(QStringLiteral("the file is larger than ") + QString::number(maxBytes_ / (1024 * 1024)) + QStringLiteral(" MiB"));
  const MemoryFile file(bytes);
  const Handle handle(file.path());
  unsigned int info = 0;
  if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
    failXls(QStringLiteral("the workbook is password-protected"));
  }
  unsigned int sheetCount = 0;
  if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK) failXls(QStringLiteral("no sheet list"));
  Workbook workbook;
  for (unsigned int s = 0; s < sheetCount && s < 65535; ++s) {
    const auto index = static_cast<unsigned short>(s);
    const char* rawName = nullptr;
    if (freexl_get_worksheet_name(handle.get(), index, &rawName) != FREEXL_OK) failXls(QStringLiteral("unreadable sheet name"));
    QString name = rawName ? QString::fromUtf8(rawName) : QString();
    if (name.isEmpty() || workbook.sheets.contains(name)) name = QStringLiteral("Sheet ") + QString::number(s + 1);
    int code = freexl_select_active_worksheet(handle.get(), index);
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (code == FREEXL_OK) code = freexl_worksheet_dimensions(handle.get(), &rowCount, &columnCount);
    if (code != FREEXL_OK) failXls(freexlErrorText(code));
    QList<TypedRow> rows;
    for (unsigned int r = 0; r < rowCount; ++r) {
      TypedRow row;
      for (unsigned short c = 0; c < columnCount; ++c) {
        FreeXL_CellValue value{};
        if (freexl_get_cell_value(handle.get(), r, c, &value) != FREEXL_OK) continue;
        CellValue cell = cellOf(value);
        if (cell.kind == CellValue::Kind::empty) continue;
        row.resize(c + 1);
        row[c] = std::move(cell);
      }
      rows.append(std::move(row));
    }
    while (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
    workbook.sheetNames.append(name);
    workbook.sheets.insert(name, std::move(rows));
  }
  if (workbook.sheetNames.isEmpty()) failXls(QStringLiteral("the workbook has no sheets"));
  return workbook;
}

}  // namespace brenk::documents
