/*
 * Draws the parts of a conversation: finished bubbles, the reply still being streamed, the
 * thinking line, the empty state and the connection banner. The bubbles share the Markdown styles,
 * the link handling and the width fitting defined first, so a finished message looks like the
 * streamed one. A finished bubble can stay unbuilt: it then reports a height measured from its
 * text, until buildViews creates the real widgets, and releaseViews can drop them again. That
 * works only while the measured height and the built layout use the same constants and width
 * formula. Each widget recolours itself in applyTheme when its palette changes.
 */
#include "brenk_common/widgets/chat/chat_message_views.h"

#include <QApplication>
#include <QClipboard>
#include <QTextDocument>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QTextBlock>
#include <QVBoxLayout>

#include "brenk_common/text/safe_text_document.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/markdown_view.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"

namespace brenk {

namespace {

constexpr char16_t kChatCopyGlyph = 0xE14D;       // content_copy
constexpr char16_t kChatAssistantGlyph = 0xE65F;  // auto fix
constexpr char16_t kChatErrorGlyph = 0xE000;      // error
constexpr int kBubbleBoxBigCorner = 16;
// The rows at a box's bottom that its corners and their antialiased edge touch.
constexpr int kBubbleBoxCornerBand = kBubbleBoxBigCorner + 2;
// What the streaming box adds beside its text: the padding on both sides, the ring and the gap.
constexpr int kStreamingBoxExtra = 24 + 16;

bool isUserRole(const ChatMessage& m) { return m.role == QLatin1String("user"); }
bool isSystemRole(const ChatMessage& m) { return m.role == QLatin1String("system"); }

QColor chatViewAlpha(QColor c, double alpha) {
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

// The Markdown look of assistant and user bubbles.
MarkdownStyles chatMarkdownStyles(const ThemeData& theme, bool user) {
  const ColorScheme& c = theme.colorScheme;
  MarkdownStyles styles;
  styles.body = theme.textTheme.bodyMedium.toFont();
  styles.bodyColor = user ? c.onPrimary : c.onSurface;
  styles.linkColor = user ? c.onPrimary : c.primary;
  styles.linkWeight = QFont::Normal;
  // The user's links have the same colour as the text around them, so the underline is what marks
  // them.
  styles.linkUnderline = true;
  styles.blockSpacing = 6;
  QFont h1 = theme.textTheme.titleLarge.toFont();
  QFont h2 = theme.textTheme.titleMedium.toFont();
  QFont h3 = theme.textTheme.titleSmall.toFont();
  styles.headings = {h1, h2, h3};
  // Derived from styles.body, which has to be set before this.
  styles.strong = [&] {
    QFont bold = styles.body;
    bold.setWeight(QFont::Bold);
    return bold;
  }();
  // The user's box is filled with primary, so code there gets a thin veil of onPrimary, the colour
  // meant to stand out on it.
  styles.codeBackground = user ? chatViewAlpha(c.onPrimary, 0.2) : c.surfaceContainerHighest;
  styles.codeBlockBackground = user ? chatViewAlpha(c.onPrimary, 0.15) : c.surfaceContainerHighest;
  return styles;
}

MarkdownView* makeChatMarkdown(QWidget* parent) {
  auto* view = new MarkdownView(parent);
  view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                Qt::LinksAccessibleByKeyboard);
  // Vertically the size hint is the least height, so a layout does not squeeze the text and cut
  // lines off.
  view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  return view;
}


}  // namespace

void activateChatLink(const QString& target, const QString& linkText, const ChatCitationCallback& onCitation) {
  if (target.trimmed().isEmpty()) return;
  // Strict parsing turns a malformed target into an invalid URL, which is dropped on the next
  // line.
  const QUrl url(target, QUrl::StrictMode);
  if (!url.isValid()) return;
  if (url.scheme().compare(QLatin1String("citation"), Qt::CaseInsensitive) == 0) {
    if (onCitation) onCitation(url, linkText);
    // A citation link ends here even without a callback, so it never reaches openContentLink.
    return;
  }
  openContentLink(url);
}

// Returns the visible text of the first link to href, or an empty string if there is none.
// Formatting splits a link into fragments: "see" in plain and "this" in bold are two, so
// neighbours with the same target are joined until something else follows.
QString chatLinkTextFor(const MarkdownView* view, const QString& href) {
  const QTextDocument* doc = view->document();
  QString text;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid() || !f.charFormat().isAnchor()) {
        if (!text.isEmpty()) return text;
        continue;
      }
      const QString fragmentHref = QUrl(f.charFormat().anchorHref()).toString(QUrl::FullyEncoded);
      // Compares the encoded and the raw form, so a document's "a b" matches a clicked "a%20b" as
      // well as "a b".
      if (fragmentHref == href || f.charFormat().anchorHref() == href) {
        text += f.text();
      } else if (!text.isEmpty()) {
        return text;
      }
    }
    // A link's text does not continue into the next block, so the run ends with this one.
    if (!text.isEmpty()) return text;
  }
  return text;
}

namespace {

// At least 40 px, else at most `available`.
int boundedBoxWidth(int wanted, int available) { return wanted < 40 ? 40 : std::min(wanted, available); }

}  // namespace

// The one formula for built and unbuilt bubbles. Text 200 wide with extra 24 gives 226; text 500
// wide in 400 available gives 400. The lower limit of 40 wins even when less is available.
int chatBubbleBoxWidth(int textWidth, int available, int extra) {
  return boundedBoxWidth(textWidth + extra + 2, available);
}

void fitChatBubbleWidth(QWidget* box, const MarkdownView* text, int available, int extra) {
  // Without room, as before the first real layout, the box keeps the width it has.
  if (!box || available <= 0) return;
  // The text is measured at the width left inside the box, and the box then shrinks to the widest
  // line. Without a text the box gets the smallest width.
  box->setFixedWidth(text ? chatBubbleBoxWidth(text->idealWidthFor(std::max(1, available - extra)), available, extra)
                          : boundedBoxWidth(40, available));
}

// ---- ChatAvatar

ChatAvatar::ChatAvatar(bool isUser, QWidget* persona, int size, QWidget* parent)
    : QWidget(parent), isUser_(isUser), persona_(isUser ? nullptr : persona) {
  setFixedSize(size, size);
  // The avatar takes over the persona in each case: a user's avatar shows none, so one passed in
  // is deleted instead of left without an owner.
  if (isUser && persona) persona->deleteLater();
  if (persona_) {
    persona_->setParent(this);
    persona_->setFixedSize(size, size);
    persona_->move(0, 0);
    // setParent hides a widget, so it has to be shown again.
    persona_->show();
  }
}

void ChatAvatar::paintEvent(QPaintEvent*) {
  // The persona covers the whole square, so no disc is drawn under it.
  if (persona_) return;
  const ColorScheme& c = themeFor(this).colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(isUser_ ? c.primary : c.secondaryContainer);
  p.drawEllipse(rect());
  const int icon = 14;
  const QIcon glyph = iconFontIcon(isUser_ ? IconGlyph::person : kChatAssistantGlyph,
                                   isUser_ ? c.onPrimary : c.onSecondaryContainer, icon);
  p.drawPixmap((width() - icon) / 2, (height() - icon) / 2, glyph.pixmap(icon, icon));
}

// ---- ChatCopyButton

ChatCopyButton::ChatCopyButton(bool onPrimary, QWidget* parent) : QToolButton(parent), onPrimary_(onPrimary) {
  setObjectName(QStringLiteral("chatCopyButton"));
  setToolTip(QStringLiteral("Copy"));
  setFixedSize(22, 22);
  setCursor(Qt::PointingHandCursor);
  // The fade runs on this effect's opacity; the button itself stays a normal child that can be
  // clicked.
  opacity_ = new QGraphicsOpacityEffect(this);
  opacity_->setOpacity(0);
  setGraphicsEffect(opacity_);
  fade_ = new QPropertyAnimation(opacity_, "opacity", this);
  fade_->setDuration(150);
  hide();
}

// Fades from the present opacity, so a pointer that leaves and returns quickly causes no jump.
void ChatCopyButton::setShown(bool shown) {
  if (shown) {
    // Shown before the fade starts, since a hidden widget paints none of it, and raised because it
    // lies over the text.
    show();
    raise();
  }
  fade_->stop();
  fade_->setStartValue(opacity_->opacity());
  fade_->setEndValue(shown ? 1.0 : 0.0);
  if (!shown) {
    // Stopping a fade does not emit finished, so this connection can outlive its own fade. If the
    // pointer returns at opacity 0.4, the slot runs at the end of the fade to 1, and the check
    // keeps the button visible.
    connect(fade_, &QPropertyAnimation::finished, this, [this] {
      if (opacity_->opacity() <= 0.01) hide();
    }, Qt::SingleShotConnection);
  }
  fade_->start();
}

void ChatCopyButton::paintEvent(QPaintEvent*) {
  const ColorScheme& c = themeFor(this).colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QColor square = onPrimary_ ? chatViewAlpha(c.onPrimary, 0.2) : chatViewAlpha(c.surface, 0.9);
  // Draws the whole button itself, so the hover look has to come from here too.
  if (underMouse()) square = square.darker(110);
  p.setBrush(square);
  p.drawRoundedRect(rect(), 4, 4);
  const QColor ink = onPrimary_ ? chatViewAlpha(c.onPrimary, 0.8) : c.onSurfaceVariant;
  p.drawPixmap(4, 4, iconFontIcon(kChatCopyGlyph, ink, 14).pixmap(14, 14));
}

// ---- ChatBubbleBox

ChatBubbleBox::ChatBubbleBox(Tail tail, QWidget* parent) : QWidget(parent), tail_(tail) {
  setAttribute(Qt::WA_StyledBackground, false);
  // On a resize Qt then repaints only the newly exposed area. resizeEvent must therefore ask for
  // whatever else changes its look.
  setAttribute(Qt::WA_StaticContents);
}

void ChatBubbleBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize old = event->oldSize();
  // A new width moves the right edge and its corners over the full height, so all of it is painted
  // again.
  if (old.width() != width()) {
    update();
    return;
  }
  if (old.height() == height()) return;
  // The corners' band above the higher of the two bottoms down to the end.
  const int from = std::max(0, std::min(old.height(), height()) - kBubbleBoxCornerBand);
  // Growing from 100 to 140 px repaints from 100 - 18 = 82 down, so the old round corners become
  // straight sides. Shrinking from 140 to 100 also starts at 82.
  update(QRect(0, from, width(), height() - from));
}

void ChatBubbleBox::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double big = kBubbleBoxBigCorner;
  const double small = 4;
  const double bl = tail_ == Tail::bottomLeft ? small : big;
  const double br = tail_ == Tail::bottomRight ? small : big;
  // Filling a path costs with its height, clipped or not, and a long reply's box is many screens
  // high: the path covers the part to paint and a corner's height beyond it, with the rounded
  // corners only where they lie in that part.
  const QRect dirty = event->rect();
  // In a box 5000 px high with rows 2000 to 2019 to paint, the path runs from 1982 to 2037 and has
  // no round corners. The extra 18 px put the path's cut edges outside the painted part.
  const double top = std::max(r.top(), dirty.top() - big - 2);
  const double bottom = std::min(r.bottom(), dirty.bottom() + big + 2);
  if (bottom <= top) return;
  // Comparing doubles exactly works here, because max and min return one of their arguments
  // unchanged.
  const bool roundTop = top == r.top();
  const bool roundBottom = bottom == r.bottom();
  QPainterPath path;
  if (roundTop) {
    path.moveTo(r.left() + big, top);
    path.lineTo(r.right() - big, top);
    path.quadTo(r.right(), top, r.right(), top + big);
  } else {
    path.moveTo(r.left(), top);
    path.lineTo(r.right(), top);
  }
  // The path runs clockwise: down the right side, along the bottom to the left, then up. Only the
  // bottom corners differ by tail, 4 px on the tail's side and 16 on the other.
  if (roundBottom) {
    path.lineTo(r.right(), bottom - br);
    path.quadTo(r.right(), bottom, r.right() - br, bottom);
    path.lineTo(r.left() + bl, bottom);
    path.quadTo(r.left(), bottom, r.left(), bottom - bl);
  } else {
    path.lineTo(r.right(), bottom);
    path.lineTo(r.left(), bottom);
  }
  if (roundTop) {
    path.lineTo(r.left(), top + big);
    path.quadTo(r.left(), top, r.left() + big, top);
  }
  // Without a round top this draws the left side, back to the starting point.
  path.closeSubpath();
  // The faint shadow, the same shape one pixel lower, has to be painted before the fill that
  // covers most of it.
  p.fillPath(path.translated(0, 1), QColor(0, 0, 0, 14));
  p.fillPath(path, fill_);
}

// ---- ChatMessageBubble

namespace {

// The row of a user or assistant bubble: the box beside the avatar, a gap under it.
constexpr int kBubbleAvatar = 28;
// Used by buildViews for the layout and by unbuiltHeight for the estimate. A margin changed in
// just one of them would make bubbles jump when they are built.
constexpr int kBubbleGapUnder = 12;
constexpr int kBubblePaddingX = 12;  // the box's, on each side of the text
constexpr int kBubblePaddingY = 10;

int bubbleRowSpacing(bool user) { return user ? 4 : 8; }

// The room for the box in a row `width` wide: beside the avatar, a tenth of the row left free.
int bubbleBoxRoom(int width, bool user) { return width - kBubbleAvatar - bubbleRowSpacing(user) - width / 10; }

}  // namespace

ChatMessageBubble::ChatMessageBubble(ChatMessage message, Options options, QWidget* parent)
    : QWidget(parent), message_(std::move(message)), options_(std::move(options)) {
  setObjectName(QStringLiteral("chatMessageBubble"));
  // A system note is built at once and is never deferred or released; box_, text_, copy_ and
  // avatar_ stay null for it.
  if (isSystemRole(message_)) {
    built_ = true;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    note_ = new QLabel(message_.content, this);
    note_->setObjectName(QStringLiteral("chatSystemNote"));
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    note_->setContentsMargins(10, 10, 10, 10);
    column->addWidget(note_);
    applyTheme();
    return;
  }
  // A message without content has no text to measure, so it is built even when views are deferred.
  if (!options_.deferViews || message_.content.isEmpty()) buildViews();
}

ChatMessageBubble::~ChatMessageBubble() = default;

// Turns an unbuilt bubble into real widgets; a second call does nothing. built_ is set first, so
// size questions go to the layout from here on, and the measurements made for the unbuilt state
// are dropped.
void ChatMessageBubble::buildViews() {
  if (built_) return;
  built_ = true;
  measure_.reset();
  unbuiltHeights_.clear();
  const bool user = isUserRole(message_);
  auto* row = new QHBoxLayout(this);
  // The row never sets the bubble's own limits, so a bubble whose views go keeps none of theirs.
  row->setSizeConstraint(QLayout::SetNoConstraint);
  row->setContentsMargins(0, 0, 0, kBubbleGapUnder);
  row->setSpacing(bubbleRowSpacing(user));
  box_ = new ChatBubbleBox(user ? ChatBubbleBox::Tail::bottomRight : ChatBubbleBox::Tail::bottomLeft, this);
  box_->setObjectName(QStringLiteral("chatBubbleBox"));
  box_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(box_);
  column->setContentsMargins(kBubblePaddingX, kBubblePaddingY, kBubblePaddingX, kBubblePaddingY);
  if (!message_.content.isEmpty()) {
    text_ = makeChatMarkdown(box_);
    text_->setMarkdown(message_.content);
    // The view is captured because releaseViews clears text_. It is the sender, so it exists
    // whenever this runs.
    connect(text_, &MarkdownView::linkActivated, this, [this, view = text_](const QString& target) {
      activateChatLink(target, chatLinkTextFor(view, target), options_.onCitationTap);
    });
    column->addWidget(text_);
    copy_ = new ChatCopyButton(user, box_);
    connect(copy_, &QToolButton::clicked, this, &ChatMessageBubble::copyContent);
  } else {
    // Keeps an empty box open: 16 px and the padding of 10 above and below make it 36 px high.
    column->addSpacing(16);
  }
  // Called on each build, since releaseViews deletes the avatar together with its persona.
  QWidget* persona = !user && options_.makePersona ? options_.makePersona() : nullptr;
  avatar_ = new ChatAvatar(user, persona, kBubbleAvatar, this);
  if (user) {
    row->addStretch(1);
    // Stretch 100 against 1 lets the box have nearly all the room up to the width fitBox fixes;
    // the spacer takes what is left.
    row->addWidget(box_, 100);
    row->addWidget(avatar_, 0, Qt::AlignBottom);
  } else {
    row->addWidget(avatar_, 0, Qt::AlignBottom);
    row->addWidget(box_, 100);
    row->addStretch(1);
  }
  applyTheme();
  if (isVisible()) {
    // Placed and shown now, at the height the empty bubble had, so no frame shows it half made.
    fitBox();
    // Children added to a parent that is already visible start hidden, so they are shown here
    // before the layout is activated.
    box_->show();
    avatar_->show();
    row->activate();
  }
  updateGeometry();
}

// The reverse of buildViews, returning whether the views went. Only a deferred bubble with a text
// can go back, as only that one can be measured without widgets.
bool ChatMessageBubble::releaseViews() {
  if (!built_ || !options_.deferViews || !box_ || !text_) return false;
  // Refuses while the pointer, the focus or a selection is in the bubble, because the user would
  // lose it.
  if (underMouse() || isAncestorOf(QApplication::focusWidget()) || text_->textCursor().hasSelection()) return false;
  built_ = false;
  // A widget accepts a new layout only once the old one is gone, and buildViews will set one.
  // Deleting the layout leaves its widgets alive, so they are removed separately.
  delete layout();
  for (QWidget* view : {static_cast<QWidget*>(box_), avatar_}) {
    view->hide();
    view->deleteLater();
  }
  // The widgets live on until the event loop deletes them, so the pointers are cleared now. text_
  // and copy_ are children of the box and go with it.
  box_ = nullptr;
  text_ = nullptr;
  copy_ = nullptr;
  avatar_ = nullptr;
  updateGeometry();
  return true;
}

// An unbuilt bubble has no layout to answer for it, so it says itself that its height depends on
// its width.
bool ChatMessageBubble::hasHeightForWidth() const { return built_ ? QWidget::hasHeightForWidth() : true; }

int ChatMessageBubble::heightForWidth(int width) const {
  if (built_) return QWidget::heightForWidth(width);
  for (const auto& [w, h] : unbuiltHeights_) {
    if (w == width) return h;
  }
  const int h = unbuiltHeight(width);
  // Keeps the last four widths measured. After 300, 310, 320 and 330, asking for 340 drops 300.
  if (unbuiltHeights_.size() >= 4) unbuiltHeights_.removeFirst();
  unbuiltHeights_.append({width, h});
  return h;
}

QSize ChatMessageBubble::sizeHint() const {
  if (built_) return QWidget::sizeHint();
  // Before the bubble has a width there is nothing to measure against, so the hint is empty.
  return {0, width() > 0 ? heightForWidth(width()) : 0};
}

QSize ChatMessageBubble::minimumSizeHint() const { return built_ ? QWidget::minimumSizeHint() : QSize(0, 0); }

int ChatMessageBubble::unbuiltHeight(int width) const {
  // What the built row gives (fitBox, then the layout): the box fitted to the text within its
  // room, the text's height at the width left inside the box, and the avatar's height at least.
  const bool user = isUserRole(message_);
  // Made on first use and kept for further widths. The styles are remembered so that applyTheme
  // can tell whether a new theme changes the height.
  if (!measure_) {
    measuredStyles_ = chatMarkdownStyles(themeFor(this), user);
    measure_ = std::make_unique<MarkdownMeasure>(message_.content, measuredStyles_, measuredStyles_.body,
                                                 MarkdownView::textOption());
  }
  // An assistant's bubble 400 wide has 400 - 28 - 8 - 40 = 324 for the box and 300 for the text.
  // If the widest line is 100, the box is 126 wide, and the height is taken at 102. A text 20 px
  // high then gives max(28, 40) + 12 = 52.
  const int room = bubbleBoxRoom(width, user);
  const int padding = 2 * kBubblePaddingX;
  const int boxWidth = chatBubbleBoxWidth(measure_->sizeAt(std::max(1, room - padding)).width(), room, padding);
  const int textHeight = measure_->sizeAt(std::max(1, boxWidth - padding)).height();
  return std::max(kBubbleAvatar, textHeight + 2 * kBubblePaddingY) + kBubbleGapUnder;
}

// Drops the measurements and makes the parent layout ask for the height again. Once built, the
// layout answers instead and this does nothing.
void ChatMessageBubble::forgetUnbuiltHeights() {
  if (built_) return;
  measure_.reset();
  unbuiltHeights_.clear();
  updateGeometry();
}

void ChatMessageBubble::copyContent() {
  // Copies the message's Markdown source, not the text as it is displayed.
  QGuiApplication::clipboard()->setText(message_.content);
  if (options_.onNotify) options_.onNotify(ChatNotifyLevel::info, QStringLiteral("Copied to clipboard"));
}

// Handles three states: a system note, an unbuilt bubble, which has nothing to colour but may need
// a new height, and a built one.
void ChatMessageBubble::applyTheme() {
  const ThemeData& theme = themeFor(this);
  const ColorScheme& c = theme.colorScheme;
  if (note_) {
    QFont font = theme.textTheme.bodySmall.toFont();
    font.setItalic(true);
    note_->setFont(font);
    note_->setStyleSheet(QStringLiteral("QLabel#chatSystemNote { background: %1; color: %2; border-radius: 8px; }")
                             .arg(cssColor(chatViewAlpha(c.surfaceContainerHighest, 0.5)), cssColor(c.onSurfaceVariant)));
    return;
  }
  if (!built_) {
    // The text's fonts come from the theme; its colours do not change its height.
    if (measure_ && !laidOutAlike(chatMarkdownStyles(theme, isUserRole(message_)), measuredStyles_)) {
      forgetUnbuiltHeights();
    }
    return;
  }
  const bool user = isUserRole(message_);
  box_->setFill(user ? c.primary : c.surfaceContainerHighest);
  if (text_) text_->setStyles(chatMarkdownStyles(theme, user));
  // A selection on the primary fill uses onPrimary for both its background and its text.
  if (text_ && user) {
    QPalette pal = text_->palette();
    pal.setColor(QPalette::Highlight, chatViewAlpha(c.onPrimary, 0.4));
    pal.setColor(QPalette::HighlightedText, c.onPrimary);
    text_->setPalette(pal);
  }
}

void ChatMessageBubble::fitBox() {
  // box_ is null for a system note and while unbuilt, and then there is nothing to fit.
  if (box_) fitChatBubbleWidth(box_, text_, bubbleBoxRoom(width(), isUserRole(message_)), 2 * kBubblePaddingX);
}

void ChatMessageBubble::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitBox();
}

void ChatMessageBubble::enterEvent(QEnterEvent* event) {
  if (copy_) {
    // Placed on each hover, as the box may have a new width since the last one: a box 226 wide
    // puts the 22 px button at x = 200.
    copy_->move(box_->width() - copy_->width() - 4, 4);
    copy_->setShown(true);
  }
  QWidget::enterEvent(event);
}

void ChatMessageBubble::leaveEvent(QEvent* event) {
  if (copy_) copy_->setShown(false);
  QWidget::leaveEvent(event);
}

void ChatMessageBubble::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) applyTheme();
  QWidget::changeEvent(event);
}

// ---- ChatStreamingMessage

ChatStreamingMessage::ChatStreamingMessage(QWidget* persona, ChatNotifyCallback onNotify,
                                           ChatCitationCallback onCitationTap, QWidget* parent)
    : QWidget(parent), onNotify_(std::move(onNotify)), onCitationTap_(std::move(onCitationTap)) {
  setObjectName(QStringLiteral("chatStreamingMessage"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 12);
  row->setSpacing(8);
  row->addWidget(new ChatAvatar(false, persona, 28, this), 0, Qt::AlignBottom);
  box_ = new ChatBubbleBox(ChatBubbleBox::Tail::bottomLeft, this);
  box_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  auto* inner = new QHBoxLayout(box_);
  inner->setContentsMargins(12, 10, 12, 10);
  inner->setSpacing(4);
  view_ = makeChatMarkdown(box_);
  connect(view_, &MarkdownView::linkActivated, this, [this](const QString& target) {
    activateChatLink(target, chatLinkTextFor(view_, target), onCitationTap_);
  });
  // The reply grows at its end: what is shown of it stays where it is, and a new line paints
  // itself and what moved (the ring, the box's bottom), not the whole reply again.
  setAttribute(Qt::WA_StaticContents);
  view_->setAttribute(Qt::WA_StaticContents);
  view_->viewport()->setAttribute(Qt::WA_StaticContents);
  inner->addWidget(view_, 1);
  // Aligned to the bottom, so the ring stays beside the newest line while the reply grows.
  inner->addWidget(new ProgressRing(12, 2, themeFor(this).colorScheme.primary, box_), 0, Qt::AlignBottom);
  row->addWidget(box_, 100);
  row->addStretch(1);
  copy_ = new ChatCopyButton(false, box_);
  connect(copy_, &QToolButton::clicked, this, [this] {
    // Reads text_ at the moment of the click, so it copies the reply as far as it has come.
    QGuiApplication::clipboard()->setText(text_);
    if (onNotify_) onNotify_(ChatNotifyLevel::info, QStringLiteral("Copied to clipboard"));
  });
  applyTheme();
}

// Takes the whole reply so far, not just the new piece, and replaces what is shown.
void ChatStreamingMessage::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  // Laid out once, at the widest the text may take: the box is then fitted to its widest line
  // there, and the text, as wide as that line, keeps its layout.
  view_->setWrapWidth(textRoom());
  view_->setMarkdown(text_);
  fitBox();
  // A reply that becomes empty under the pointer leaves nothing to copy, so the button fades out.
  if (text_.isEmpty() && copy_->isVisible()) copy_->setShown(false);
}

// The width for the text alone. A row of 600 gives 600 - 28 - 8 - 60 - 40 = 464, and fitBox adds
// the 40 back to get the room for the box, 504.
int ChatStreamingMessage::textRoom() const { return width() - 28 - 8 - width() / 10 - kStreamingBoxExtra; }

void ChatStreamingMessage::fitBox() {
  fitChatBubbleWidth(box_, view_, textRoom() + kStreamingBoxExtra, kStreamingBoxExtra);
}

void ChatStreamingMessage::applyTheme() {
  const ThemeData& theme = themeFor(this);
  box_->setFill(theme.colorScheme.surfaceContainerHighest);
  view_->setStyles(chatMarkdownStyles(theme, false));
  // The ring is not kept in a member, so it is looked up among the box's children.
  for (auto* spinner : box_->findChildren<ProgressRing*>()) spinner->setColor(theme.colorScheme.primary);
}

void ChatStreamingMessage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The wrap width comes first, since fitBox then measures the text for the same room.
  view_->setWrapWidth(textRoom());
  fitBox();
}

void ChatStreamingMessage::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  if (!text_.isEmpty()) {
    copy_->move(box_->width() - copy_->width() - 4, 4);
    copy_->setShown(true);
  }
  QWidget::enterEvent(event);
}

void ChatStreamingMessage::leaveEvent(QEvent* event) {
  hovered_ = false;
  copy_->setShown(false);
  QWidget::leaveEvent(event);
}

void ChatStreamingMessage::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) applyTheme();
  QWidget::changeEvent(event);
}

// ---- ChatThinkingIndicator

ChatThinkingIndicator::ChatThinkingIndicator(QWidget* persona, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("chatThinkingIndicator"));
  verb_ = getRandomSpinnerVerb();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 12);
  row->setSpacing(8);
  row->addWidget(new ChatAvatar(false, persona, 28, this), 0, Qt::AlignBottom);
  box_ = new ChatBubbleBox(ChatBubbleBox::Tail::bottomLeft, this);
  auto* inner = new QHBoxLayout(box_);
  inner->setContentsMargins(12, 10, 12, 10);
  inner->setSpacing(8);
  spinner_ = new ProgressRing(14, 2, themeFor(this).colorScheme.primary, box_);
  inner->addWidget(spinner_, 0, Qt::AlignVCenter);
  label_ = new QLabel(box_);
  label_->setObjectName(QStringLiteral("chatThinkingText"));
  label_->setTextFormat(Qt::PlainText);
  label_->setMinimumWidth(40);
  // The label's text must not decide its width: refresh shortens the text to the width the layout
  // gives it.
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  inner->addWidget(label_, 1);
  row->addWidget(box_, 1);
  verbTimer_.setInterval(3000);
  connect(&verbTimer_, &QTimer::timeout, this, &ChatThinkingIndicator::rotateVerb);
  verbTimer_.start();
  applyTheme();
  // Follows applyTheme because it measures the text with the label's font.
  refresh();
}

void ChatThinkingIndicator::setInputs(ChatThinkingInputs inputs) {
  inputs_ = std::move(inputs);
  refresh();
}

QString ChatThinkingIndicator::text() const { return chatThinkingText(inputs_, verb_); }

void ChatThinkingIndicator::rotateVerb() {
  // The timer keeps running, but the verb changes only while the displayed text uses it.
  if (!isSpinnerVerbInUse(inputs_)) return;
  verb_ = getRandomSpinnerVerb(verb_);
  refresh();
}

void ChatThinkingIndicator::refresh() {
  const QString full = text();
  label_->setToolTip(full);
  // The label's width is the one from the last layout; the limit of 40 leaves room for some text
  // before there is one.
  const int width = std::max(40, label_->width());
  label_->setText(label_->fontMetrics().elidedText(full, Qt::ElideRight, width));
  // Keeps the unshortened text readable from outside, since the label may hold only its beginning.
  label_->setProperty("fullText", full);
  QFontMetrics fm(label_->font());
  // Room for the full text plus ring 14, gap 8, padding 24 and 2 more: a text of 100 px asks for
  // 148, one of 400 px is held at 360.
  box_->setMinimumWidth(std::min(fm.horizontalAdvance(full) + 14 + 8 + 24 + 2, 360));
}

void ChatThinkingIndicator::applyTheme() {
  const ThemeData& theme = themeFor(this);
  box_->setFill(chatViewAlpha(theme.colorScheme.surfaceContainerHighest, 0.7));
  spinner_->setColor(theme.colorScheme.primary);
  QFont font = theme.textTheme.bodySmall.toFont();
  font.setItalic(true);
  label_->setFont(font);
  QPalette pal = label_->palette();
  pal.setColor(QPalette::WindowText, theme.colorScheme.onSurfaceVariant);
  label_->setPalette(pal);
}

void ChatThinkingIndicator::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) applyTheme();
  QWidget::changeEvent(event);
}

// ---- ChatEmptyState

ChatEmptyState::ChatEmptyState(const QString& title, const QString& subtitle, QWidget* persona, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("chatEmptyState"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  // This stretch and the one at the end share the spare height, which centres the content.
  column->addStretch(1);
  if (persona) {
    // The persona is optional; when given, it becomes a child of this widget, which then deletes
    // it.
    persona->setParent(this);
    persona->setFixedSize(48, 48);
    column->addWidget(persona, 0, Qt::AlignHCenter);
    column->addSpacing(16);
  }
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("chatEmptyTitle"));
  title_->setAlignment(Qt::AlignCenter);
  column->addWidget(title_);
  column->addSpacing(8);
  subtitle_ = new QLabel(subtitle, this);
  subtitle_->setObjectName(QStringLiteral("chatEmptySubtitle"));
  subtitle_->setAlignment(Qt::AlignCenter);
  subtitle_->setWordWrap(true);
  column->addWidget(subtitle_);
  column->addStretch(1);
  applyTheme();
}

void ChatEmptyState::applyTheme() {
  const ThemeData& theme = themeFor(this);
  QFont titleFont = theme.textTheme.titleMedium.toFont();
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  subtitle_->setFont(theme.textTheme.bodyMedium.toFont());
  QPalette pal = subtitle_->palette();
  pal.setColor(QPalette::WindowText, theme.colorScheme.onSurfaceVariant);
  subtitle_->setPalette(pal);
}

void ChatEmptyState::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) applyTheme();
  QWidget::changeEvent(event);
}

// ---- ConnectionStatusBanner

ConnectionStatusBanner::ConnectionStatusBanner(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("connectionStatusBanner"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(8);
  // Made without a valid colour; the applyTheme call inside setBanner supplies it.
  spinner_ = new ProgressRing(14, 2, QColor(), this);
  icon_ = new QLabel(this);
  icon_->setFixedSize(14, 14);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("connectionStatusText"));
  text_->setWordWrap(true);
  reconnect_ = new QLabel(QStringLiteral("Tap to reconnect"), this);
  reconnect_->setObjectName(QStringLiteral("connectionReconnect"));
  reconnect_->setCursor(Qt::PointingHandCursor);
  row->addWidget(spinner_);
  row->addWidget(icon_);
  row->addWidget(text_, 1);
  row->addWidget(reconnect_);
  reconnect_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  reconnect_->setTextFormat(Qt::RichText);
  // The banner only reports the click; reconnecting is left to whoever handles the signal.
  connect(reconnect_, &QLabel::linkActivated, this, &ConnectionStatusBanner::reconnectRequested);
  // Starts in the connected state, which is the hidden one. It uses all the child widgets, so it
  // comes last.
  setBanner(SseConnectionStatus::connected, std::nullopt);
}

// While connected the label still holds a text that is not shown, so an empty string is returned
// instead.
QString ConnectionStatusBanner::text() const { return status_ == SseConnectionStatus::connected ? QString() : text_->text(); }

// Disconnected shows the error icon and the link; any other state but connected shows the spinner.
// A message given by the caller replaces the default wording.
void ConnectionStatusBanner::setBanner(SseConnectionStatus status, const std::optional<QString>& message) {
  status_ = status;
  const bool disconnected = status == SseConnectionStatus::disconnected;
  setVisible(status != SseConnectionStatus::connected);
  spinner_->setVisible(!disconnected);
  icon_->setVisible(disconnected);
  reconnect_->setVisible(disconnected);
  if (disconnected) {
    text_->setText(message.value_or(QStringLiteral("Disconnected")));
  } else {
    text_->setText(message.value_or(QStringLiteral("Reconnecting to server...")));
  }
  applyTheme();
}

void ConnectionStatusBanner::applyTheme() {
  const ThemeData& theme = themeFor(this);
  const ColorScheme& c = theme.colorScheme;
  const QColor amber = semanticColors(theme).warning;
  const bool disconnected = status_ == SseConnectionStatus::disconnected;
  const QColor ink = disconnected ? c.error : amber;
  spinner_->setColor(amber);
  icon_->setPixmap(iconFontIcon(kChatErrorGlyph, c.error, 14).pixmap(14, 14));
  QFont small = font();
  small.setPixelSize(12);
  text_->setFont(small);
  QPalette pal = text_->palette();
  pal.setColor(QPalette::WindowText, ink);
  text_->setPalette(pal);
  QFont link = small;
  link.setWeight(QFont::Medium);
  reconnect_->setFont(link);
  // The link's colour is part of its HTML, so the text is built again whenever the theme is
  // applied.
  reconnect_->setText(QStringLiteral("<a href=\"reconnect\" style=\"color:%1; text-decoration: underline;\">"
                                     "Tap to reconnect</a>")
                          .arg(c.error.name()));
  update();
}

void ConnectionStatusBanner::paintEvent(QPaintEvent*) {
  const ThemeData& theme = themeFor(this);
  QPainter p(this);
  if (status_ == SseConnectionStatus::disconnected) {
    // A theme may leave errorContainer unset; the plain error colour then fills the banner.
    const QColor fill = theme.colorScheme.errorContainer.isValid() ? theme.colorScheme.errorContainer
                                                                    : theme.colorScheme.error;
    p.fillRect(rect(), fill);
  } else {
    p.fillRect(rect(), chatViewAlpha(semanticColors(theme).warning, 0.15));
  }
}

void ConnectionStatusBanner::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) applyTheme();
  QWidget::changeEvent(event);
}

}  // namespace brenk
