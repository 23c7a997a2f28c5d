#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "brenk_common/widgets/app_card.h"

namespace kestrova {

class MarkdownTextView;

// A record's speaker-labelled transcript: one row per segment, the speaker's label (80 px, small
// bold type in the speaker's colour) beside the text. A transcript that cannot be read shows why.
class DiarizedTranscriptCard final : public brenk::AppCard {
  Q_OBJECT

 public:
  enum class Shown { segments, empty, parseError };

  explicit DiarizedTranscriptCard(const QString& transcriptJson, QWidget* parent = nullptr);

  Shown shown() const { return shown_; }
  QString messageText() const { return message_; }
  // The label and colour of each row, in order.
  const QStringList& speakerLabels() const { return labels_; }
  const QList<QColor>& speakerColors() const { return colors_; }
  const QStringList& segmentTexts() const { return texts_; }

 private:
  Shown shown_ = Shown::empty;
  QString message_;
  QStringList labels_;
  QList<QColor> colors_;
  QStringList texts_;
  MarkdownTextView* view_ = nullptr;
};

}  // namespace kestrova
