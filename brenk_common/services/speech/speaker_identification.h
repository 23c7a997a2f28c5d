#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <vector>

#include "brenk_common/platform/speech/speaker_vectors.h"
#include "brenk_common/platform/speech/speech_runtime.h"

namespace brenk::speech {

inline constexpr int kSamplesPerEmbedding = 80000;  // five seconds at 16 kHz
inline constexpr float kSpeakerSearchThreshold = 0.45F;
inline constexpr double kSpeakerMergeThreshold = 0.4;

// The speaker tables of a session: labels each speech segment "Speaker N" from embeddings of
// five seconds of collected speech, and joins speakers whose embeddings turn out to be close.
// The extractor and the manager belong to the worker; the manager holds the same enrolled
// labels and embeddings as these tables.
class SpeakerIdentification {
 public:
  // The tables as after a reset.
  void reset();

  // Labels one non-empty segment; may change the current speaker.
  void identify(const std::vector<float>& samples, SpeakerEmbeddingExtractor& extractor,
                SpeakerEmbeddingManager& manager);
  // Joins enrolled speakers whose embeddings are closer than the merge threshold.
  void mergeSpeakers(SpeakerEmbeddingManager& manager);

  // Counts one sent segment; true when the merge pass is due (every tenth).
  bool countSegment();

  const QString& currentSpeaker() const { return currentSpeaker_; }
  int speakerCounter() const { return speakerCounter_; }
  const QMap<QString, QString>& speakerMergeMap() const { return speakerMergeMap_; }
  // Enrolled labels in enrolment order.
  QList<QString> enrolledSpeakers() const;
  const std::vector<float>* embeddingOf(const QString& label) const;
  int embeddingCountOf(const QString& label) const { return embeddingCounts_.value(label, 0); }

 private:
  struct Enrolled {
    QString label;
    std::vector<float> embedding;
  };
  Enrolled* find(const QString& label);
  void enrol(const QString& label, const std::vector<float>& embedding, SpeakerEmbeddingManager& manager);
  void updateSpeakerEmbedding(const QString& label, const std::vector<float>& embedding,
                              SpeakerEmbeddingManager& manager);
  QString resolve(const QString& label) const { return speakerMergeMap_.value(label, label); }

  QString currentSpeaker_ = QStringLiteral("Speaker 1");
  int speakerCounter_ = 1;
  std::vector<Enrolled> speakerEmbeddings_;  // in enrolment order
  QMap<QString, int> embeddingCounts_;
  QMap<QString, std::vector<std::vector<float>>> pendingAudio_;
  QMap<QString, qsizetype> pendingSampleCounts_;
  QMap<QString, QString> speakerMergeMap_;
  int segmentCounter_ = 0;
};

}  // namespace brenk::speech
