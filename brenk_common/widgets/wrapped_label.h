#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QTextLayout>
#include <array>

class QPainter;

namespace brenk {

// A word-wrapped label that shapes its text once and keeps what it measured until its text, font,
// room, alignment, format or style change. Layouts ask a wrapped label for its size hints and its
// height on every pass, at several widths when a row beside it wraps (a heading beside a flow of
// buttons is asked at six or seven); a plain label lays the paragraph out afresh for each answer,
// and its size hint alone tries up to three widths, its minimum two more.
//
// Plain text (no tabs, mnemonics or right-to-left text, not justified, without an indent or a
// text cursor) is shaped into one kept layout whose lines are broken again for each width asked,
// as the toolkit's text measuring breaks and places them, so the label measures as a plain label
// does; the sizes for the last eight widths are kept. Any other text is measured by QLabel itself,
// with its heights kept the same way. Such a label also paints from its kept layout, its lines
// broken at the width it paints at and placed, clipped and coloured as QLabel's text drawing does,
// so a repaint shapes nothing; the layout follows the font in force when it paints (a style sheet
// can change it), and the colour is read from the palette in force each time. A style sheet's
// colour wins over the palette when QLabel paints, and its style sets it into the palette when it
// polishes the label: a label whose palette changed since its last polishing, and one disabled,
// under the mouse or focused (states a sheet can colour apart), is painted by QLabel.
class WrappedLabel : public QLabel {
 public:
  explicit WrappedLabel(const QString& text = QString(), QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the kept sizes and layout were made for.
  struct Measured {
    QString text;
    QFont font;
    QMargins contents;
    QSize minimum;
    QSize maximum;
    int margin = 0;
    int indent = 0;
    int frameWidth = 0;
    int alignment = 0;
    int format = 0;
    int interaction = 0;
    bool wrap = false;
    bool buddy = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool operator==(const Measured&) const = default;
  };
  Measured measuredNow() const;
  // Drops what was kept when anything it was made for changed.
  void followChanges() const;
  void forgetKept() const;
  // Whether the text is laid out by the label's own kept layout (see above).
  bool laysOutItself() const;
  // The size of the label at `width` as QLabel reckons it (-1: the size hint's widths tried in turn).
  QSize sizeForWidth(int width) const;
  // The bounding rectangle of the text at a line width, as the font metrics' bounding rectangle of
  // word-wrapped text gives it.
  QRect textBounds(int lineWidth) const;
  // Breaks the kept layout's lines at `lineWidth` unless they already are.
  void breakLines(qreal lineWidth) const;
  // Draws the kept layout's lines in `room` as the toolkit's word-wrapped text drawing does.
  void drawKeptLines(QPainter& painter, const QRect& room) const;

  struct KeptSize {
    int width = -1;
    QSize size;
  };
  mutable Measured measured_;
  mutable bool ownLayout_ = false;
  mutable std::array<KeptSize, 8> kept_{};
  mutable int next_ = 0;  // the place the next measured width takes
  mutable QSize hint_;
  mutable QSize minimumHint_;
  mutable bool hintsKept_ = false;
  mutable QTextLayout layout_;
  mutable bool layoutFilled_ = false;  // whether layout_ holds the measured text and font
  // The line width layout_'s lines were broken at; kNotBegun before its layout began.
  static constexpr qreal kNotBegun = -1e9;
  mutable qreal brokenAt_ = kNotBegun;
  // Whether the palette changed after the style last polished the label (see above).
  bool paletteSincePolish_ = false;
};

}  // namespace brenk
