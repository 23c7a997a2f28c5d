/*
 * Keeps a rich-text document and a Markdown string in step. Text from the controller is parsed
 * into a QTextDocument, shown in a text area, and written back as Markdown on each content change,
 * on focus loss and on destruction. Since both sides signal their changes, three flags stop the
 * loops: pushing_ for writes to the controller, reseeding_ for loads from it, styling_ for the
 * editor's own line-height pass. The toolbar acts on the area's cursor, then announces the
 * formatting so that the line height is put right, then redraws its buttons. The toolbar's
 * callbacks use the area, so the area has to outlive it.
 */
#include "vorta/widgets/markdown_editor.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QSyntaxHighlighter>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/text/safe_text_document.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

using brenk::BlockKind;
using brenk::InlineStyle;
using brenk::MarkdownRichEditorController;

// Pixels per text line in the height bounds of fitHeight(). It has to follow the 16 px body font
// and the 150 % line height: 16 * 1.5 = 24.
constexpr int kLineHeight = 24;
// Each line one and a half times as high as its text; the extra lies below the line.
constexpr double kLineHeightPercent = 150;
constexpr int kToolbarHeight = 36;

// Cuts whitespace at the end and keeps it at the start, where indentation has meaning in Markdown:
// "  a\n\n" becomes "  a". Empty or all-blank text gives an empty string.
QString rightTrimmed(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

// Display-only looks of the editing area: inline code in the error colour on a faint
// error-container ground, links in the primary colour and underlined. They stay out of the
// document, so the Markdown is unaffected.
class EditingAreaHighlighter : public QSyntaxHighlighter {
 public:
  // The theme is kept by value, so highlighting doesn't depend on how long the caller's reference
  // lives.
  EditingAreaHighlighter(QTextDocument* document, const brenk::ThemeData& theme)
      : QSyntaxHighlighter(document), theme_(theme) {}

 protected:
  // Reads the formats stored in the document and lays display formats over them. setFormat()
  // replaces what an earlier call set for the range, so code comes first and links build on its
  // result.
  void highlightBlock(const QString&) override {
    const brenk::ColorScheme& cs = theme_.colorScheme;
    const bool dark = theme_.brightness == brenk::Brightness::dark;
    const QTextBlock block = currentBlock();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat f = fragment.charFormat();
      // Fragment positions count from the document's start, setFormat() from the block's: a
      // fragment at 45 in a block at 40 starts at 5.
      const int start = fragment.position() - block.position();
      // Inline code is recognised by its fixed-pitch flag; the document holds no other mark that
      // is looked at here.
      if (f.fontFixedPitch()) {
        QTextCharFormat code;
        code.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        code.setForeground(dark ? withAlpha255(cs.error, 200) : cs.error);
        // A theme without an error container falls back to the error colour, which the low alpha
        // turns into a faint ground.
        const QColor ground = cs.errorContainer.isValid() ? cs.errorContainer : cs.error;
        code.setBackground(withAlpha255(ground, dark ? 60 : 40));
        setFormat(start, fragment.length(), code);
      }
      if (f.isAnchor() && !f.anchorHref().isEmpty()) {
        // Starts from the format already set at this place, so a link inside inline code keeps the
        // code's font and ground.
        QTextCharFormat link = format(start);
        link.setForeground(dark ? withAlpha255(cs.primary, 200) : cs.primary);
        link.setFontUnderline(true);
        setFormat(start, fragment.length(), link);
      }
    }
  }

 private:
  brenk::ThemeData theme_;
};

}  // namespace

MarkdownEditingArea::MarkdownEditingArea(QWidget* parent) : QTextEdit(parent) {}

// The hint stands for a blank document, which in Qt still has one block. An empty heading or list
// item hides it, and so does a divider, whose block has no text either and is told apart by its
// ruler property.
bool MarkdownEditingArea::hintVisible() const {
  const QTextDocument* doc = document();
  if (!doc || hint_.isEmpty() || doc->blockCount() != 1) return false;
  const QTextBlock first = doc->firstBlock();
  return first.text().isEmpty() && MarkdownRichEditorController::blockKind(first) == BlockKind::paragraph &&
         !first.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

void MarkdownEditingArea::keyPressEvent(QKeyEvent* event) {
  // Enter on the number pad carries KeypadModifier, so that one is masked out. Enter with Shift or
  // Ctrl goes to QTextEdit.
  const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                     (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (enter && !isReadOnly()) {
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    // A block's length counts its separator, so 1 means an empty line. insertBlock() without
    // arguments gives the new line the format of the current one, line height included.
    if (!cursor.hasSelection() && block.length() == 1 &&
        MarkdownRichEditorController::blockKind(block) == BlockKind::paragraph &&
        !block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
      cursor.insertBlock();
      setTextCursor(cursor);
      ensureCursorVisible();
      event->accept();
      return;
    }
  }
  QTextEdit::keyPressEvent(event);
}

void MarkdownEditingArea::paintEvent(QPaintEvent* event) {
  QTextEdit::paintEvent(event);
  if (!hintVisible()) return;
  // A QTextEdit draws its content on the viewport, so the hint has to be painted there and not on
  // the widget itself.
  QPainter p(viewport());
  p.setPen(withAlpha255(brenk::themeFor(this).colorScheme.onSurface, 110));
  p.setFont(font());
  // The rectangle of a cursor at the document's start puts the hint exactly where the first typed
  // character will appear.
  const QRect line = cursorRect(QTextCursor(document()));
  p.drawText(QRect(line.left(), line.top(), viewport()->width() - line.left(), line.height()),
             Qt::AlignLeft | Qt::AlignVCenter, hint_);
}

MarkdownEditor::ParseStep MarkdownEditor::defaultParse() {
  return [](MarkdownRichEditorController& document, const QString& markdown) { document.setMarkdown(markdown); };
}

// The order matters: the first load runs before contentsChanged is connected, so opening an editor
// doesn't write to the controller. A null controller is allowed; the editor then starts blank and
// pushes nothing.
MarkdownEditor::MarkdownEditor(MarkdownTextController* controller, QString hintText, int minLines, int maxLines,
                               bool autofocus, QWidget* parent, ParseStep parse)
    : QWidget(parent),
      controller_(controller),
      hintText_(std::move(hintText)),
      minLines_(minLines),
      maxLines_(maxLines),
      autofocus_(autofocus),
      parse_(std::move(parse)),
      document_(std::make_unique<MarkdownRichEditorController>()) {
  setObjectName(QStringLiteral("markdown_editor"));
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const brenk::ColorScheme& cs = theme.colorScheme;

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("markdown_editor_box"));
  box->setStyleSheet(QStringLiteral("QFrame#markdown_editor_box { border: 1px solid %1; border-radius: 6px; }")
                         .arg(brenk::cssColor(cs.outline)));
  outer->addWidget(box);
  auto* column = new QVBoxLayout(box);
  // One pixel on each side leaves room for the border of the box.
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);

  area_ = new MarkdownEditingArea(box);
  area_->setObjectName(QStringLiteral("markdown_editing_area"));
  area_->setFrameShape(QFrame::NoFrame);
  // Pasted rich text comes in as plain text, which keeps out formats that Markdown can't express.
  area_->setAcceptRichText(false);
  area_->setHint(hintText_);
  area_->setInnerMargins(10, 8, 10, 8);
  area_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: %1; "
                                      "selection-background-color: %2; }")
                           .arg(brenk::cssColor(cs.onSurface), brenk::cssColor(withAlpha255(cs.primary, 60))));
  area_->setCursorWidth(2);
  QFont body = area_->font();
  body.setPixelSize(16);
  area_->setFont(body);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  load(controller_ ? controller_->text() : QString());
  area_->setDocument(document_->document());
  highlighter_ = new EditingAreaHighlighter(document_->document(), theme);
  area_->installEventFilter(this);

  toolbar_ = new MarkdownEditorToolbar(area_, box);
  column->addWidget(toolbar_);
  auto* rule = new QFrame(box);
  rule->setFixedHeight(1);
  rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(brenk::cssColor(withAlpha255(cs.outline, 80))));
  column->addWidget(rule);
  column->addWidget(area_);

  // Runs for edits by the user and for reloads alike; a reload skips the push, as its text has
  // just come from the controller.
  connect(document_->document(), &QTextDocument::contentsChanged, this, [this] {
    if (styling_) return;
    // Blocks an edit gave a format of its own (leaving a list resets it) get the line height once
    // the edit is over.
    if (!lineHeightQueued_) {
      // Several changes before the event loop runs again share one queued pass. The flag is
      // cleared before the pass, so a later edit can queue the next one.
      lineHeightQueued_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            lineHeightQueued_ = false;
            applyLineHeight();
          },
          Qt::QueuedConnection);
    }
    fitHeight();
    if (!reseeding_) pushToController();
    toolbar_->refresh();
  });
  // Typing keeps the block's format (a new block takes the one it was split from); a toolbar
  // action may give blocks a format of their own.
  connect(toolbar_, &MarkdownEditorToolbar::formatted, this, &MarkdownEditor::applyLineHeight);
  // Moving the cursor changes no content, yet it may enter bold text or a heading, so the buttons
  // need a refresh of their own here.
  connect(area_, &QTextEdit::cursorPositionChanged, toolbar_, &MarkdownEditorToolbar::refresh);
  connect(area_, &QTextEdit::selectionChanged, toolbar_, &MarkdownEditorToolbar::refresh);
  if (controller_) {
    controllerWatch_ = connect(controller_, &MarkdownTextController::textChanged, this,
                               &MarkdownEditor::handleControllerChange);
  }
  fitHeight();
  toolbar_->refresh();
}

MarkdownEditor::~MarkdownEditor() {
  // The last edit reaches the caller before anything goes.
  pushToController();
  disconnect(controllerWatch_);
  // Without this, changes during teardown could still run the lambda, which uses the area and the
  // toolbar.
  if (document_->document()) disconnect(document_->document(), nullptr, this, nullptr);
  // The views go before the document they show.
  area_->removeEventFilter(this);
  // The toolbar goes first because its callbacks and the signal connections refer to the area.
  delete toolbar_;
  delete area_;
}

// An exception from the parse step is logged and leaves a blank document, so it doesn't reach the
// constructor or handleControllerChange(). Freshly parsed blocks lack the editor's spacing, hence
// the pass at the end.
void MarkdownEditor::load(const QString& markdown) {
  try {
    parse_(*document_, markdown);
  } catch (...) {
    brenk::logWarning(QStringLiteral("MarkdownEditor: markdown parse failed, falling back to blank: ") +
                      brenk::errorText(std::current_exception()));
    document_->setMarkdown(QString());
  }
  applyLineHeight();
}

// Visits each block and changes those whose line height differs. The edit block is opened at the
// first such block, so a document that is already right gets no edit at all.
void MarkdownEditor::applyLineHeight() {
  QTextDocument* doc = document_->document();
  if (!doc || styling_) return;
  styling_ = true;
  QTextCursor cursor(doc);
  bool editing = false;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    const QTextBlockFormat format = block.blockFormat();
    if (format.lineHeightType() == QTextBlockFormat::ProportionalHeight && format.lineHeight() == kLineHeightPercent) continue;
    if (!editing) {
      // Joins the spacing to the edit before it, so one undo takes back both instead of first
      // undoing a change the user didn't make.
      cursor.joinPreviousEditBlock();
      editing = true;
    }
    cursor.setPosition(block.position());
    // Holds the line height and nothing else; merging it leaves heading level, indent and other
    // block properties as they are.
    QTextBlockFormat spaced;
    spaced.setLineHeight(kLineHeightPercent, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(spaced);
  }
  // Ending the edit block is what sends contentsChanged, so styling_ must still be set here.
  // Cleared earlier, it would let this pass queue another and push to the controller.
  if (editing) cursor.endEditBlock();
  styling_ = false;
}

QWidget* MarkdownEditor::toolbar() const { return toolbar_; }

QTextDocument* MarkdownEditor::document() const { return document_->document(); }

// On failure it returns the controller's own text. Both callers compare against that text, find no
// difference and so leave the controller and the document alone. Without a controller the fallback
// is empty.
QString MarkdownEditor::serialize() const {
  try {
    return rightTrimmed(document_->document()->toMarkdown(brenk::programMarkdownFeatures()));
  } catch (...) {
    brenk::logWarning(QStringLiteral("MarkdownEditor: documentToMarkdown failed: ") +
                      brenk::errorText(std::current_exception()));
    return controller_ ? controller_->text() : QString();
  }
}

void MarkdownEditor::pushToController() {
  if (!controller_ || !document_->document()) return;
  const QString markdown = serialize();
  // Equal text isn't set again, which makes the extra pushes on focus loss and destruction
  // harmless when nothing has changed.
  if (markdown == controller_->text()) return;
  pushing_ = true;
  controller_->setText(markdown);
  pushing_ = false;
}

// Takes over text set from outside. If the document already serialises to the same text, it stays
// untouched along with its cursor. The comparison is exact: "a\n" against a document that gives
// "a" causes a reload, since serialize() trims the end.
void MarkdownEditor::handleControllerChange() {
  if (pushing_ || !controller_) return;
  const QString text = controller_->text();
  if (text == serialize()) return;
  // While this is set, changes made by the load don't go back to the controller, where a
  // normalised or half-loaded version would replace the text being read.
  reseeding_ = true;
  load(text);
  ++reseeds_;
  // A new document holds no cursor of the old one.
  area_->setTextCursor(QTextCursor(document_->document()));
  reseeding_ = false;
  fitHeight();
  toolbar_->refresh();
}

// Null detaches the editor: the document stays on show and later edits are pushed nowhere. A new
// controller's text is loaded at once unless it matches what is shown.
void MarkdownEditor::setController(MarkdownTextController* controller) {
  if (controller == controller_) return;
  disconnect(controllerWatch_);
  controller_ = controller;
  if (!controller_) return;
  controllerWatch_ = connect(controller_, &MarkdownTextController::textChanged, this,
                             &MarkdownEditor::handleControllerChange);
  handleControllerChange();
}

// Follows the content between two bounds. With 3 to 10 lines these are 72 and 256: a document 20
// px high gives 38 and is raised to 72, one of 100 gives 118, one of 400 gives 418 and is cut to
// 256, where scrolling starts. The 16 equals the inner margins of 8 above and below. qBound()
// needs the minimum not to exceed the maximum, so minLines_ should not be above maxLines_.
void MarkdownEditor::fitHeight() {
  const int minimum = minLines_ * kLineHeight;
  const int maximum = maxLines_ * kLineHeight + 16;
  const int content = qCeil(document_->document()->size().height()) + 16 + 2;
  area_->setFixedHeight(qBound(minimum, content, maximum));
}

void MarkdownEditor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Focus is taken at the first show; hiding and showing the editor again doesn't pull it away
  // from another widget.
  if (autofocus_ && !focusedOnce_) {
    focusedOnce_ = true;
    area_->setFocus(Qt::OtherFocusReason);
  }
  fitHeight();
}

// Watches the area without consuming its events. A new width wraps the text differently and so
// changes its height. Setting that height causes another Resize, which ends once the height stays
// the same.
bool MarkdownEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_ && event->type() == QEvent::FocusOut) pushToController();
  if (watched == area_ && event->type() == QEvent::Resize) fitHeight();
  return QWidget::eventFilter(watched, event);
}

MarkdownEditorToolbar::MarkdownEditorToolbar(QTextEdit* area, QWidget* parent) : QWidget(parent), area_(area) {
  setObjectName(QStringLiteral("markdown_toolbar"));
  setFixedHeight(kToolbarHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  row->setSpacing(0);
  // Each of these helpers returns a closure that captures its level, style or kind by value, since
  // the helpers and the loop variable are gone by the time a button is clicked.
  const auto headingAction = [this](int level) {
    return [this, level] {
      QTextCursor cursor = area_->textCursor();
      MarkdownRichEditorController::toggleBlock(cursor, BlockKind::heading, level);
    };
  };
  const auto headingActive = [this](int level) {
    return [this, level] {
      // blockKind() reports the heading level through this variable, so H2 lights up for level 2
      // and not for any heading.
      int at = 0;
      const BlockKind kind = MarkdownRichEditorController::blockKind(area_->textCursor().block(), &at);
      return kind == BlockKind::heading && at == level;
    };
  };
  const auto inlineAction = [this](InlineStyle style) {
    return [this, style] {
      QTextCursor cursor = area_->textCursor();
      MarkdownRichEditorController::toggleInline(cursor, style);
      // textCursor() returns a copy. With nothing selected, a style for the text to come can live
      // in the cursor's own format, which would be lost if the copy weren't set back.
      area_->setTextCursor(cursor);
    };
  };
  const auto inlineActive = [this](InlineStyle style) {
    return [this, style] { return MarkdownRichEditorController::isInlineActive(area_->textCursor(), style); };
  };
  const auto blockAction = [this](BlockKind kind) {
    return [this, kind] {
      QTextCursor cursor = area_->textCursor();
      MarkdownRichEditorController::toggleBlock(cursor, kind);
    };
  };
  const auto blockActive = [this](BlockKind kind) {
    return [this, kind] {
      // The first selected block decides, whichever end the caret is at: a selection from a bullet
      // down into plain text lights the bullet button.
      QTextCursor start(area_->document());
      start.setPosition(area_->textCursor().selectionStart());
      return MarkdownRichEditorController::blockKind(start.block()) == kind;
    };
  };
  for (int level = 1; level <= 3; ++level) {
    addButton(glyphs::title, QStringLiteral("Heading %1").arg(level), QStringLiteral("H%1").arg(level),
              headingAction(level), headingActive(level));
  }
  addSeparator();
  addButton(glyphs::formatBold, QStringLiteral("Bold"), {}, inlineAction(InlineStyle::bold), inlineActive(InlineStyle::bold));
  addButton(glyphs::formatItalic, QStringLiteral("Italic"), {}, inlineAction(InlineStyle::italic),
            inlineActive(InlineStyle::italic));
  addButton(glyphs::formatStrikethrough, QStringLiteral("Strikethrough"), {}, inlineAction(InlineStyle::strikethrough),
            inlineActive(InlineStyle::strikethrough));
  addButton(glyphs::code, QStringLiteral("Inline code"), {}, inlineAction(InlineStyle::code),
            inlineActive(InlineStyle::code));
  addSeparator();
  addButton(glyphs::formatListBulleted, QStringLiteral("Bullet list"), {}, blockAction(BlockKind::bulletedList),
            blockActive(BlockKind::bulletedList));
  addButton(glyphs::formatListNumbered, QStringLiteral("Numbered list"), {}, blockAction(BlockKind::numberedList),
            blockActive(BlockKind::numberedList));
  addButton(glyphs::formatQuote, QStringLiteral("Quote"), {}, blockAction(BlockKind::quote), blockActive(BlockKind::quote));
  addSeparator();
  // Inserting a divider is a single action with no state to toggle, so its button is never shown
  // as active.
  addButton(glyphs::horizontalRule, QStringLiteral("Divider"), {}, [this] { insertDivider(); }, [] { return false; });
  row->addStretch(1);
}

// Needs the row layout to be installed already. The object name comes from the tooltip: "Inline
// code" gives "md_inline_code", so rewording a tooltip also changes the name and the key that
// button() looks up.
QToolButton* MarkdownEditorToolbar::addButton(char16_t glyph, const QString& tooltip, const QString& label,
                                              std::function<void()> action, std::function<bool()> active) {
  auto* button = new QToolButton(this);
  button->setObjectName(QStringLiteral("md_") + tooltip.toLower().replace(QLatin1Char(' '), QLatin1Char('_')));
  button->setToolTip(tooltip);
  button->setAccessibleName(tooltip);
  button->setAutoRaise(true);
  // A click leaves the focus in the editing area, so the user can go on typing right after it.
  button->setFocusPolicy(Qt::NoFocus);
  button->setIconSize(QSize(16, 16));
  if (!label.isEmpty()) {
    button->setText(label);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont font = button->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
  }
  // The glyph is kept on the button because refresh() draws the icon anew in the current colour.
  button->setProperty("glyph", static_cast<int>(glyph));
  // formatted comes before the refresh, so blocks changed by the action have their line height
  // again when the buttons are redrawn.
  connect(button, &QToolButton::clicked, this, [this, action] {
    action();
    emit formatted();
    refresh();
  });
  static_cast<QHBoxLayout*>(layout())->addWidget(button);
  buttons_.append({button, std::move(active)});
  return button;
}

void MarkdownEditorToolbar::addSeparator() {
  auto* line = new QFrame(this);
  // Height is 36 - 16 = 20 px, which leaves 8 px above and below when centred.
  line->setFixedSize(1, kToolbarHeight - 16);
  line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                          .arg(brenk::cssColor(withAlpha255(brenk::themeFor(this).colorScheme.outline, 80))));
  auto* row = static_cast<QHBoxLayout*>(layout());
  row->addSpacing(2);
  row->addWidget(line, 0, Qt::AlignVCenter);
  row->addSpacing(2);
}

// Matches the full tooltip, case included, and returns null if no button has it.
QToolButton* MarkdownEditorToolbar::button(const QString& tooltip) const {
  for (const auto& [button, active] : buttons_) {
    if (button->toolTip() == tooltip) return button;
  }
  return nullptr;
}

// Asks each button's callback for its state and rebuilds icon and style. It runs on every cursor
// move, so the callbacks should stay cheap and must not change the document.
void MarkdownEditorToolbar::refresh() {
  const brenk::ColorScheme& cs = brenk::themeFor(this).colorScheme;
  for (const auto& [button, active] : buttons_) {
    const bool on = active();
    const QColor color = on ? cs.primary : withAlpha255(cs.onSurface, 180);
    button->setIcon(brenk::iconFontIcon(static_cast<char16_t>(button->property("glyph").toInt()), color, 16));
    button->setProperty("active", on);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 4px; "
                                         "padding: 4px 6px; margin: 4px 1px; }")
                              .arg(brenk::cssColor(color),
                                   on ? brenk::cssColor(withAlpha255(cs.primary, 25)) : QStringLiteral("transparent")));
  }
}

// Puts the divider after the block where the selection starts, without splitting or replacing
// text: with the caret between "ab" and "cd", "abcd" stays whole and the divider follows it.
void MarkdownEditorToolbar::insertDivider() {
  QTextCursor at(area_->document());
  at.setPosition(area_->textCursor().selectionStart());
  at.movePosition(QTextCursor::EndOfBlock);
  QTextBlockFormat rule;
  // A divider is an empty block with this property, the same one that hintVisible() and
  // keyPressEvent() test for.
  rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
  // Groups the inserted blocks into one undo step.
  at.beginEditBlock();
  // Explicit formats keep the divider from taking over the heading, list or bold style of the
  // block above.
  at.insertBlock(rule, QTextCharFormat());
  // Typing goes on below the divider.
  if (!at.block().next().isValid()) at.insertBlock(QTextBlockFormat(), QTextCharFormat());
  at.endEditBlock();
  area_->setTextCursor(at);
}

}  // namespace vorta
