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
// that buffer (one reference, no allocation of its own) and the character that closed it, read
// already, is overwritten with the zero that ends a string, so the cell reads as a complete
// string and copies itself on its first change. A field in several pieces is copied.
class CsvField {
 public:
  explicit CsvField(QString& text) : text_(text) {}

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
    QString cell;
    if (!spilled_.isEmpty()) {
      cell = std::move(spilled_);
      spilled_ = QString();
      if (from_ >= 0) cell += QStringView(text_).sliced(from_, to_ - from_);
    } else if (from_ >= 0) {
      cell = slice(from_, to_);
    }
    from_ = to_ = -1;
    return cell;
  }

 private:
  QString slice(qsizetype from, qsizetype to) {
    QString::DataPointer shared = text_.data_ptr();  // one more reference to the buffer
    shared.ptr += from;
    shared.size = to - from;
    shared.ptr[shared.size] = u'\0';  // the buffer holds its own zero after its last character
    return QString(std::move(shared));
  }

  QString& text_;
  qsizetype from_ = -1, to_ = -1;
  QString spilled_;
};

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
  // The cells are slices of this text: it is the reader's own (a shared text is copied here).
  const char16_t* const data = reinterpret_cast<const char16_t*>(text.data());
  const qsizetype n = text.size();
  const QStringView body(text);

  QList<QStringList> rows;
  QStringList row;
  CsvField field(text);
  bool quoted = false;
  bool fieldStarted = false;
  bool rowHasText = false;
  SheetCellBudget budget(QStringLiteral("Sheet 1"));
  qint64 cells = 0;  // counted here and handed to the budget only when it refuses them
  // A row starts with as many empty cells as the one before it had, filled in as it is read.
  qsizetype filled = 0;
  auto endField = [&] {
    if (++cells > kMaxSheetCells) budget.add(cells);
    rowHasText = rowHasText || !field.isEmpty();
    if (filled < row.size()) {
      row[filled] = field.take();
    } else {
      row.append(field.take());
    }
    ++filled;
    fieldStarted = false;
  };
  auto endRow = [&] {
    endField();
    const qsizetype width = filled;
    if (rowHasText) {
      row.resize(width);
      rows.append(std::move(row));
    }
    row = QStringList(width);
    filled = 0;
    rowHasText = false;
  };
  qsizetype i = start;
  while (i < n) {
    if (quoted) {
      // Everything up to the next quote belongs to the field; a doubled quote is one quote.
      qsizetype end = i;
      while (end < n && data[end] != u'"') ++end;
      if (end + 1 < n && data[end + 1] == u'"') {
        field.add(i, end + 1);
        i = end + 2;
        continue;
      }
      field.add(i, end);
      quoted = false;
      i = end + 1;
      continue;
    }
    const char16_t c = data[i];
    if (c == u'"' && !fieldStarted) {
      quoted = true;
      fieldStarted = true;
      ++i;
    } else if (c == sepFirst && (sep.size() == 1 || body.sliced(i).startsWith(sep))) {
      endField();
      i += sep.size();
    } else if (c == u'\r' || c == u'\n') {
      i += c == u'\r' && i + 1 < n && data[i + 1] == u'\n' ? 2 : 1;
      endRow();
    } else {
      // A run of plain characters: up to the next separator or line break.
      qsizetype end = i + 1;
      while (end < n) {
        const char16_t d = data[end];
        if (d == sepFirst || d == u'\r' || d == u'\n') break;
        ++end;
      }
      field.add(i, end);
      fieldStarted = true;
      i = end;
    }
  }
  if (fieldStarted || !field.isEmpty() || filled > 0) endRow();
  return rows;
}

QList<QStringList> readCsv(const QByteArray& bytes) { return parseCsv(decodeCsvText(bytes)); }

}  // namespace brenk::documents
