#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace brenk::documents {

// Values kept in blocks of a fixed size: appending never moves what is kept, and no block is
// large enough for the allocator to map fresh pages for it, so a table read again reuses the
// memory of the one before.
template <typename T>
class CsvBlockList {
 public:
  static constexpr qsizetype kBlock = 4096;
  qsizetype size() const { return size_; }
  const T& at(qsizetype i) const { return blocks_[static_cast<size_t>(i / kBlock)][i % kBlock]; }
  const T& last() const { return at(size_ - 1); }
  void append(const T& value) {
    if (size_ == static_cast<qsizetype>(blocks_.size()) * kBlock) blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
    blocks_.back()[size_ % kBlock] = value;
    ++size_;
  }
  // Drops the values from `size` on (the blocks stay for the next ones).
  void truncate(qsizetype size) { size_ = std::min(size_, size); }

 private:
  std::vector<std::unique_ptr<T[]>> blocks_;
  qsizetype size_ = 0;
};

// The cells of a CSV file as read: the decoded text is kept once and each cell is a range of
// it (a field written in several pieces, around doubled quotes for one, is kept once more,
// joined, beside it). A cell's text is made only when it is asked for. Copies share everything.
class CsvTable {
 public:
  CsvTable();
  qsizetype rowCount() const { return data_->rowEnds.size(); }
  // The cells of `row`, as many as the file wrote on its line (0 past the last row).
  qsizetype cellCount(qsizetype row) const;
  // The most cells any row has.
  qsizetype widestRow() const { return data_->widestRow; }
  // The text of a cell, valid while this table or a copy of it lives; empty past the end.
  QStringView cell(qsizetype row, qsizetype column) const;
  // Every row as a list of texts of their own.
  QList<QStringList> toRows() const;

 private:
  friend class CsvTableBuilder;
  struct Cell {
    qsizetype from;  // in the text, or when negative at ~from in the joined pieces
    qsizetype size;
  };
  struct Data {
    QString text;
    QString joined;
    CsvBlockList<Cell> cells;
    CsvBlockList<qsizetype> rowEnds;  // for each row, the index in cells after its last cell
    qsizetype widestRow = 0;
  };
  qsizetype rowStart(qsizetype row) const { return row == 0 ? 0 : data_->rowEnds.at(row - 1); }
  std::shared_ptr<const Data> data_;
};

// Fills a CsvTable as the reader goes through its text: the pieces of each field as ranges of
// the text, then the end of the field, then the end of its row.
class CsvTableBuilder {
 public:
  explicit CsvTableBuilder(QString text);
  // The text the cells are ranges of.
  const QString& text() const { return data_->text; }
  // Adds the characters from `from` up to `to` of the text to the field being read.
  void addPiece(qsizetype from, qsizetype to);
  // Ends the field as the next cell of the row; false when it is empty.
  bool endCell();
  // Ends the row of the cells since the last; `keep` false drops them.
  void endRow(bool keep);
  CsvTable take();

 private:
  std::shared_ptr<CsvTable::Data> data_;
  qsizetype from_ = -1, to_ = -1;  // the field's last piece
  qsizetype joinedFrom_ = -1;      // where the field starts in the joined pieces, once it has two
};

}  // namespace brenk::documents
