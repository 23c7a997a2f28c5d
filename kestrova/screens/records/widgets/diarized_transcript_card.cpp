/*
 * Turns a transcript's JSON into a two-column table of speakers and their words, all within the
 * constructor. Parsing ends in one of three states: an error or an empty transcript puts a single
 * message label in the card, while segments fill three parallel lists and then the table drawn
 * from them. The card does not change its content afterwards.
 */
#include "kestrova/screens/records/widgets/diarized_transcript_card.h"

#include <QLabel>
#include <QTextCursor>
#include <QTextTable>
#include <QTextTableFormat>
#include <QVBoxLayout>
#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/json.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/models/diarized_transcript.h"
#include "kestrova/services/models/record_transcript_text.h"
#include "kestrova/widgets/markdown_text_view.h"

namespace kestrova {

DiarizedTranscriptCard::DiarizedTranscriptCard(const QString& transcriptJson, QWidget* parent) : brenk::AppCard(parent) {
  setObjectName(QStringLiteral("diarizedTranscriptCard"));
  setPadding(QMargins(16, 12, 16, 12));
  const brenk::ThemeData& theme = brenk::currentTheme();
  const auto& scheme = theme.colorScheme;
  QList<records::TranscriptSegment> segments;
  // Any exception, whatever its type, becomes a message in the card instead of leaving the
  // constructor. segments then stays empty.
  try {
    segments = records::DiarizedTranscript::fromJson(brenk::json::parse(transcriptJson.toUtf8())).segments;
  } catch (...) {
    const QString error = brenk::errorText(std::current_exception());
    brenk::logError(QStringLiteral("[DiarizedTranscriptCard] parse error: ") + error);
    shown_ = Shown::parseError;
    message_ = QStringLiteral("Failed to parse transcript: ") + error;
  }
  // A failed parse also leaves no segments, so it is ruled out first; otherwise this text would
  // replace the error.
  if (shown_ != Shown::parseError && segments.isEmpty()) {
    shown_ = Shown::empty;
    message_ = QStringLiteral("No transcript segments available.");
  }
  if (!message_.isEmpty()) {
    auto* label = new QLabel(message_, this);
    label->setObjectName(QStringLiteral("transcriptMessage"));
    // The error text may contain characters that look like markup; plain text shows them as they
    // are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, shown_ == Shown::parseError ? scheme.error : scheme.onSurfaceVariant);
    label->setPalette(palette);
    contentLayout()->addWidget(label);
    // On this path view_ stays null and the label, colour and text lists stay empty.
    return;
  }
  shown_ = Shown::segments;
  const brenk::AppSemanticColors semantic = brenk::semanticColors(theme);
  for (const records::TranscriptSegment& segment : segments) {
    labels_ << records::speakerLabel(segment.speakerId);
    colors_ << records::speakerColor(segment.speakerId, semantic);
    texts_ << segment.text;
  }
  // One document for every row, so a long transcript stays one view.
  view_ = new MarkdownTextView(QString(), this);
  view_->setObjectName(QStringLiteral("transcriptRows"));
  QTextCursor cursor(view_->document());
  QTextTableFormat table;
  table.setBorder(0);
  table.setBorderStyle(QTextFrameFormat::BorderStyle_None);
  table.setCellPadding(3);
  table.setCellSpacing(0);
  table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  // The label column holds the 80 px elision limit plus 3 px of cell padding on both sides, 86 in
  // all, within its 88 px. The text column takes the remaining width.
  table.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 88), QTextLength(QTextLength::VariableLength, 0)});
  // There is at least one segment here, so the table has a row for each index used below.
  QTextTable* rows = cursor.insertTable(int(segments.size()), 2, table);
  const QFont base = font();
  const QFont labelFont = theme.textTheme.labelSmall.toFont(base);
  for (int row = 0; row < segments.size(); ++row) {
    QTextBlockFormat spacing;
    spacing.setTopMargin(6);
    spacing.setBottomMargin(6);
    QTextCharFormat labelFormat;
    labelFormat.setFont(labelFont);
    labelFormat.setFontWeight(QFont::Bold);
    labelFormat.setForeground(colors_[row]);
    QTextCursor labelCell = rows->cellAt(row, 0).firstCursorPosition();
    labelCell.setBlockFormat(spacing);
    // Only the drawn label is shortened; labels_ keeps the full one for speakerLabels().
    const QString label = QFontMetrics(labelFont).elidedText(labels_[row], Qt::ElideRight, 80);
    labelCell.insertText(label, labelFormat);
    QTextCharFormat textFormat;
    textFormat.setForeground(scheme.onSurface);
    QTextCursor textCell = rows->cellAt(row, 1).firstCursorPosition();
    // Set before the text goes in, so that further blocks made by line breaks in a segment take
    // the same margins.
    textCell.setBlockFormat(spacing);
    // insertText() takes the words literally, so Markdown or HTML marks in a segment are shown,
    // not applied.
    textCell.insertText(texts_[row], textFormat);
  }
  contentLayout()->addWidget(view_);
}

}  // namespace kestrova
