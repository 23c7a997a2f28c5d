#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <QStyledItemDelegate>

class QTimer;

#include "kestrova/services/providers/records_providers.h"

namespace kestrova {

// The shown records, one row each; the display text is the record's title.
class RecordsListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  void setRecords(QList<RecordItem> records);
  const QList<RecordItem>& records() const { return records_; }
  const RecordItem* recordAt(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  QList<RecordItem> records_;
};

// The parts of a record card, measured from the row's rectangle.
struct RecordCardGeometry {
  QRect card;     // the card without the 8 px gap below it
  QRect tile;     // the 48 × 48 microphone tile
  QRect status;   // the status indicator (empty for completed and unknown records)
  QRect badge;    // the "Summary" badge (empty without a summary)
  QRect chevron;
  QRect text;     // title and subtitle
};

// Paints one record as a card: the microphone tile, title, date and size/duration lines, the
// status indicator, the "Summary" badge and a chevron. The failed status shows its message as
// the tooltip of its icon.
class RecordCardDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit RecordCardDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  void setCompact(bool compact) { compact_ = compact; }
  bool isCompact() const { return compact_; }
  RecordCardGeometry geometry(const RecordItem& record, const QRect& rect, const QFont& font) const;
  // The tooltip of the status indicator: the failure's message, "Processing failed" without one.
  static QString statusToolTip(const RecordItem& record);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  int padding() const { return compact_ ? 12 : 16; }
  bool compact_ = false;
};

// The painted list of record cards; a click on a card activates its record.
class RecordsListView final : public QListView {
  Q_OBJECT

 public:
  explicit RecordsListView(QWidget* parent = nullptr);

  RecordsListModel* recordsModel() const { return model_; }
  RecordCardDelegate* cardDelegate() const { return delegate_; }
  // Card padding 12 instead of 16 (windows narrower than 768).
  void setCompact(bool compact);

 signals:
  void recordActivated(const kestrova::RecordItem& record);

 private:
  RecordsListModel* model_;
  RecordCardDelegate* delegate_;
  QTimer* spinTimer_;
};

}  // namespace kestrova
