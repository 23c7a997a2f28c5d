#pragma once

#include <QHash>
#include <QList>
#include <QStaticText>
#include <QString>
#include <QStyledItemDelegate>

namespace brenk {

class SpreadsheetTableView;

// Paints the cells of a SpreadsheetTableView: the header's fill, then the text in at most three
// lines, the last cut with an ellipsis. A cell's lines are broken and shaped once per text, width
// and font and kept for later frames (the oldest half of the kept cells goes once a few screens'
// worth are kept), so a frame that shows cells it has shown before only draws glyphs.
class SpreadsheetCellPainter final : public QStyledItemDelegate {
 public:
  static constexpr int kKeptCells = 8192;

  explicit SpreadsheetCellPainter(SpreadsheetTableView* view);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Paints the cell of `row` and `column` into `rect` (the header row's cells included).
  void paintCell(QPainter* painter, const QRect& rect, int row, int column) const;
  // Forgets the kept lines: the fonts changed.
  void forget();
  qsizetype keptCells() const { return kept_.size(); }

 private:
  struct Key {
    QString text;
    int width = 0;
    int maxLines = 0;
    bool header = false;
    friend bool operator==(const Key& a, const Key& b) {
      return a.width == b.width && a.maxLines == b.maxLines && a.header == b.header && a.text == b.text;
    }
    friend size_t qHash(const Key& key, size_t seed = 0) { return qHashMulti(seed, key.text, key.width, key.maxLines, key.header); }
  };
  struct Lines {
    QList<QStaticText> lines;
    quint64 used = 0;
  };

  const Lines& linesFor(const Key& key, int advance) const;
  void dropOldest() const;

  SpreadsheetTableView* view_;
  mutable QHash<Key, Lines> kept_;
  mutable quint64 clock_ = 0;  // counts lookups: the larger a kept entry's `used`, the more recent
};

}  // namespace brenk
