#pragma once

#include <QLabel>
#include <QSize>
#include <QString>
#include <QTextLayout>

namespace kestrova {

// One line of the rate book's paging bar ("Showing 51–100 of 120", "Page 2 of 3"): a label that
// lays each text out once, to answer its size and to paint it. A plain label lays its text out
// three times to answer its size and once more to paint it, on every page. It is held at its
// text's size, so that a new text asks for no layout pass of the page unless it needs more room,
// and it looks as a plain label of the same text, font and colour does.
class RateBookPagingText : public QLabel {
 public:
  explicit RateBookPagingText(QWidget* parent = nullptr);

  // Shows `text` at its size, or at the size held if that is larger: a label keeps the room it
  // was given, as a plain label asked for its size does.
  void showText(const QString& text);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void layOut();

  QTextLayout shown_;
  // The laid-out line's natural width and height, and the size it takes on whole pixels.
  qreal lineHeight_ = 0;
  QSize textSize_;
};

}  // namespace kestrova
