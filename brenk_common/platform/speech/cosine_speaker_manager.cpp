/*
 * Keeps speakers in a plain list and scans it for each call. add refuses duplicate names, which
 * lets remove stop at its first match.
 */
#include "brenk_common/platform/speech/cosine_speaker_manager.h"

#include "brenk_common/platform/speech/speaker_vectors.h"

namespace brenk::speech {

bool CosineSpeakerManager::add(const QString& name, const std::vector<float>& embedding) {
  if (static_cast<int>(embedding.size()) != dimension_) return false;
  for (const auto& speaker : speakers_) {
    if (speaker.first == name) return false;
  }
  speakers_.append({name, embedding});
  return true;
}

bool CosineSpeakerManager::remove(const QString& name) {
  for (qsizetype i = 0; i < speakers_.size(); ++i) {
    if (speakers_[i].first == name) {
      speakers_.removeAt(i);
      return true;
    }
  }
  return false;
}

QString CosineSpeakerManager::search(const std::vector<float>& embedding, float threshold) const {
  QString best;
  // Starting from the threshold makes it inclusive. On equal scores the later speaker wins: 0.7,
  // 0.8, 0.8 against 0.5 gives the third. An empty name means nobody reached it.
  double bestScore = threshold;
  for (const auto& speaker : speakers_) {
    const double score = cosineSimilarity(embedding, speaker.second);
    if (score >= bestScore) {
      bestScore = score;
      best = speaker.first;
    }
  }
  return best;
}

}  // namespace brenk::speech
