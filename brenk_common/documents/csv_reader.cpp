#include "brenk_common/documents/csv_reader.h"

#include <QStringDecoder>
#include <QtEndian>
#include <new>
#include <utility>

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

// The text of one field, gathered as ranges of the text. A field the file writes in one piece
// (most are, quoted ones included) becomes a slice of the text's own buffer: the cell shares
// that buffer (no allocation of its own) and the character that closed it, read already, is
// overwritten with the zero that ends a string, so the cell reads as a complete string and
// copies itself on its first change. A field in several pieces is copied.
//
// The slices' references to the buffer are taken from it in blocks rather than one atomic
// increment each; the ones left over go back when the field goes, which is before any cell can
// be released (the field is made after the rows that hold the cells) and while the text itself
// still holds the buffer.
class CsvField {
 public:
  explicit CsvField(QString& text) : text_(text) {}
  ~CsvField() {
    if (unusedReferences_ > 0) text_.data_ptr().d_ptr()->ref_.fetchAndSubRelaxed(unusedReferences_);
  }
  CsvField(const CsvField&) = delete;
  CsvField& operator=(const CsvField&) = delete;

  void add(qsizetype from, qsizetype to) {
    if (from == to) return;
    if (from_ < 0) {
      from_ = from;
      to_ = to;
    } else if (to_ == from) {
      to_ = to;
    } else {
      spilled_ += QStringView(text_).sliced(from_, to_ - from_);
      from_ = from;
      to_ = to;
    }
  }
  bool isEmpty() const { return from_ < 0 && spilled_.isEmpty(); }
  // The field's text; the character at the end of its last range must not be read again.
  QString take() {
    const qsizetype from = std::exchange(from_, -1), to = std::exchange(to_, -1);
    if (spilled_.isEmpty()) return from >= 0 ? slice(from, to) : QString();
    QString cell = std::exchange(spilled_, QString());
    if (from >= 0) cell += QStringView(text_).sliced(from, to - from);
    return cell;
  }

 private:
  static constexpr int kReferenceBlock = 4096;

  QString slice(qsizetype from, qsizetype to) {
    QString::DataPointer& whole = text_.data_ptr();
    if (unusedReferences_ == 0) {
      whole.d_ptr()->ref_.fetchAndAddRelaxed(kReferenceBlock);
      unusedReferences_ = kReferenceBlock;
    }
    --unusedReferences_;
    char16_t* const begin = whole.data() + from;
    begin[to - from] = u'\0';  // the buffer holds its own zero after its last character
    return QString(QString::DataPointer(whole.d_ptr(), begin, to - from));
  }

  QString& text_;
  int unusedReferences_ = 0;
  qsizetype from_ = -1, to_ = -1;
  QString spilled_;
};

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

QList<QStringList> parseCsv(QString text, std::optional<QString> chosenSeparator) {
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
  // The cells are slices of this text: it is the reader's own (a shared text is copied here).
  const char16_t* const data = reinterpret_cast<const char16_t*>(text.data());
  const qsizetype n = text.size();
  const QStringView body(text);
  const auto separatorAt = [&](qsizetype at) { return data[at] == sepFirst && (sepSize == 1 || body.sliced(at).startsWith(sep)); };

  QList<QStringList> rows;
  QStringList row;
  CsvField field(text);
  bool rowHasText = false;
  SheetCellBudget budget(QStringLiteral("Sheet 1"));
  qint64 cells = 0;  // counted here and handed to the budget only when it refuses them
  // A row starts with as many empty cells as the one before it had, filled in as it is read.
  qsizetype filled = 0;
  QString* cellsOfRow = nullptr;
  const auto endField = [&] {
    if (++cells > kMaxSheetCells) budget.add(cells);
    if (filled == row.size()) {
      row.emplaceBack();
      cellsOfRow = row.data();
    }
    if (!field.isEmpty()) {
      rowHasText = true;
      // The cell is still the null string the row was made with, which holds nothing to release:
      // the field's text is made in its place.
      new (cellsOfRow + filled) QString(field.take());
    }
    ++filled;
  };
  const auto endRow = [&] {
    endField();
    const qsizetype width = filled;
    // A row of empty cells has had none of them set.
    if (rowHasText) {
      if (width < row.size()) row.resize(width);
      rows.append(std::move(row));
      row = QStringList(width);
      cellsOfRow = row.data();
    }
    filled = 0;
    rowHasText = false;
  };
  // One field a turn: a quoted part when it starts with a quote, then plain characters up to a
  // separator or a line break, then what ends it.
  bool started = false;
  qsizetype i = start;
  while (i < n) {
    if (data[i] == u'"') {
      started = true;
      ++i;
      // Everything up to the next quote belongs to the field; a doubled quote is one quote.
      for (;;) {
        const qsizetype end = nextQuote(data, i, n);
        if (end + 1 < n && data[end + 1] == u'"') {
          field.add(i, end + 1);
          i = end + 2;
          continue;
        }
        field.add(i, end);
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
      field.add(i, end);
      started = true;
      i = end;
    }
    if (i >= n) break;
    if (data[i] == u'\r' || data[i] == u'\n') {
      i += data[i] == u'\r' && i + 1 < n && data[i + 1] == u'\n' ? 2 : 1;
      endRow();
    } else {
      i += sepSize;
      endField();
    }
    started = false;
  }
  if (started || !field.isEmpty() || filled > 0) endRow();
  return rows;
}

QList<QStringList> readCsv(const QByteArray& bytes) { return parseCsv(decodeCsvText(bytes)); }

}  // namespace brenk::documents
