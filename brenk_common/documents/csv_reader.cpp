#include "brenk_common/documents/csv_reader.h"

#include <QStringDecoder>

#include "brenk_common/documents/sheet_limits.h"

namespace brenk::documents {
namespace {

// Windows-1252 differs from ISO 8859-1 only in 0x80 to 0x9F; undefined codes keep their value.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeWindows1252(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char b : bytes) {
    const auto code = static_cast<unsigned char>(b);
    *out++ = QChar(code >= 0x80 && code <= 0x9F ? kWindows1252High[code - 0x80] : char16_t(code));
  }
  return text;
}

QStringList firstLines(const QString& text, int count) {
  QStringList lines;
  qsizetype start = 0;
  while (lines.size() < count && start <= text.size()) {
    qsizetype end = start;
    while (end < text.size() && text.at(end) != u'\n' && text.at(end) != u'\r') ++end;
    lines.append(text.mid(start, end - start));
    if (end >= text.size()) break;
    start = end + (text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n' ? 2 : 1);
  }
  return lines;
}

}  // namespace

QString decodeCsvText(const QByteArray& bytes) {
  QByteArrayView view(bytes);
  if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(view);
  if (!utf8.hasError()) return text;
  return decodeWindows1252(view);
}

QString detectCsvSeparator(const QString& text) {
  if (text.startsWith(QStringLiteral("sep="))) return firstLines(text, 1).value(0).mid(4).trimmed();
  static const QString candidates[] = {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t"), QStringLiteral("|")};
  const QStringList lines = firstLines(text, 10);
  QString best = candidates[0];
  qint64 bestScore = -1;
  for (const QString& candidate : candidates) {
    if (!text.contains(candidate)) continue;
    qint64 score = 0;
    qsizetype previous = -1;
    for (const QString& line : lines) {
      if (line.isEmpty()) continue;
      const qsizetype count = line.count(candidate);
      if (count == 0) continue;
      score += count;
      if (count == previous) score += 2;
      previous = count;
    }
    if (score > bestScore) {
      bestScore = score;
      best = candidate;
    }
  }
  return best;
}

QList<QStringList> parseCsv(const QString& text) {
  QString separator = detectCsvSeparator(text);
  QStringView body(text);
  if (text.startsWith(QStringLiteral("sep="))) {
    qsizetype end = 0;
    while (end < body.size() && body.at(end) != u'\n' && body.at(end) != u'\r') ++end;
    if (end < body.size()) end += body.at(end) == u'\r' && end + 1 < body.size() && body.at(end + 1) == u'\n' ? 2 : 1;
    body = body.mid(end);
  }
  if (separator.isEmpty()) separator = QStringLiteral(",");

  QList<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false;
  bool fieldStarted = false;
  SheetCellBudget budget(QStringLiteral("Sheet 1"));
  auto endField = [&] {
    budget.add(1);
    row.append(field);
    field.clear();
    fieldStarted = false;
  };
  auto endRow = [&] {
    endField();
    bool allEmpty = true;
    for (const QString& cell : row) allEmpty = allEmpty && cell.isEmpty();
    if (!allEmpty) rows.append(row);
    row.clear();
  };
  const qsizetype n = body.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = body.at(i);
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < n && body.at(i + 1) == u'"') {
          field += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
    } else if (c == u'"' && !fieldStarted) {
      quoted = true;
      fieldStarted = true;
    } else if (body.mid(i).startsWith(separator)) {
      endField();
      i += separator.size() - 1;
    } else if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < n && body.at(i + 1) == u'\n') ++i;
      endRow();
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  if (fieldStarted || !field.isEmpty() || !row.isEmpty()) endRow();
  return rows;
}

QList<QStringList> readCsv(const QByteArray& bytes) { return parseCsv(decodeCsvText(bytes)); }

}  // namespace brenk::documents
