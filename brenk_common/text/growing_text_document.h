#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace brenk {

// A document shown while its text grows keeps what it has laid out: each change replaces only the
// blocks from the first one that differs, and a long paragraph at the end is held as blocks of a
// few lines each ("pieces"), so that a word more lays out the paragraph's last lines rather than
// all of it. A paragraph cut so looks exactly as the whole one at the width it was cut at (each
// piece but the last ends where a line of the whole paragraph ends, with no room under it); it must
// be joined again (joinParagraphPieces) before the document is laid out at any other width.

// Brings `shown` to what `wanted` holds: the blocks alike in both (text, block and character
// formats, list) stay as they are, laid out; the rest of `shown` is replaced by the rest of
// `wanted`. A paragraph of pieces whose beginning is alike keeps the pieces of it but its last.
// Everything from the first table on is replaced, and so is any list that is not alike to its end.
// Gives false, changing nothing, when nothing could be kept (the caller builds `shown` afresh).
bool followWantedDocument(QTextDocument& shown, QTextDocument& wanted);

// Cuts the document's last paragraph before its last line once it has `minimumLines` lines or
// more, when the cut keeps its look (a plain paragraph of left-to-right text in a document without
// tables, cut after a plain space). Gives whether it cut.
bool cutLastParagraphBeforeItsLastLine(QTextDocument& doc, int minimumLines);

// Joins every paragraph of pieces back into one block.
void joinParagraphPieces(QTextDocument& doc);

// Whether `block` is a piece whose paragraph goes on in the next block.
bool continuesInNextBlock(const QTextBlock& block);

// The right end of the block's widest line as QTextDocument::idealWidth counts it for the same
// text in whole paragraphs (a piece's line that ends the block does not count its trailing
// spaces, as a line that wraps does not). For a laid-out block outside tables.
qreal widestLineOf(const QTextBlock& block);

// The selected text as plain text, a paragraph of pieces read as one paragraph.
QString plainTextJoiningPieces(const QTextCursor& selection);

}  // namespace brenk
