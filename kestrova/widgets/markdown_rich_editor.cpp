/*
 * Builds a Markdown editor from an outlined text area and a row of format buttons, both working on
 * the one document that the controller supplies. Button clicks and shortcuts go through the
 * controller's static toggle functions on a copy of the text cursor, which is then set back on the
 * text area. The text area's signals make the toolbar refresh, and it reads the active state back
 * from the document instead of tracking it. A separate flag tells whether the user has a cursor
 * here at all; while it is off, button clicks do nothing and no entry shows as active.
 */
#include "kestrova/widgets/markdown_rich_editor.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QToolTip>
#include <QVBoxLayout>

#include "brenk_common/theme/tokens/app_shape.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/text/safe_text_document.h"

namespace kestrova {

namespace {

// Compared with the width of the whole editor, not of the box; exactly 600 still counts as wide.
constexpr int kNarrowWidth = 600;

// The colour is taken by value, so the theme's own colour keeps its alpha.
QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// Display-only formats: inline code in a monospace font on a shaded ground, links underlined in
// the primary colour. They do not enter the document, so the Markdown is unaffected.
class EditorHighlighter : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;

 protected:
  // Reads the character formats of the block's fragments instead of its text, which is why the
  // argument is unused.
  void highlightBlock(const QString&) override {
    const brenk::ThemeData& t = brenk::currentTheme();
    const QTextBlock block = currentBlock();
    const QString mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat f = fragment.charFormat();
      // Fragment positions count from the start of the document, setFormat counts from the start
      // of the block: a fragment at 120 in a block at 100 starts at 20.
      const int start = fragment.position() - block.position();
      if (f.fontFixedPitch()) {
        QTextCharFormat code;
        code.setFontFamilies({mono});
        code.setBackground(t.colorScheme.surfaceContainerHighest);
        setFormat(start, fragment.length(), code);
      }
      if (f.isAnchor() && !f.anchorHref().isEmpty()) {
        // Begins with the display format already set at this place, so a link in inline code keeps
        // the monospace font and the shaded ground; a fresh format would replace them.
        QTextCharFormat link = format(start);
        link.setForeground(t.colorScheme.primary);
        link.setFontUnderline(true);
        link.setUnderlineColor(t.colorScheme.primary);
        setFormat(start, fragment.length(), link);
      }
    }
  }
};

// The outlined box around the text area.
class EditorBox : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  void paintEvent(QPaintEvent*) override {
    const brenk::ThemeData& t = brenk::currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the 1 px pen on pixel centres, which keeps the straight
    // edges sharp and the outline within the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(t.colorScheme.outlineVariant, 1));
    p.setBrush(t.colorScheme.surface);
    p.drawRoundedRect(r, brenk::AppShape::sm, brenk::AppShape::sm);
  }
};

class ToolbarDivider : public QWidget {
 public:
  explicit ToolbarDivider(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(9, 20); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The line sits in the middle of the 9 px width, with 4 px free on each side.
    p.fillRect(QRect(4, 0, 1, 20), brenk::currentTheme().colorScheme.outlineVariant);
  }
};

}  // namespace

// ---- text area ----

MarkdownEditorTextEdit::MarkdownEditorTextEdit(QWidget* parent) : QTextEdit(parent) {
  setFrameShape(QFrame::NoFrame);
  setAcceptRichText(false);  // pasted rich text from elsewhere arrives as plain text
  setTabChangesFocus(true);  // Tab moves on to the next control; the editor is no trap for the keyboard
  // Neither the viewport nor the widget paints a ground, so the surface and outline that EditorBox
  // draws behind them show through.
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; padding: 0; }"));
}

// The flag is cleared after the cursor has moved, so a toolbar refresh set off by the move still
// sees it on; the signal at the end brings the refresh that turns the entries off.
void MarkdownEditorTextEdit::dropCursor() {
  QTextCursor c(document());
  c.movePosition(QTextCursor::Start);
  setTextCursor(c);
  clearFocus();
  hasCursor_ = false;
  emit cursorStateChanged();
}

// Emits only on the change from off to on, so callers may call it on each click and key.
void MarkdownEditorTextEdit::takeCursor() {
  if (hasCursor_) return;
  hasCursor_ = true;
  emit cursorStateChanged();
}

void MarkdownEditorTextEdit::focusInEvent(QFocusEvent* event) {
  QTextEdit::focusInEvent(event);
  // setFocus() without a reason passes OtherFocusReason, so focus moved by the program does not
  // count as the user taking the cursor, while Tab or a click does.
  if (event->reason() != Qt::OtherFocusReason) takeCursor();
}

void MarkdownEditorTextEdit::mousePressEvent(QMouseEvent* event) {
  // The link is remembered at the press and kept only where a click may open it: in a read-only
  // editor, or with Ctrl in an editable one.
  pressedAnchor_ = anchorAt(event->pos());
  const bool linkClick = !pressedAnchor_.isEmpty() && (isReadOnly() || (event->modifiers() & Qt::ControlModifier));
  if (!linkClick) pressedAnchor_.clear();
  takeCursor();
  QTextEdit::mousePressEvent(event);
}

void MarkdownEditorTextEdit::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  // The left button has to go up over the same address it went down on, so dragging a selection
  // off a link opens nothing. Ctrl is not asked for again; it counted at the press.
  if (!pressedAnchor_.isEmpty() && event->button() == Qt::LeftButton && anchorAt(event->pos()) == pressedAnchor_) {
    brenk::openContentLink(QUrl(pressedAnchor_));
  }
  pressedAnchor_.clear();
}

void MarkdownEditorTextEdit::mouseMoveEvent(QMouseEvent* event) {
  QTextEdit::mouseMoveEvent(event);
  // Keep this condition in step with the one in mousePressEvent, so the hand appears just where a
  // press would be taken as a link click.
  const bool overLink = !anchorAt(event->pos()).isEmpty() && (isReadOnly() || (event->modifiers() & Qt::ControlModifier));
  viewport()->setCursor(overLink ? Qt::PointingHandCursor : (isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor));
}

namespace {

// The inline attribute a standard shortcut toggles (Ctrl+B, Ctrl+I, Ctrl+U), if any.
std::optional<brenk::InlineStyle> shortcutInlineStyle(QKeyEvent* event) {
  // matches() goes by the platform's standard key bindings, so on macOS these are the Command
  // keys.
  if (event->matches(QKeySequence::Bold)) return brenk::InlineStyle::bold;
  if (event->matches(QKeySequence::Italic)) return brenk::InlineStyle::italic;
  if (event->matches(QKeySequence::Underline)) return brenk::InlineStyle::underline;
  return std::nullopt;
}

}  // namespace

bool MarkdownEditorTextEdit::event(QEvent* event) {
  // The editor's shortcuts win over any window shortcut on the same keys while it has focus.
  if (event->type() == QEvent::ShortcutOverride && !isReadOnly()) {
    // Nothing is toggled here. Accepting the override makes Qt deliver the same keys as an
    // ordinary key press, which keyPressEvent then handles.
    auto* key = static_cast<QKeyEvent*>(event);
    if (shortcutInlineStyle(key) || key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
      event->accept();
      return true;
    }
  }
  return QTextEdit::event(event);
}

void MarkdownEditorTextEdit::keyPressEvent(QKeyEvent* event) {
  // Comes before the read-only check, so a key press counts as taking the cursor even where it
  // changes nothing, as with an arrow key.
  takeCursor();
  if (!isReadOnly()) {
    if (const std::optional<brenk::InlineStyle> style = shortcutInlineStyle(event)) {
      // textCursor() returns a copy, so what the toggle does to the cursor itself reaches the
      // editor only through setTextCursor.
      QTextCursor c = textCursor();
      brenk::MarkdownRichEditorController::toggleInline(c, *style);
      setTextCursor(c);
      // A change of format alone need not emit a cursor signal, so the toolbar is told directly.
      emit formattingChanged();
      return;
    }
    if (event->matches(QKeySequence::Undo)) {
      // Must not fall through to the base class, which handles the same keys and would undo a
      // second step.
      undo();
      emit formattingChanged();
      return;
    }
    if (event->matches(QKeySequence::Redo)) {
      redo();
      emit formattingChanged();
      return;
    }
  }
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !isReadOnly() && !(event->modifiers() & Qt::ShiftModifier)) {
    QTextCursor c = textCursor();
    // Enter over a selection or in the middle of a heading takes the base class's path below. Both
    // formats passed to insertBlock are empty because the heading level sits in the block format
    // and the look of the text in the character format.
    if (!c.hasSelection() && c.atBlockEnd() && c.block().blockFormat().headingLevel() > 0) {
      // A heading ends with Enter: the next line is a plain paragraph.
      c.insertBlock(QTextBlockFormat(), QTextCharFormat());
      setTextCursor(c);
      return;
    }
  }
  QTextEdit::keyPressEvent(event);
}

void MarkdownEditorTextEdit::paintEvent(QPaintEvent* event) {
  // A bar in front of quoted blocks.
  {
    // This painter lives in a scope of its own, so it has ended before the base class opens
    // another one on the same viewport; a widget can have only one active painter.
    QPainter p(viewport());
    const QColor bar = brenk::currentTheme().colorScheme.outlineVariant;
    const int scroll = verticalScrollBar()->value();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
      if (b.blockFormat().intProperty(QTextFormat::BlockQuoteLevel) <= 0 || !b.layout()) continue;
      // The layout works in document coordinates; taking off the scroll value gives viewport ones,
      // so a block at 500 with the bar at 300 is painted at 200.
      const QRectF r = document()->documentLayout()->blockBoundingRect(b).translated(0, -scroll);
      if (!r.intersects(event->rect())) continue;
      // The rectangle starts before the block's left margin, which is why the margin is added.
      // With left 4 and margin 40 the bar covers 30 to 33, 11 px short of text that begins at the
      // margin.
      p.fillRect(QRectF(r.left() + b.blockFormat().leftMargin() - 14, r.top(), 3, r.height()), bar);
    }
  }
  QTextEdit::paintEvent(event);
}

// ---- toolbar ----

EditorToolButton::EditorToolButton(char16_t glyph, const QString& label, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), label_(label) {
  setToolTip(tooltip);
  // An icon font glyph has no words for a screen reader to speak, so the tooltip text is the name
  // as well.
  setAccessibleName(tooltip);
  setFocusPolicy(Qt::NoFocus);  // the editor keeps its selection
  setCursor(Qt::PointingHandCursor);
  // Brings a repaint when the mouse enters or leaves, which the underMouse() tint in paintEvent
  // depends on.
  setAttribute(Qt::WA_Hover);
  // sizeHint reads label_, which the initialiser list has already set at this point.
  setFixedSize(sizeHint());
}

QSize EditorToolButton::sizeHint() const { return label_.isEmpty() ? QSize(30, 30) : QSize(32, 30); }

void EditorToolButton::setActive(bool active) {
  // EditorToolbar::refresh calls this for each entry on every cursor move; the early return limits
  // repaints to the buttons that changed.
  if (active_ == active) return;
  active_ = active;
  update();
}

bool EditorToolButton::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // Shown above the button.
    const QFontMetrics fm(QToolTip::font());
    // Centred over the button in its own coordinates: for a 30 px button and 100 px of text, x is
    // 15 - 50 - 6 = -41. The negative y lifts the tip by the text height and 14 px more.
    const QPoint above = mapToGlobal(QPoint(width() / 2 - fm.horizontalAdvance(toolTip()) / 2 - 6,
                                            -fm.height() - 14));
    QToolTip::showText(above, toolTip(), this);
    return true;
  }
  return QAbstractButton::event(event);
}

void EditorToolButton::paintEvent(QPaintEvent*) {
  const brenk::ThemeData& t = brenk::currentTheme();
  const QColor primary = t.colorScheme.primary;
  const QColor fg = active_ ? primary : withAlpha(t.colorScheme.onSurface, 0.65);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The active tint wins over the hover tint, so an active entry looks the same with the mouse
  // over it.
  if (active_ || underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(active_ ? withAlpha(primary, 0.12) : withAlpha(t.colorScheme.onSurface, 0.06));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
  }
  p.setPen(fg);
  // The glyph is read only where there is no label; the heading entries have a label and glyph 0.
  if (label_.isEmpty()) {
    QFont icon(brenk::iconFontFamily());
    icon.setPixelSize(16);
    p.setFont(icon);
    p.drawText(rect(), Qt::AlignCenter, QString(QChar(glyph_)));
  } else {
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, label_);
  }
}

EditorToolbar::EditorToolbar(MarkdownEditorTextEdit* edit, QWidget* parent) : QScrollArea(parent), edit_(edit) {
  setObjectName(QStringLiteral("markdownEditorToolbar"));
  setFocusPolicy(Qt::NoFocus);  // no stop for Tab: its buttons keep the editor's selection, the shortcuts reach them
  // The 30 px buttons plus the row's margins of 3 px above and below.
  setFixedHeight(36);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the row grow with the toolbar. Where the toolbar is narrower than its fixed-size buttons
  // need, the row keeps its minimum width and scrolls sideways.
  setWidgetResizable(true);
  setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollBar:horizontal { height: 3px; }"));
  auto* row = new QWidget;
  row->setAutoFillBackground(false);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 3, 0, 3);
  layout->setSpacing(2);

  // inlineEntry decides which fields count: style where it is true, kind and level where it is
  // false. Heading 2, for example, carries the style bold, which is not read.
  struct ToolbarButtonDef {
    char16_t glyph;
    const char* label;
    const char* tooltip;
    bool inlineEntry;
    brenk::InlineStyle style;
    brenk::BlockKind kind;
    int level;
  };
  const ToolbarButtonDef toolbarButtons[] = {
      {0xE238, "", "Bold (Ctrl+B)", true, brenk::InlineStyle::bold, brenk::BlockKind::paragraph, 0},
      {0xE23F, "", "Italic (Ctrl+I)", true, brenk::InlineStyle::italic, brenk::BlockKind::paragraph, 0},
      {0xE249, "", "Underline (Ctrl+U)", true, brenk::InlineStyle::underline, brenk::BlockKind::paragraph, 0},
      {0xE257, "", "Strikethrough", true, brenk::InlineStyle::strikethrough, brenk::BlockKind::paragraph, 0},
      {0xE86F, "", "Inline code", true, brenk::InlineStyle::code, brenk::BlockKind::paragraph, 0},
      {0, "H1", "Heading 1", false, brenk::InlineStyle::bold, brenk::BlockKind::heading, 1},
      {0, "H2", "Heading 2", false, brenk::InlineStyle::bold, brenk::BlockKind::heading, 2},
      {0, "H3", "Heading 3", false, brenk::InlineStyle::bold, brenk::BlockKind::heading, 3},
      {0xE241, "", "Bulleted list", false, brenk::InlineStyle::bold, brenk::BlockKind::bulletedList, 0},
      {0xE242, "", "Numbered list", false, brenk::InlineStyle::bold, brenk::BlockKind::numberedList, 0},
      {0xE244, "", "Quote", false, brenk::InlineStyle::bold, brenk::BlockKind::quote, 0},
      {0xE834, "", "Todo", false, brenk::InlineStyle::bold, brenk::BlockKind::todoList, 0},
  };
  int index = 0;
  for (const ToolbarButtonDef& s : toolbarButtons) {
    auto* button = new EditorToolButton(s.glyph, QString::fromLatin1(s.label), QString::fromLatin1(s.tooltip), row);
    layout->addWidget(button);
    entries_.append({button, s.inlineEntry, s.style, s.kind, s.level});
    buttons_.append(button);
    // The lambda captures a copy, because a reference into entries_ could dangle once the list
    // grows and moves its elements.
    const Entry entry = entries_.last();
    connect(button, &QAbstractButton::clicked, this, [this, entry] {
      // Without this check a click after dropCursor would format the start of the document, a
      // place the user did not choose.
      if (!edit_->hasCursor()) return;
      QTextCursor c = edit_->textCursor();
      if (entry.inlineEntry) {
        brenk::MarkdownRichEditorController::toggleInline(c, entry.style);
      } else {
        brenk::MarkdownRichEditorController::toggleBlock(c, entry.kind, entry.level);
      }
      edit_->setTextCursor(c);
      refresh();
    });
    ++index;
    // index counts the buttons added so far, so the dividers follow the five inline entries and
    // the three headings. These numbers have to move when the table above changes.
    if (index == 5 || index == 8) layout->addWidget(new ToolbarDivider(row));
  }
  layout->addStretch(1);
  setWidget(row);

  // Several of these signals can fire for one action; the repeated refresh is cheap because
  // setActive ignores an unchanged state.
  connect(edit_, &QTextEdit::cursorPositionChanged, this, &EditorToolbar::refresh);
  connect(edit_, &QTextEdit::selectionChanged, this, &EditorToolbar::refresh);
  connect(edit_, &QTextEdit::currentCharFormatChanged, this, &EditorToolbar::refresh);
  connect(edit_, &MarkdownEditorTextEdit::cursorStateChanged, this, &EditorToolbar::refresh);
  connect(edit_, &MarkdownEditorTextEdit::formattingChanged, this, &EditorToolbar::refresh);
  refresh();
}

void EditorToolbar::refresh() {
  const bool cursor = edit_->hasCursor() && edit_->document();
  const QTextCursor c = edit_->textCursor();
  for (const Entry& e : entries_) {
    bool active = false;
    if (cursor) {
      active = e.inlineEntry ? brenk::MarkdownRichEditorController::isInlineActive(c, e.style)
                             : brenk::MarkdownRichEditorController::isBlockType(c, e.kind, e.level);
    }
    e.button->setActive(active);
  }
}

// ---- the view ----

MarkdownRichEditor::MarkdownRichEditor(brenk::MarkdownRichEditorController* controller, bool editable,
                                       std::optional<double> height, QWidget* parent)
    : QWidget(parent), controller_(controller), editable_(editable) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);

  box_ = new EditorBox(this);
  box_->setObjectName(QStringLiteral("markdownEditorBox"));
  auto* boxLayout = new QVBoxLayout(box_);
  edit_ = new MarkdownEditorTextEdit(box_);
  boxLayout->addWidget(edit_);
  // The text area edits the controller's document itself, not a copy, so there is nothing to carry
  // back. With no controller or document it keeps the one it was created with.
  if (controller_ && controller_->document()) edit_->setDocument(controller_->document());
  // The parent is the text area and not the document, so the highlighter survives a change of
  // document.
  highlighter_ = new EditorHighlighter(edit_);
  highlighter_->setDocument(edit_->document());
  edit_->setReadOnly(!editable_);
  if (!editable_) {
    // Has to follow setReadOnly, which sets the interaction flags itself. TextEditable is not
    // among these, so isReadOnly() stays true.
    edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  }

  if (editable_) {
    toolbar_ = new EditorToolbar(edit_, this);
    layout->addWidget(toolbar_);
  }
  layout->addWidget(box_, height ? 0 : 1);
  // With a given height the trailing stretch takes up what is left, which holds the box at the
  // top.
  if (height) {
    box_->setFixedHeight(qRound(*height));
    layout->addStretch(0);
  } else {
    box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  if (controller_) {
    connect(controller_, &brenk::MarkdownRichEditorController::contentReplaced, this, [this] {
      edit_->dropCursor();
      // Nothing the editor did while taking in the new content is an edit of the user's.
      if (edit_->document()) edit_->document()->clearUndoRedoStacks();
      if (toolbar_) toolbar_->refresh();
    });
    connect(controller_, &brenk::MarkdownRichEditorController::disposed, this, [this] {
      // A blank document takes the place of the controller's, since applyTheme and the toolbar go
      // on using edit_->document(). The highlighter is bound to a document, not to the text area,
      // and has to be moved along separately.
      auto* blank = new brenk::SafeTextDocument(edit_);
      blank->setDocumentMargin(0);
      edit_->setDocument(blank);
      highlighter_->setDocument(edit_->document());
      edit_->setReadOnly(true);
    });
  }
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, &MarkdownRichEditor::applyTheme);
  // Both calls reach into the box, the text area and the highlighter, so they come after all three
  // exist.
  applyTheme();
  applyMargins();
}

MarkdownRichEditor::~MarkdownRichEditor() = default;

QTextEdit* MarkdownRichEditor::textEdit() const { return edit_; }

QWidget* MarkdownRichEditor::toolbar() const { return toolbar_; }

bool MarkdownRichEditor::hasCursor() const { return edit_->hasCursor(); }

void MarkdownRichEditor::applyTheme() {
  const brenk::ThemeData& t = brenk::currentTheme();
  const QFont body = t.textTheme.bodyMedium.toFont(font());
  edit_->setFont(body);
  if (edit_->document()) {
    edit_->document()->setDefaultFont(body);
    // The display formats hold colours copied from the theme when they were set, so a repaint
    // alone would keep the old ones.
    highlighter_->rehighlight();
  }
  box_->update();
  if (toolbar_) toolbar_->update();
}

void MarkdownRichEditor::applyMargins() {
  // An editor 600 px wide leaves 568 px inside the box, one of 599 px leaves 579.
  const bool narrow = width() < kNarrowWidth;
  box_->layout()->setContentsMargins(narrow ? QMargins(10, 8, 10, 8) : QMargins(16, 12, 16, 12));
}

void MarkdownRichEditor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyMargins();
}

}  // namespace kestrova
