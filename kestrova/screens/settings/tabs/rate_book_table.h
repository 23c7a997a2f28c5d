#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStaticText>
#include <QString>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "brenk_common/models/product.h"
#include "brenk_common/widgets/progress_ring.h"

namespace kestrova {

// "$" and two decimals, "—" when missing.
QString rateBookPrice(const std::optional<double>& price);

// The columns of the rate book's table, left to right: the selection check box, the seven
// product columns and the editor toggle.
enum class RateBookColumn { select, name, description, brand, category, price, unit, country, toggle };

// The rate book's table for one page of products, as one widget that draws its header and rows
// itself, the way an item view does: cell texts cut with an ellipsis where their column says so,
// the check boxes drawn with the style's indicator, the dividers, the shade of every second row
// and the tint under the pointer (fading over 150 ms). Clicks and the pointer are placed by row and
// column. An open row's editor is the one child widget it has per open row, placed under its row.
// It takes the keyboard focus: the arrows move the current row, Space turns its check box, Enter
// opens or closes its editor.
//
// Another page takes the place of the rows in the same widget (`setPage`); while the next page
// loads the rows take no clicks or keys (`setBusy`), and once it has been on its way for a moment
// they are veiled, a turning ring drawn over them: a page that comes at once paints only itself.
// Inside a card of one opaque colour the table paints that colour under itself, so that what
// changes in it repaints only the table and not the card and its shadows behind.
// Each row's texts are laid out once, a one-line layout each, when the row is first painted at
// its column widths, and kept until the row, a width, the font or the theme changes; a value of a column
// that repeats (brand, category, unit, country) is laid out once for all the rows it fits in, and
// over the card's colour drawn once per look into a kept picture that those rows copy.
// Another page repaints the header only when its look changed, and the check boxes over the
// card's colour are pictures drawn once per look.
//
// The selection and the open rows belong to the tab: the table reads them (`selected`,
// `expanded`) and asks for changes through its `Actions`; the tab then says what changed
// (`selectionChanged`, `editorsChanged`).
class RateBookTable : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(const QString& id, bool on)> select;  // a row's check box
    std::function<void()> togglePage;                         // the header's check box
    std::function<void(const QString& key)> sort;             // a sortable header cell
    std::function<void(const QString& id)> toggleEditor;      // a click elsewhere on a row
  };
  // Gives the editor of an open row, a child of the table: `reused` (an editor of a row of the page
  // before, or none) made to show the product, or else one made for it.
  using MakeEditor = std::function<QWidget*(const brenk::Product& product, QWidget* parent, QWidget* reused)>;

  RateBookTable(QList<brenk::Product> products, const QSet<QString>& selected, const QSet<QString>& expanded, QString sortBy,
                bool ascending, Actions actions, MakeEditor makeEditor, QWidget* parent = nullptr);

  // Another page of products in place of the rows shown: the rows' editors open where the tab's
  // open rows say, in the editors of the page before while they last (the others close), and the
  // keyboard's row stays within the page.
  void setPage(QList<brenk::Product> products, QString sortBy, bool ascending);
  // A shown product's values changed (a saved edit): its row shows them.
  void productChanged(const brenk::Product& product);
  // The next page is on its way: the rows take no input, and are veiled under a turning ring
  // once it has been on its way for `kVeilDelayMs`.
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  bool isVeiled() const { return veiled_; }
  static constexpr int kVeilDelayMs = 200;

  // The tab's selection changed: the check boxes are drawn again.
  void selectionChanged();
  // The tab's open rows changed: editors are made for rows that opened and removed from rows that
  // closed.
  void editorsChanged();

  // What is shown, for the tab and for tests.
  int rowCount() const { return static_cast<int>(rows_.size()); }
  const brenk::Product& product(int row) const { return products_[row]; }
  // The text a cell shows in full (before any ellipsis); the header's labels for row -1.
  QString cellText(int row, RateBookColumn column) const;
  Qt::CheckState headerCheckState() const;
  // Places in the table's own coordinates; row -1 is the header.
  QRect rowRect(int row) const;
  QRect cellRect(int row, RateBookColumn column) const;
  QRect checkBoxRect(int row) const;
  // The row under a point, -1 for none (the header, an editor, a divider).
  int rowAt(const QPoint& point) const;
  // The open row's editor, or none.
  QWidget* editorOf(int row) const;
  // The row the keyboard works on (-1 before the table has had the focus), the row under the
  // pointer (-1 for none).
  int currentRow() const { return current_; }
  int hoveredRow() const { return hovered_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // One product's row: its texts and, while open, its editor.
  struct Row {
    QString texts[7];  // the product columns, "—" for a missing value
    // The texts as painted, for the columns of `shownFor` (a `columnsVersion_`, -1 none), each a
    // one-line layout with its line at its cell's left (x 0) and centred in the row's height: a
    // text of a column of repeating values that fits its cell is the one layout of that text the
    // rows share; any other is the row's own, cut to its column.
    std::shared_ptr<const QTextLayout> shown[7];
    int shownFor = -1;
    quint8 overflowing = 0;  // the columns whose texts run over their cells, drawn clipped
    quint8 shared = 0;       // the columns showing the rows' shared layout of a repeating value
    QPointer<QWidget> editor;
    int top = 0;     // of the row itself
    double tint = 0;  // the hover tint, 0 (none) to 1 (full)
    double tintTarget = 0;
  };
  // What a press or a pointer is over.
  enum class Part { none, headerBox, headerCell, rowBox, row };
  struct Hit {
    Part part = Part::none;
    int row = -1;
    RateBookColumn column = RateBookColumn::select;
    friend bool operator==(const Hit& a, const Hit& b) { return a.part == b.part && a.row == b.row && a.column == b.column; }
  };

  void fillRows();
  // Opens and closes the rows' editors as the tab's open rows say, reusing `spare` editors first;
  // those left over go.
  void placeEditors(std::vector<QPointer<QWidget>> spare);
  void fillTexts(int row);
  void forgetLaidOutTexts();
  void measure();
  void layOutColumns();
  void layOutRows();
  int contentHeight() const;
  Hit hitAt(const QPoint& point) const;
  void setHovered(const Hit& hit);
  void setCurrent(int row);
  void ensureRowVisible(int row);
  void stepTints();
  void showVeil();
  // The opaque colour painted under the table (that of the card it is in), or none.
  std::optional<QColor> backdrop() const;
  void followBackdrop();
  void paintHeader(QPainter& painter, const QRect& exposed);
  // `opaqueUnder`, with the device's `format`: the opaque colour under the table, which the row
  // fills its line with, its tint blended over it (`tintOver`); without it the tint alone is
  // filled over what is there.
  void paintRow(QPainter& painter, int row, const std::optional<QColor>& opaqueUnder, const std::optional<QImage::Format>& format);
  // The format of the image the painter draws on when an opaque fill read from a sample of it
  // paints as a blended one does (a raster image of eight bits a channel, drawn on as it is).
  static std::optional<QImage::Format> blendingFormat(const QPainter& painter);
  QColor tintOver(const QColor& under, const QColor& tint, QImage::Format format);
  // `under` is what lies between the backdrop and the box (the row's tint, or a transparent
  // colour): with it a box over an opaque backdrop is one of the kept pictures; without it (a
  // tint fading) the style draws it in place.
  void paintCheckBox(QPainter& painter, const QRect& box, Qt::CheckState state, bool hovered,
                     const std::optional<QColor>& under);
  void layOutTexts(int row);
  const std::shared_ptr<QTextLayout>& repeatedText(const QString& text);
  void forgetRepeatedTexts();
  // Draws the rows' shared layout of a repeating value (column `t` of `row`) as its kept picture
  // over the row's opaque `fill`: the text drawn once over that colour, copied after that.
  void drawRepeatedText(QPainter& painter, int row, int t, const QColor& fill, QImage::Format format);
  const QStaticText& laidOutHeader(RateBookColumn column);
  // What the header shows: another page with the same look repaints only the rows.
  struct HeaderLook {
    Qt::CheckState check = Qt::Unchecked;
    bool boxHovered = false;
    bool active = false;
    bool enabled = false;
    QString sortBy;
    bool ascending = true;
    int columnsVersion = -1;
    int width = -1;
    qint64 palette = 0;
    friend bool operator==(const HeaderLook&, const HeaderLook&) = default;
  };
  HeaderLook headerLook() const;
  void drawLaidOut(QPainter& painter, const QRect& cell, const QStaticText& text);
  int uncutTextWidth(const QFontMetrics& metrics, const QString& text);
  bool sortable(RateBookColumn column) const;

  // Shares its items with the tab's page: read with at(), since a writing access copies every
  // product of the page first.
  QList<brenk::Product> products_;
  const QSet<QString>& selected_;
  const QSet<QString>& expanded_;
  QString sortBy_;
  bool ascending_;
  Actions actions_;
  MakeEditor makeEditor_;
  std::vector<Row> rows_;

  // Measures from the fonts and the style.
  int headerHeight_ = 0;
  int rowHeight_ = 0;
  int spacing_ = 0;
  int box_ = 0;  // the check box indicator's side
  int selectWidth_ = 0;
  int minColumn_[9] = {};
  // Left edge and width of each column at the present width.
  int columnX_[9] = {};
  int columnW_[9] = {};
  int shownColumnW_[9] = {};
  int height_ = 0;  // the whole table's height as laid out
  // The cells' fonts: texts, names, the header's plain and sortable labels.
  QFont cellFont_;
  QFont nameFont_;
  QFont headerFont_;
  QFont sortFont_;
  // The widths of the texts of the columns never cut (Price, Country), in the cells' font.
  QHash<QString, int> uncutWidths_;
  // The sortable header labels' widths (with the active one's arrow), in the header's font.
  QHash<QString, int> headerWidths_;
  // The rows' line heights in the cells' and the name's fonts, for the fonts of `cellFont_` and
  // `nameFont_`.
  qreal cellLineHeight_ = 0;
  qreal nameLineHeight_ = 0;
  // The texts of the columns of repeating values (brand, category, unit, country) laid out once
  // for every row showing them whole, in the cells' font with their line at `repeatedTop_` below
  // the row's top; emptied with the rows' layouts.
  QHash<QString, std::shared_ptr<QTextLayout>> repeatedTexts_;
  qreal repeatedTop_ = -1;
  // Those texts as drawn over a row's opaque colour, by the text, its column's width (a value
  // such as "—" shows in several columns), the row's colour, the pen and the device's format,
  // each from half the columns' spacing before its cell to half after it and the row's height:
  // the glyphs of a text are blended over that colour once and copied in every row after that.
  // Emptied with the layouts.
  struct RepeatedTextLook {
    QString text;
    int width;
    QRgb fill;
    QRgb pen;
    int format;
    friend bool operator==(const RepeatedTextLook&, const RepeatedTextLook&) = default;
  };
  friend size_t qHash(const RepeatedTextLook& look, size_t seed) {
    return qHashMulti(seed, look.text, look.width, look.fill, look.pen, look.format);
  }
  QHash<RepeatedTextLook, QImage> repeatedPictures_;
  // The column widths and fonts the rows' texts are laid out for: a change makes them again.
  int columnsVersion_ = 0;
  // Whether the text last laid out in each product column was cut: the next text of a column
  // that cuts is cut before it is laid out.
  bool lastCut_[7] = {};
  // The header's labels as painted, with the widths and texts they were made for (-1 none).
  QStaticText headerShown_[7];
  int headerShownWidth_[7] = {-1, -1, -1, -1, -1, -1, -1};
  QString headerShownText_[7];
  // The header's look as last painted (none before the first paint).
  std::optional<HeaderLook> paintedHeader_;
  // The check boxes as painted over an opaque colour, by their look: a page of rows draws each
  // look once. Emptied when the style, the theme or the palette changes.
  struct CheckBoxLook {
    int state;
    qint64 palette;
    QRgb under;
    QRgb tint;
    QSize size;
    friend bool operator==(const CheckBoxLook&, const CheckBoxLook&) = default;
  };
  friend size_t qHash(const CheckBoxLook& look, size_t seed) {
    return qHashMulti(seed, look.state, look.palette, look.under, look.tint, look.size.width(), look.size.height());
  }
  QHash<CheckBoxLook, QImage> checkBoxes_;
  // The rows' tints blended over the opaque colour under them, by the two colours and the
  // device's format.
  struct TintLook {
    QRgb under;
    QRgb tint;
    int format;
    friend bool operator==(const TintLook&, const TintLook&) = default;
  };
  friend size_t qHash(const TintLook& look, size_t seed) { return qHashMulti(seed, look.under, look.tint, look.format); }
  QHash<TintLook, QColor> tintsOver_;
  bool busy_ = false;
  bool veiled_ = false;
  QTimer veilTimer_;
  // While veiled, over the middle of the rows in view; hidden otherwise.
  QPointer<brenk::ProgressRing> busyRing_;

  Hit hover_;
  Hit pressed_;
  int hovered_ = -1;
  int current_ = -1;
  bool keyboardUsed_ = false;
  QTimer tintTimer_;
  QElapsedTimer tintClock_;
};

}  // namespace kestrova
