/*
 * Renders Markdown in a text browser whose images are supplied from outside. setMarkdownText()
 * parses the text, drops unusable images, asks the hook for a slot for each remaining one and
 * gives that image character a numbered name. slots_, rendered_ and these names share one index,
 * by which drawImage() turns a slot's current look into a bitmap and registers it with the
 * document. Images are redrawn when their slot reports a new look or when the usable width
 * changes.
 */
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_document_view.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include "brenk_common/text/safe_text_document.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

namespace {

// Followed by the image's index, as in kestrova-md-image:0. The name is both the resource address
// and the way drawImage() finds the character again, so the two uses must match.
const QString kMdImagePrefix = QStringLiteral("kestrova-md-image:");
constexpr int kMdImageGap = 8;        // free above and below every image
constexpr int kMdBoxHeight = 180;     // loading and message boxes
constexpr int kMdFallbackWidth = 900;

// The image characters of the document, in order: position and format.
QList<std::pair<int, QTextImageFormat>> mdImageCharacters(QTextDocument* document) {
  QList<std::pair<int, QTextImageFormat>> found;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
      // Neighbouring characters with equal formats form one fragment, so the same image twice in a
      // row arrives as a single fragment. One of length 2 at position 10 yields positions 10 and
      // 11.
      for (int k = 0; k < fragment.length(); ++k) {
        found.append({fragment.position() + k, fragment.charFormat().toImageFormat()});
      }
    }
  }
  return found;
}

}  // namespace

MarkdownDocumentView::MarkdownDocumentView(MarkdownImageHook hook, QWidget* parent)
    : QTextBrowser(parent), hook_(std::move(hook)) {
  auto* document = new brenk::SafeTextDocument(this);
  // Every redraw of an image edits character formats, which would otherwise pile up as undo steps.
  document->setUndoRedoEnabled(false);
  setDocument(document);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  // Set after setReadOnly(), which assigns interaction flags of its own; in a text browser those
  // would include following links.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFrameShape(QFrame::NoFrame);
  QFont font = this->font();
  font.setPixelSize(14);
  document->setDefaultFont(font);
  document->setDocumentMargin(16);
}

MarkdownDocumentView::~MarkdownDocumentView() = default;

void MarkdownDocumentView::setMarkdownText(const QString& markdown) {
  markdown_ = markdown;
  // A slot may have been destroyed by its owner already, in which case the guarded pointer is
  // null.
  for (const QPointer<MarkdownImageSlot>& slot : slots_) {
    if (slot) slot->deleteLater();
  }
  slots_.clear();
  rendered_.clear();
  QTextDocument* document = this->document();
  document->setMarkdown(markdown, brenk::programMarkdownFeatures());
  // A source that does not parse as an address shows nothing; the rest go to the hook.
  const auto images = mdImageCharacters(document);
  QList<QUrl> addresses;
  QList<QString> altTexts;
  // Runs backwards so that a removal does not shift the positions still to be visited. With images
  // at 5 and 9, removing the one at 5 first would move the other to 8.
  for (qsizetype i = images.size() - 1; i >= 0; --i) {
    // Only the part before the first # counts, so a source that consists of a fragment alone is
    // empty and its image is removed.
    const QString source = images[i].second.name().section(QLatin1Char('#'), 0, 0);
    const QUrl address(source, QUrl::StrictMode);
    if (!address.isValid() || source.trimmed().isEmpty()) {
      QTextCursor cursor(document);
      cursor.setPosition(images[i].first);
      cursor.setPosition(images[i].first + 1, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    }
  }
  applyTextStyles();
  // Collected anew, since the removals moved the positions and the styling may have changed the
  // image formats.
  const auto kept = mdImageCharacters(document);
  for (int index = 0; index < kept.size(); ++index) {
    const QTextImageFormat& format = kept[index].second;
    const QUrl address(format.name().section(QLatin1Char('#'), 0, 0), QUrl::StrictMode);
    const QString altText = format.property(QTextFormat::ImageAltText).toString();
    // The hook may be unset or return null. The null entry is stored all the same to keep the
    // indexes aligned, and the image is then drawn as nothing.
    MarkdownImageSlot* slot = hook_ ? hook_(address, altText, this) : nullptr;
    slots_.append(slot);
    rendered_.append(QImage());
    QTextImageFormat named = format;
    // The index makes each name unique, so two images with the same source still have separate
    // slots and bitmaps. Only formats change in this loop, so the collected positions stay valid.
    named.setName(kMdImagePrefix + QString::number(index));
    QTextCursor cursor(document);
    cursor.setPosition(kept[index].first);
    cursor.setPosition(kept[index].first + 1, QTextCursor::KeepAnchor);
    cursor.setCharFormat(named);
    // Connected after the hook has returned; a look set inside the hook is picked up by
    // drawAllImages() below.
    if (slot) connect(slot, &MarkdownImageSlot::lookChanged, this, [this, index] { drawImage(index); });
  }
  drawnWidth_ = frameWidth();
  drawAllImages();
}

void MarkdownDocumentView::applyTextStyles() {
  QTextDocument* document = this->document();
  const QColor shade = brenk::currentTheme().colorScheme.surfaceContainerHigh;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    QTextCursor cursor(block);
    QTextBlockFormat blockFormat = block.blockFormat();
    bool holdsImage = false;
    // One image anywhere in the paragraph is enough, so the search stops at the first.
    for (auto it = block.begin(); !it.atEnd() && !holdsImage; ++it) holdsImage = it.fragment().charFormat().isImageFormat();
    // A proportional line height would stretch a picture's line as well.
    if (!holdsImage) blockFormat.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    // Either property marks a code block. Its whole background is shaded, so the loop over inline
    // code below skips its fragments.
    const bool codeBlock = blockFormat.hasProperty(QTextFormat::BlockCodeFence) || blockFormat.nonBreakableLines();
    if (codeBlock) blockFormat.setBackground(shade);
    cursor.setBlockFormat(blockFormat);
    QTextCharFormat blockChars;
    bool styled = false;
    // Level 0 is an ordinary paragraph. That and headings below level 3 keep the weight they got
    // from the parser.
    if (blockFormat.headingLevel() >= 1 && blockFormat.headingLevel() <= 3) {
      blockChars.setFontWeight(QFont::Bold);
      styled = true;
    }
    if (blockFormat.hasProperty(QTextFormat::BlockQuoteLevel) && blockFormat.intProperty(QTextFormat::BlockQuoteLevel) > 0) {
      blockChars.setFontItalic(true);
      styled = true;
    }
    if (styled) {
      // The cursor starts at the beginning of the block, so this selects all its text. Merging
      // then adds bold or italic and leaves links and images intact.
      cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      cursor.mergeCharFormat(blockChars);
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !fragment.charFormat().fontFixedPitch() || codeBlock) continue;
      QTextCursor span(document);
      span.setPosition(fragment.position());
      span.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      QTextCharFormat code;
      code.setBackground(shade);
      span.mergeCharFormat(code);
    }
  }
}

// An entry is null where the hook gave no slot or the slot has been destroyed; positions still
// match the image indexes.
QList<MarkdownImageSlot*> MarkdownDocumentView::imageSlots() const {
  QList<MarkdownImageSlot*> out;
  for (const QPointer<MarkdownImageSlot>& slot : slots_) out.append(slot.data());
  return out;
}

// Gives the width in pixels available to an image, at least 1. This method hides the one of the
// same name in QFrame, so the qualified call below is essential: without it the method would call
// itself forever.
int MarkdownDocumentView::frameWidth() const {
  // The scroll bar's room is always left free, so a bar that comes and goes changes nothing.
  const int page = width() - 2 * QFrame::frameWidth() - verticalScrollBar()->sizeHint().width() -
                   2 * int(document()->documentMargin()) - 4;
  if (page > 0 && isVisible()) return page;
  const QWidget* top = window();
  // While the view is hidden or too narrow, the window's width stands in, capped at 900: a window
  // of 600 gives 600, one of 1200 gives 900.
  const int windowWidth = top && top != this ? top->width() : width();
  return std::max(1, std::min(windowWidth > 0 ? windowWidth : kMdFallbackWidth, kMdFallbackWidth));
}

// An index out of range yields a null image.
QImage MarkdownDocumentView::renderedImage(int index) const { return rendered_.value(index); }

QImage MarkdownDocumentView::paintImageBox(const MarkdownImageLook& look, int width) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  const QFont base = [&] {
    QFont font;
    font.setPixelSize(14);
    return font;
  }();
  QFont small = base;
  small.setPixelSize(12);
  const QString alt = look.altText.trimmed();
  // Leaves 12 pixels free on each side of the text.
  const int textWidth = std::max(1, width - 24);
  int height = kMdBoxHeight;
  if (look.kind == MarkdownImageLook::Kind::message) {
    const QFontMetrics messageMetrics(base);
    const QFontMetrics altMetrics(small);
    const int messageHeight = messageMetrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, look.message).height();
    const int altHeight = alt.isEmpty() ? 0 : altMetrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, alt).height() + 4;
    // Icon 40, gap 8, the texts and 32 of padding. A message 20 high without alt text needs 100
    // and gets the minimum of 180; one of 120 with an alt text of 30 + 4 needs 234.
    height = std::max(kMdBoxHeight, 40 + 8 + messageHeight + altHeight + 32);
  }
  QImage box(width, height + 2 * kMdImageGap, QImage::Format_ARGB32_Premultiplied);
  box.fill(Qt::transparent);
  QPainter painter(&box);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel offset centres the one-pixel outline on whole pixels, which keeps it sharp.
  const QRectF area(0.5, kMdImageGap + 0.5, width - 1, height - 1);
  painter.setPen(QPen(scheme.outlineVariant, 1));
  painter.setBrush(scheme.surfaceContainerLow);
  painter.drawRoundedRect(area, 8, 8);
  if (look.kind == MarkdownImageLook::Kind::loading) {
    const QPointF centre = area.center();
    painter.setPen(QPen(scheme.outlineVariant, 2));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring(centre.x() - 14, centre.y() - 14, 28, 28);
    painter.drawEllipse(ring);
    painter.setPen(QPen(scheme.primary, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one starts
    // at the top and runs 100 degrees clockwise.
    painter.drawArc(ring, 90 * 16, -100 * 16);
  } else if (look.kind == MarkdownImageLook::Kind::message) {
    const QPixmap icon = brenk::iconFontIcon(look.glyph, scheme.onSurfaceVariant, 40).pixmap(40, 40);
    const QFontMetrics messageMetrics(base);
    // Measured with the same fonts and width as for the box height above; the two calculations
    // must stay in step or the text no longer fits the box.
    const int messageHeight = messageMetrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, look.message).height();
    const QFontMetrics altMetrics(small);
    const int altHeight = alt.isEmpty() ? 0 : altMetrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, alt).height() + 4;
    const int content = 40 + 8 + messageHeight + altHeight;
    // Centres icon and texts as one group. In a box 180 high with a message of 20 the content is
    // 68, so y = 8.5 + (179 - 68) / 2 = 64.
    int y = int(area.top() + (area.height() - content) / 2);
    painter.drawPixmap(int(area.center().x()) - 20, y, icon);
    y += 48;
    painter.setFont(base);
    painter.setPen(scheme.onSurfaceVariant);
    painter.drawText(QRect(12, y, textWidth, messageHeight), Qt::AlignHCenter | Qt::TextWordWrap, look.message);
    if (!alt.isEmpty()) {
      y += messageHeight + 4;
      painter.setFont(small);
      painter.drawText(QRect(12, y, textWidth, altHeight), Qt::AlignHCenter | Qt::TextWordWrap, alt);
    }
  }
  return box;
}

void MarkdownDocumentView::drawImage(int index) {
  // A slot awaiting deletion can still signal with an index from the previous text, which may lie
  // beyond the new list.
  if (index < 0 || index >= slots_.size()) return;
  const int width = frameWidth();
  MarkdownImageSlot* slot = slots_[index];
  QImage drawn;
  const MarkdownImageLook look = slot ? slot->look() : MarkdownImageLook{MarkdownImageLook::Kind::nothing};
  switch (look.kind) {
    case MarkdownImageLook::Kind::picture: {
      // Fitted to the frame's width with the aspect kept (small pictures are enlarged).
      const QImage scaled = look.picture.scaledToWidth(width, Qt::SmoothTransformation);
      drawn = QImage(width, scaled.height() + 2 * kMdImageGap, QImage::Format_ARGB32_Premultiplied);
      drawn.fill(Qt::transparent);
      QPainter painter(&drawn);
      painter.drawImage(0, kMdImageGap, scaled);
      break;
    }
    case MarkdownImageLook::Kind::nothing:
      // A single transparent pixel keeps the image character in place, so a later look can still
      // be drawn there.
      drawn = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
      drawn.fill(Qt::transparent);
      break;
    default:
      drawn = paintImageBox(look, width);
      break;
  }
  rendered_[index] = drawn;
  const QString name = kMdImagePrefix + QString::number(index);
  QTextDocument* document = this->document();
  document->addResource(QTextDocument::ImageResource, QUrl(name), drawn);
  // The character is looked up by name on each redraw, so no position has to be stored. The new
  // size goes into its format, from which the layout reserves the space.
  for (const auto& [position, format] : mdImageCharacters(document)) {
    if (format.name() != name) continue;
    QTextImageFormat sized = format;
    sized.setWidth(drawn.width());
    sized.setHeight(drawn.height());
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    cursor.setCharFormat(sized);
    break;
  }
  // Repaints even if the size is unchanged and only the pixels differ. The signal goes out once
  // per image drawn, so a redraw of three images emits it three times.
  viewport()->update();
  emit imagesChanged();
}

void MarkdownDocumentView::drawAllImages() {
  for (int index = 0; index < slots_.size(); ++index) drawImage(index);
}

void MarkdownDocumentView::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  const int width = frameWidth();
  // A change of height alone redraws nothing. The width is stored before drawing, so a further
  // resize event at the same width stops here.
  if (width != drawnWidth_) {
    drawnWidth_ = width;
    drawAllImages();
  }
}

}  // namespace kestrova
