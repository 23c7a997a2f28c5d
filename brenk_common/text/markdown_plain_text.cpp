/*
 * Reduces Markdown to display text by letting Qt parse it into a document, then walking its blocks
 * in order and joining the non-empty ones with line feeds.
 */
#include "brenk_common/text/markdown_plain_text.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextList>

#include "brenk_common/text/safe_text_document.h"

namespace brenk {

QString markdownPlainText(const QString& markdown) {
  SafeTextDocument document;
  document.setMarkdown(markdown, programMarkdownFeatures());
  QStringList lines;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QString line = block.text();
    line.remove(QChar::ObjectReplacementCharacter);  // an image
    line = line.simplified();  // soft line breaks too
    // Checked after the cleanup, so a paragraph holding only an image adds no blank line.
    if (line.isEmpty()) continue;
    if (QTextList* list = block.textList()) {
      const QTextListFormat::Style style = list->format().style();
      const bool bulleted = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                            style == QTextListFormat::ListSquare;
      // Disc, circle and square items share one bullet; other styles take the list's own
      // numbering.
      const QString marker = bulleted ? QStringLiteral("•") : list->itemText(block).trimmed();
      line = marker + QLatin1Char(' ') + line;
    }
    lines << line;
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace brenk
