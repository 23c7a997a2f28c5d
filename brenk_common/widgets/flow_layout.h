#pragma once

#include <QLayout>
#include <QList>

namespace brenk {

// Items left to right, wrapping onto a new run when the width is used up. Items of one run share
// its bottom edge (its top edge with `setTopAligned(true)`; an item aligned `Qt::AlignVCenter`
// sits in the run's middle); runs are `runSpacing` apart, items in a run `spacing` apart.
class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(int spacing, int runSpacing = 0, QWidget* parent = nullptr);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;
  void setTopAligned(bool top) { topAligned_ = top; }

 private:
  // Places the items in `rect` (only measures when `apply` is false) and gives the height used.
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int spacing_;
  int runSpacing_;
  bool topAligned_ = false;
};

}  // namespace brenk
