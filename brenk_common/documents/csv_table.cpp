/*
 * Keeps a CSV's cells as ranges of one stored text and fills that store while a reader walks
 * through it. For each field the builder takes pieces, then endCell, and after a line's fields
 * endRow; take then moves the data into a table, so the builder must not be used afterwards.
 * Lookups outside the table give zero or an empty view instead of failing.
 */
#include "brenk_common/documents/csv_table.h"

#include <algorithm>

namespace brenk::documents {

CsvTable::CsvTable() {
  // Default tables share one empty Data, so a fresh table can be queried without a null check.
  static const std::shared_ptr<const Data> kEmpty = std::make_shared<const Data>();
  data_ = kEmpty;
}

qsizetype CsvTable::cellCount(qsizetype row) const {
  if (row < 0 || row >= rowCount()) return 0;
  return data_->rowEnds.at(row) - rowStart(row);
}

QStringView CsvTable::cell(qsizetype row, qsizetype column) const {
  if (column < 0 || column >= cellCount(row)) return {};
  const Cell& cell = data_->cells.at(rowStart(row) + column);
  if (cell.size == 0) return {};
  // A joined cell stores ~offset, so offset 0 becomes -1 and differs from offset 0 of the text.
  return cell.from >= 0 ? QStringView(data_->text).sliced(cell.from, cell.size) : QStringView(data_->joined).sliced(~cell.from, cell.size);
}

QList<QStringList> CsvTable::toRows() const {
  QList<QStringList> rows;
  rows.reserve(rowCount());
  for (qsizetype r = 0; r < rowCount(); ++r) {
    QStringList row;
    row.reserve(cellCount(r));
    for (qsizetype c = 0; c < cellCount(r); ++c) row.append(cell(r, c).toString());
    rows.append(std::move(row));
  }
  return rows;
}

CsvTableBuilder::CsvTableBuilder(QString text) : data_(std::make_shared<CsvTable::Data>()) { data_->text = std::move(text); }

void CsvTableBuilder::addPiece(qsizetype from, qsizetype to) {
  // A field with nothing but empty pieces leaves from_ at -1, which endCell reports as empty.
  if (from == to) return;
  if (from_ < 0) {
    from_ = from;
  } else if (to_ != from) {
    // The field goes on after characters that are not its own: its pieces are joined.
    if (joinedFrom_ < 0) joinedFrom_ = data_->joined.size();
    // Only the earlier range is copied; the newest waits for endCell. Pieces 1 to 3 and 4 to 5 end
    // as joined characters 0 to 3, stored as {-1, 3}.
    data_->joined += QStringView(data_->text).sliced(from_, to_ - from_);
    from_ = from;
  }
  to_ = to;
}

bool CsvTableBuilder::endCell() {
  const qsizetype from = std::exchange(from_, -1), to = std::exchange(to_, -1);
  if (joinedFrom_ < 0) {
    data_->cells.append(from < 0 ? CsvTable::Cell{0, 0} : CsvTable::Cell{from, to - from});
    return from >= 0;
  }
  const qsizetype joinedFrom = std::exchange(joinedFrom_, -1);
  data_->joined += QStringView(data_->text).sliced(from, to - from);
  data_->cells.append({~joinedFrom, data_->joined.size() - joinedFrom});
  return true;
}

void CsvTableBuilder::endRow(bool keep) {
  if (keep) {
    const qsizetype start = data_->rowEnds.size() == 0 ? 0 : data_->rowEnds.last();
    data_->widestRow = std::max(data_->widestRow, data_->cells.size() - start);
    data_->rowEnds.append(data_->cells.size());
  } else {
    // Cutting back to the last kept row's end lets the next row start exactly there.
    data_->cells.truncate(data_->rowEnds.size() == 0 ? 0 : data_->rowEnds.last());
  }
}

CsvTable CsvTableBuilder::take() {
  CsvTable table;
  table.data_ = std::move(data_);
  return table;
}

}  // namespace brenk::documents
