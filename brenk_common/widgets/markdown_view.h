#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>
#include <QTextBrowser>
#include <QUrl>
#include <memory>
#include <optional>

class QTextDocument;
class QTextOption;

namespace brenk {

// How a Markdown view draws its text.
struct MarkdownStyles {
  QFont body;
  QColor bodyColor;
  std::optional<QFont> strong;  // bold runs; none keeps the body font made bold
  std::optional<QColor> strongColor;
  std::optional<QColor> emphasisColor;
  QColor linkColor;
  int linkWeight = 600;
  std::optional<QColor> codeColor;
  int blockSpacing = 0;  // between blocks
  int listIndent = 20;
  QList<QFont> headings;  // levels 1, 2, 3…; a level without a font keeps the body font
  bool linkUnderline = false;
  std::optional<QColor> codeBackground;       // behind inline code
  std::optional<QColor> codeBlockBackground;  // behind fenced and indented code
};

// Whether two looks lay a text out alike: they differ in colours at most.
bool laidOutAlike(const MarkdownStyles& a, const MarkdownStyles& b);

// A Markdown text laid out as a MarkdownView with the same styles, default font and text option
// lays it out, without a widget: for views that hold many texts and show few of them.
class MarkdownMeasure {
 public:
  MarkdownMeasure(const QString& markdown, const MarkdownStyles& styles, const QFont& defaultFont,
                  const QTextOption& textOption);
  ~MarkdownMeasure();
  MarkdownMeasure(const MarkdownMeasure&) = delete;
  MarkdownMeasure& operator=(const MarkdownMeasure&) = delete;
  // The text's widest line and its height when it wraps at `width`.
  QSize sizeAt(int width);

 private:
  std::unique_ptr<QTextDocument> doc_;
};

// Read-only Markdown text from outside: never loads images or other resources, never follows
// links itself (they are reported through linkActivated), sizes its height to the text and
// does not scroll. It shows at most kShownCharacters characters and kShownListItems items of one
// list at once; a longer text is cut at the end of a line and a note under it says how much is shown.
class MarkdownView : public QTextBrowser {
  Q_OBJECT

 public:
  static constexpr qsizetype kShownCharacters = 1024 * 1024;
  // The toolkit lays a list out again for each item it adds, so its time grows with the square
  // of the items of one list.
  static constexpr int kShownListItems = 2000;

  explicit MarkdownView(QWidget* parent = nullptr);
  ~MarkdownView() override;
  // The text option of the view's document (how it wraps), for measures of the same text.
  static QTextOption textOption();

  void setMarkdown(const QString& markdown);
  void setStyles(const MarkdownStyles& styles);
  const QString& markdown() const { return markdown_; }
  // Whether the whole text is shown (false: it was cut, and the note says so).
  bool showsAll() const { return showsAll_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // The width of the text's widest line when it wraps at `width`.
  int idealWidthFor(int width) const;
  // A text that grows (a new text that begins with the one shown) keeps the layout of what stays
  // alike: only the blocks from the first that differs are read into the view and laid out, and at
  // a wrap width a long last paragraph is laid out in pieces of this many lines, so that the next
  // word lays out its last lines only. What the view shows is the same as for the text set afresh.
  static constexpr int kLinesPerPiece = 4;
  // Lays the text out at `width` rather than at the view's own width (0: at its own width) while
  // the view is at least as wide as the widest line there and no wider than `width`: its lines
  // are the same then, so a view fitted to its text is laid out once per change of the text.
  void setWrapWidth(int width);

 signals:
  void linkActivated(const QString& target);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
  QMimeData* createMimeDataFromSelection() const override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Measure {
    int width = 0;
    int height = 0;  // the frame's margins included
    int idealWidth = 0;
  };
  void rebuild();
  // Takes a text that begins with the one shown into the shown document; false when it cannot.
  bool followGrowingText();
  // Cuts a long last paragraph of a growing text into pieces (kLinesPerPiece).
  void holdLastParagraphInPieces();
  void joinPieces();
  // The widest line of the shown document as laid out.
  qreal laidOutIdealWidth() const;
  void fitHeight();
  void fitHeight(int wrap);  // laid out at `wrap`
  int shownTextWidth() const;
  // The width to lay the text out at for a view `shown` wide.
  int wrapWidthFor(int shown) const;
  const Measure& measured(int width) const;
  void forgetMeasures();

  static constexpr qsizetype kMeasuredWidths = 4;

  QString markdown_;
  int wrapWidth_ = 0;
  bool showsAll_ = true;
  bool cutIntoPieces_ = false;  // the last paragraph is held in pieces (see kLinesPerPiece)
  mutable QList<qreal> widestLines_;  // while in pieces: by block number, the first blocks' widest lines
  MarkdownStyles styles_;
  mutable QList<Measure> measures_;  // the latest last
  // A copy of the text laid out at the widths it is asked about but not shown at; made when
  // first needed after a change.
  mutable std::unique_ptr<MarkdownMeasure> measuring_;
  // Where a grown text is read before the shown document takes what differs; empty between.
  std::unique_ptr<QTextDocument> wanted_;
};

}  // namespace brenk
