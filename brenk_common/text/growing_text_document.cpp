#include "brenk_common/text/growing_text_document.h"

#include <QHash>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <algorithm>
#include <vector>

namespace brenk {

namespace {

// Marks a piece whose paragraph goes on in the next block.
constexpr int kParagraphGoesOn = QTextFormat::UserProperty + 0x217;

// The block format of a piece that is not its paragraph's last: no room under it, marked.
QTextBlockFormat pieceFormatOf(QTextBlockFormat paragraph) {
  paragraph.setBottomMargin(0);
  paragraph.setProperty(kParagraphGoesOn, true);
  return paragraph;
}

// A block's format without the index of the list it is in (each document numbers its own).
QTextBlockFormat withoutListIndex(QTextBlockFormat format) {
  format.clearProperty(QTextFormat::ObjectIndex);
  return format;
}

// Compares formats of the shown and the wanted document by their indexes, each pair once: the
// pieces of a paragraph share their formats, and so do most blocks and runs of text.
class AlikeFormats {
 public:
  bool blockFormats(const QTextBlock& shown, const QTextBlock& wanted, bool goesOn) {
    return known(goesOn ? pieceBlocks_ : blocks_, shown.blockFormatIndex(), wanted.blockFormatIndex(), [&] {
      const QTextBlockFormat expected = goesOn ? pieceFormatOf(wanted.blockFormat()) : wanted.blockFormat();
      return withoutListIndex(shown.blockFormat()) == withoutListIndex(expected);
    });
  }
  bool blockCharFormats(const QTextBlock& shown, const QTextBlock& wanted) {
    return known(blockChars_, shown.charFormatIndex(), wanted.charFormatIndex(),
                 [&] { return shown.charFormat() == wanted.charFormat(); });
  }
  bool charFormats(const QTextFragment& shown, const QTextFragment& wanted) {
    return known(chars_, shown.charFormatIndex(), wanted.charFormatIndex(),
                 [&] { return shown.charFormat() == wanted.charFormat(); });
  }

 private:
  template <typename Same>
  static bool known(QHash<quint64, bool>& answers, int shown, int wanted, Same same) {
    const quint64 key = (static_cast<quint64>(static_cast<quint32>(shown)) << 32) | static_cast<quint32>(wanted);
    const auto found = answers.constFind(key);
    if (found != answers.constEnd()) return *found;
    const bool alike = same();
    answers.insert(key, alike);
    return alike;
  }
  QHash<quint64, bool> blocks_;
  QHash<quint64, bool> pieceBlocks_;
  QHash<quint64, bool> blockChars_;
  QHash<quint64, bool> chars_;
};

// Whether each character of `part` has the format the character `offset` further on in `whole`
// has; the texts are known to be alike. `in` walks the fragments of `whole` and is kept from one
// piece of a paragraph to the next.
bool sameCharacterFormats(const QTextBlock& part, const QTextBlock& whole, int offset, QTextBlock::iterator& in,
                          AlikeFormats& formats) {
  for (QTextBlock::iterator it = part.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid()) continue;
    const int from = fragment.position() - part.position() + offset + whole.position();
    const int to = from + fragment.length();
    // The fragments of `whole` over [from, to) all have the format.
    for (; !in.atEnd(); ++in) {
      const QTextFragment over = in.fragment();
      if (!over.isValid() || over.position() + over.length() <= from) continue;
      if (over.position() >= to) break;
      if (!formats.charFormats(fragment, over)) return false;
      if (over.position() + over.length() >= to) break;
    }
    if (in.atEnd()) return false;
  }
  return true;
}

// Whether `piece` shows the characters of `whole` from `offset` on with `whole`'s formats, as a
// piece that `goesOn` or as the paragraph's last (or only) block.
bool showsPartOf(const QTextBlock& piece, const QTextBlock& whole, const QString& wholeText, int offset, bool goesOn,
                 QTextBlock::iterator& in, AlikeFormats& formats) {
  const int length = piece.length() - 1;
  if (offset + length > wholeText.size()) return false;
  if (!goesOn && offset + length != wholeText.size()) return false;
  if (QStringView(wholeText).mid(offset, length) != piece.text()) return false;
  if (!formats.blockFormats(piece, whole, goesOn) || !formats.blockCharFormats(piece, whole)) return false;
  return sameCharacterFormats(piece, whole, offset, in, formats);
}

// Whether `block` lies in a table (or any frame but the root).
bool inFrame(const QTextDocument& doc, const QTextBlock& block) {
  return doc.frameAt(block.position()) != doc.rootFrame();
}

bool hasRightToLeft(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t code = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      code = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    switch (QChar::direction(code)) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirRLI:
      case QChar::DirFSI:
      case QChar::DirLRE:
      case QChar::DirLRO:
      case QChar::DirLRI:
      case QChar::DirPDF:
      case QChar::DirPDI:
        return true;
      default:
        break;
    }
  }
  return false;
}

QTextCharFormat formatAt(const QTextBlock& block, int offset) {
  for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (fragment.isValid() && fragment.position() - block.position() + fragment.length() > offset) {
      return fragment.charFormat();
    }
  }
  return {};
}

// Whether a line may end at a space of this format without a trace of it: nothing is drawn for
// the space itself.
bool drawsNothingAround(const QTextCharFormat& space) {
  return space.background().style() == Qt::NoBrush && !space.fontUnderline() && !space.fontStrikeOut() &&
         !space.fontOverline() && !space.isAnchor() && space.underlineStyle() == QTextCharFormat::NoUnderline;
}

}  // namespace

bool continuesInNextBlock(const QTextBlock& block) { return block.blockFormat().boolProperty(kParagraphGoesOn); }

bool followWantedDocument(QTextDocument& shown, QTextDocument& wanted) {
  // Walk both: each block of `wanted` against the block of `shown` (or its pieces) that shows it.
  QHash<const QTextList*, const QTextList*> shownListOf;  // a list of `wanted` → the one shown for it
  QHash<const QTextList*, int> firstItemOf;               // a list of `wanted` → its first block's number
  std::vector<QTextBlock> shownFor;                       // by a kept block's number: where it is shown
  AlikeFormats formats;
  QTextBlock shownBlock = shown.begin();
  QTextBlock wantedBlock = wanted.begin();
  int number = 0;
  int keptCharacters = 0;  // of `wantedBlock`, in pieces that stay
  while (shownBlock.isValid() && wantedBlock.isValid()) {
    if (inFrame(shown, shownBlock) || inFrame(wanted, wantedBlock)) break;
    QTextList* shownList = shownBlock.textList();
    QTextList* wantedList = wantedBlock.textList();
    if (!shownList != !wantedList) break;
    if (wantedList) {
      if (shownList->format() != wantedList->format()) break;
      const auto known = shownListOf.constFind(wantedList);
      if (known == shownListOf.constEnd() ? std::find(shownListOf.cbegin(), shownListOf.cend(), shownList) != shownListOf.cend()
                                          : *known != shownList) {
        break;
      }
    }
    const QString wholeText = wantedBlock.text();
    QTextBlock::iterator in = wantedBlock.begin();
    QTextBlock piece = shownBlock;
    int at = 0;
    bool alike = false;
    while (piece.isValid()) {
      const bool goesOn = continuesInNextBlock(piece);
      if (!showsPartOf(piece, wantedBlock, wholeText, at, goesOn, in, formats)) break;
      at += piece.length() - 1;
      if (!goesOn) {
        alike = true;
        break;
      }
      keptCharacters = at;
      piece = piece.next();
    }
    if (!alike) {
      if (keptCharacters > 0 && keptCharacters < wholeText.size() && piece.isValid()) {
        shownBlock = piece;  // the pieces before it stay
      } else {
        keptCharacters = 0;
      }
      break;
    }
    if (wantedList) {
      shownListOf.insert(wantedList, shownList);
      if (!firstItemOf.contains(wantedList)) firstItemOf.insert(wantedList, number);
    }
    shownFor.push_back(shownBlock);
    shownBlock = piece.next();
    wantedBlock = wantedBlock.next();
    keptCharacters = 0;
    ++number;
  }
  if (!shownBlock.isValid() && !wantedBlock.isValid()) return true;

  // A list kept in part would number and space its new items as a list of their own: the change
  // starts at the first item of any list that has items on both sides of it.
  for (bool moved = true; moved && wantedBlock.isValid();) {
    moved = false;
    for (QTextBlock later = wantedBlock; later.isValid(); later = later.next()) {
      const QTextList* list = later.textList();
      if (!list) continue;
      const auto first = firstItemOf.constFind(list);
      if (first == firstItemOf.constEnd() || *first >= number) continue;
      number = *first;
      wantedBlock = wanted.findBlockByNumber(number);
      shownBlock = shownFor[static_cast<size_t>(number)];
      keptCharacters = 0;
      moved = true;
      break;
    }
  }
  if (shownBlock.isValid() && shownBlock.position() == 0) return false;

  QTextCursor cursor(&shown);
  cursor.beginEditBlock();
  if (shownBlock.isValid()) {
    // From the separator before the first block that goes: the block before it stays whole, with
    // its own formats (an empty one would take those of the block after it).
    const QTextBlock kept = shownBlock.previous();
    const QTextBlockFormat keptFormat = kept.blockFormat();
    const QTextCharFormat keptCharFormat = kept.charFormat();
    cursor.setPosition(shownBlock.position() - 1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (cursor.blockFormat() != keptFormat) cursor.setBlockFormat(keptFormat);
    if (cursor.blockCharFormat() != keptCharFormat) cursor.setBlockCharFormat(keptCharFormat);
  } else {
    cursor.movePosition(QTextCursor::End);
  }
  if (wantedBlock.isValid()) {
    QTextCursor from(&wanted);
    if (keptCharacters > 0) {
      // The paragraph goes on in a block of its own after the pieces that stay.
      cursor.insertBlock(wantedBlock.blockFormat(), wantedBlock.charFormat());
      from.setPosition(wantedBlock.position() + keptCharacters);
    } else {
      // From the separator before the block: the copy starts a block with its formats.
      from.setPosition(wantedBlock.position() - 1);
    }
    from.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    if (from.hasSelection()) cursor.insertFragment(from.selection());
  }
  cursor.endEditBlock();
  return true;
}

bool cutLastParagraphBeforeItsLastLine(QTextDocument& doc, int minimumLines) {
  if (!doc.rootFrame()->childFrames().isEmpty()) return false;
  const QTextBlock last = doc.lastBlock();
  const QTextLayout* layout = last.layout();
  if (last.textList() || !layout || layout->lineCount() < std::max(2, minimumLines)) return false;
  const QTextBlockFormat format = last.blockFormat();
  const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
  if (format.textIndent() != 0 || (alignment != Qt::AlignLeft && alignment != Qt::AlignLeading)) return false;
  const QString text = last.text();
  const int start = layout->lineAt(layout->lineCount() - 1).textStart();
  if (start <= 0 || start >= text.size() || text[start - 1] != u' ') return false;
  if (!drawsNothingAround(formatAt(last, start - 1)) || hasRightToLeft(text)) return false;
  const int position = last.position();
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  cursor.setPosition(position + start);
  cursor.insertBlock(format, last.charFormat());
  cursor.setPosition(position);
  cursor.setBlockFormat(pieceFormatOf(format));
  cursor.endEditBlock();
  return true;
}

void joinParagraphPieces(QTextDocument& doc) {
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  // From the end, so the positions before stay where they are.
  QTextBlock block = doc.lastBlock();
  while (block.isValid()) {
    const QTextBlock before = block.previous();
    if (!before.isValid() || !continuesInNextBlock(before)) {
      block = before;
      continue;
    }
    const QTextBlockFormat paragraph = block.blockFormat();
    cursor.setPosition(block.position() - 1);
    cursor.deleteChar();
    cursor.setBlockFormat(paragraph);
    block = cursor.block();
  }
  cursor.endEditBlock();
}

qreal widestLineOf(const QTextBlock& block) {
  const QTextLayout* layout = block.layout();
  if (!layout) return 0;
  const bool goesOn = continuesInNextBlock(block);
  const QString text = goesOn ? block.text() : QString();
  const qreal left = layout->position().x();
  const qreal right = block.blockFormat().rightMargin();
  qreal widest = 0;
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    qreal end = line.x() + line.naturalTextWidth();
    if (goesOn && i == layout->lineCount() - 1) {
      int to = line.textStart() + line.textLength();
      while (to > line.textStart() && text[to - 1] == u' ') --to;
      end = line.cursorToX(to);
    }
    widest = std::max(widest, left + end + right);
  }
  return widest;
}

QString plainTextJoiningPieces(const QTextCursor& selection) {
  const int from = selection.selectionStart();
  const int to = selection.selectionEnd();
  const QTextDocument* doc = selection.document();
  QString text;
  for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
    const int start = std::max(from, block.position());
    const int end = std::min(to, block.position() + block.length() - 1);
    if (end > start) text += block.text().mid(start - block.position(), end - start);
    const int separator = block.position() + block.length() - 1;
    if (separator < to && !continuesInNextBlock(block)) text += u'\n';
  }
  text.replace(QChar::Nbsp, u' ');
  text.replace(QChar::LineSeparator, u'\n');
  text.remove(QChar::ObjectReplacementCharacter);
  return text;
}

}  // namespace brenk
