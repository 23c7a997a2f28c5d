#include "brenk_common/documents/csv_reader.h"

#include <QStringDecoder>
#include <QtEndian>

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
    // A separator found in the first lines is in the text; one that is not counts only when it
    // appears somewhere further on, which takes a scan of the whole text.
    if (score > bestScore && (score > 0 || text.contains(candidate))) {
      bestScore = score;
      best = candidate;
    }
  }
  return best;
}

QString firstLineCsvSeparator(const QString& text) {
  static const QString candidates[] = {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t"), QStringLiteral("|")};
  qsizetype counts[4] = {0, 0, 0, 0};
  bool quoted = false;
  for (const QChar c : text) {
    if (!quoted && (c == u'\n' || c == u'\r')) break;
    if (c == u'"') {
      quoted = !quoted;  // a doubled quote closes and opens again: still inside
      continue;
    }
    if (quoted) continue;
    for (int k = 0; k < 4; ++k) counts[k] += c == candidates[k].at(0);
  }
  int best = 0;
  for (int k = 1; k < 4; ++k) {
    if (counts[k] > counts[best]) best = k;
  }
  return candidates[best];
}

namespace {

// Finding the characters that end a run, four UTF-16 units at a time: a unit of `word` that
// equals `unit` becomes a zero unit of word ^ pattern(unit), and the lowest zero unit of a word
// sets the top bit of its lane in zeroUnits (higher lanes may be set wrongly; they are not read).
constexpr quint64 kUnitLanes = 0x0001000100010001ULL;
constexpr quint64 unitPattern(char16_t unit) { return kUnitLanes * unit; }
inline quint64 zeroUnits(quint64 x) { return (x - kUnitLanes) & ~x & 0x8000800080008000ULL; }
inline quint64 wordAt(const char16_t* at) { return qFromLittleEndian<quint64>(at); }
inline qsizetype laneOf(quint64 lanes) { return qCountTrailingZeroBits(lanes) / 16; }

// The first quote at or after `from`, else `n`.
qsizetype nextQuote(const char16_t* data, qsizetype from, qsizetype n) {
  constexpr quint64 quotes = unitPattern(u'"');
  for (; from + 4 <= n; from += 4) {
    if (const quint64 found = zeroUnits(wordAt(data + from) ^ quotes)) return from + laneOf(found);
  }
  while (from < n && data[from] != u'"') ++from;
  return from;
}

}  // namespace

CsvTable parseCsv(QString text, std::optional<QString> chosenSeparator) {
  QString separator = chosenSeparator ? *chosenSeparator : detectCsvSeparator(text);
  qsizetype start = 0;
  if (text.startsWith(QStringLiteral("sep="))) {
    while (start < text.size() && text.at(start) != u'\n' && text.at(start) != u'\r') ++start;
    if (start < text.size()) start += text.at(start) == u'\r' && start + 1 < text.size() && text.at(start + 1) == u'\n' ? 2 : 1;
  }
  if (separator.isEmpty()) separator = QStringLiteral(",");
  const QStringView sep(separator);
  const char16_t sepFirst = sep.at(0).unicode();
  const qsizetype sepSize = sep.size();
  CsvTableBuilder table(std::move(text));
  const QStringView body(table.text());
  const char16_t* const data = body.utf16();
  const qsizetype n = body.size();
  const auto separatorAt = [&](qsizetype at) { return data[at] == sepFirst && (sepSize == 1 || body.sliced(at).startsWith(sep)); };

  bool rowHasText = false;
  SheetCellBudget budget(QStringLiteral("Sheet 1"));
  qint64 cells = 0;  // counted here and handed to the budget only when it refuses them
  const auto endField = [&] {
    if (++cells > kMaxSheetCells) budget.add(cells);
    if (table.endCell()) rowHasText = true;
  };
  const auto endRow = [&] {
    endField();
    table.endRow(rowHasText);  // a row of empty cells is dropped
    rowHasText = false;
  };
  // One field a turn: a quoted part when it starts with a quote, then plain characters up to a
  // separator or a line break, then what ends it.
  bool started = false;
  bool rowStarted = false;
  qsizetype i = start;
  while (i < n) {
    if (data[i] == u'"') {
      started = true;
      ++i;
      // Everything up to the next quote belongs to the field; a doubled quote is one quote.
      for (;;) {
        const qsizetype end = nextQuote(data, i, n);
        if (end + 1 < n && data[end + 1] == u'"') {
          table.addPiece(i, end + 1);
          i = end + 2;
          continue;
        }
        table.addPiece(i, end);
        i = end + 1;
        break;
      }
    }
    // After a quoted part a quote is a character like any other.
    qsizetype end = i;
    while (end < n) {
      const char16_t d = data[end];
      if (d == u'\r' || d == u'\n' || (d == sepFirst && separatorAt(end))) break;
      ++end;
    }
    if (end > i) {
      table.addPiece(i, end);
      started = true;
      i = end;
    }
    if (i >= n) break;
    if (data[i] == u'\r' || data[i] == u'\n') {
      i += data[i] == u'\r' && i + 1 < n && data[i + 1] == u'\n' ? 2 : 1;
      endRow();
      rowStarted = false;
    } else {
      i += sepSize;
      endField();
      rowStarted = true;
    }
    started = false;
  }
  if (started || rowStarted) endRow();
  return table.take();
}

CsvTable readCsv(const QByteArray& bytes) { return parseCsv(decodeCsvText(bytes)); }

}  // namespace brenk::documents
