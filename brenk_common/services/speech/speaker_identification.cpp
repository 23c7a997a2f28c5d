/*
 * Turns speech segments into speaker labels. Samples pile up under the current label until there
 * are enough for one embedding, which is then enrolled, matched to a known speaker or given a new
 * number. A match pulls the stored embedding towards the new one as a running mean, and a separate
 * merge pass joins speakers that have come close. Enrolment, update and merge write the same
 * change to the manager that does the searching, while reset clears these tables alone.
 */
#include "brenk_common/services/speech/speaker_identification.h"

#include <algorithm>

namespace brenk::speech {

void SpeakerIdentification::reset() { *this = SpeakerIdentification(); }

QList<QString> SpeakerIdentification::enrolledSpeakers() const {
  QList<QString> labels;
  for (const Enrolled& e : speakerEmbeddings_) labels.append(e.label);
  return labels;
}

// The pointer leads into the table itself, so it holds only until the next enrolment, merge or
// reset.
const std::vector<float>* SpeakerIdentification::embeddingOf(const QString& label) const {
  for (const Enrolled& e : speakerEmbeddings_) {
    if (e.label == label) return &e.embedding;
  }
  return nullptr;
}

SpeakerIdentification::Enrolled* SpeakerIdentification::find(const QString& label) {
  for (Enrolled& e : speakerEmbeddings_) {
    if (e.label == label) return &e;
  }
  return nullptr;
}

bool SpeakerIdentification::countSegment() { return ++segmentCounter_ % 10 == 0; }

void SpeakerIdentification::enrol(const QString& label, const std::vector<float>& embedding,
                                  SpeakerEmbeddingManager& manager) {
  manager.add(label, embedding);
  speakerEmbeddings_.push_back({label, embedding});
  embeddingCounts_[label] = 1;
}

void SpeakerIdentification::identify(const std::vector<float>& samples, SpeakerEmbeddingExtractor& extractor,
                                     SpeakerEmbeddingManager& manager) {
  const QString label = currentSpeaker_;
  pendingAudio_[label].push_back(samples);
  qsizetype& pending = pendingSampleCounts_[label];
  pending += static_cast<qsizetype>(samples.size());
  // With segments of 30000 samples the first two return here; the third makes 90000, and all of it
  // goes into one embedding, not just the first 80000.
  if (pending < kSamplesPerEmbedding) return;

  std::vector<float> joined;
  joined.reserve(static_cast<size_t>(pending));
  for (const std::vector<float>& part : pendingAudio_[label]) joined.insert(joined.end(), part.begin(), part.end());
  pendingAudio_[label].clear();
  pending = 0;

  std::unique_ptr<SpeakerEmbeddingStream> stream = extractor.createStream();
  stream->acceptWaveform(joined);
  stream->inputFinished();
  if (!extractor.isReady(*stream)) return;
  const std::vector<float> embedding = extractor.compute(*stream);
  stream.reset();

  // The first embedding takes the current label without raising the counter, so after a reset it
  // is "Speaker 1" and the next unknown voice becomes "Speaker 2".
  if (speakerEmbeddings_.empty()) {
    enrol(label, embedding, manager);
    return;
  }
  const QString match = manager.search(embedding, kSpeakerSearchThreshold);
  if (!match.isEmpty()) {
    updateSpeakerEmbedding(match, embedding, manager);
    currentSpeaker_ = match;
    return;
  }
  ++speakerCounter_;
  const QString fresh = QStringLiteral("Speaker %1").arg(speakerCounter_);
  enrol(fresh, embedding, manager);
  currentSpeaker_ = fresh;
}

void SpeakerIdentification::updateSpeakerEmbedding(const QString& label, const std::vector<float>& embedding,
                                                   SpeakerEmbeddingManager& manager) {
  Enrolled* known = find(label);
  const int n = embeddingCounts_.value(label, 0);
  if (!known || n == 0) return;
  std::vector<float> updated = known->embedding;
  for (size_t i = 0; i < updated.size() && i < embedding.size(); ++i) {
    // Running mean: with n = 3, a stored 0.2 and a new 0.6 give (0.2 * 3 + 0.6) / 4 = 0.3.
    updated[i] = static_cast<float>((static_cast<double>(updated[i]) * n + embedding[i]) / (n + 1));
  }
  known->embedding = l2Normalize(std::move(updated));
  embeddingCounts_[label] = n + 1;
  manager.remove(label);
  manager.add(label, known->embedding);
}

void SpeakerIdentification::mergeSpeakers(SpeakerEmbeddingManager& manager) {
  if (speakerEmbeddings_.size() <= 1) return;
  // A copy of the labels, because the table shrinks while the loops run.
  const QList<QString> labels = enrolledSpeakers();
  for (qsizetype i = 0; i < labels.size(); ++i) {
    for (qsizetype j = i + 1; j < labels.size(); ++j) {
      // Resolved afresh for every pair: a merge earlier in the pass may have moved either.
      const QString r = resolve(labels[i]);
      const QString s = resolve(labels[j]);
      if (r == s) continue;
      Enrolled* into = find(r);
      Enrolled* from = find(s);
      if (!into || !from) continue;
      // Written as a negated "greater than" so that a NaN similarity also skips the pair.
      if (!(cosineSimilarity(into->embedding, from->embedding) > kSpeakerMergeThreshold)) continue;
      const int a = embeddingCounts_.value(r, 1), c = embeddingCounts_.value(s, 1);
      std::vector<float> merged = into->embedding;
      for (size_t k = 0; k < merged.size() && k < from->embedding.size(); ++k) {
        merged[k] = static_cast<float>((static_cast<double>(merged[k]) * a + static_cast<double>(from->embedding[k]) * c) /
                                       (a + c));
      }
      into->embedding = l2Normalize(std::move(merged));
      embeddingCounts_[r] = a + c;
      // The erase below shifts later elements, so neither pointer may be used after it; the
      // embedding is copied out first.
      const std::vector<float> kept = into->embedding;
      speakerEmbeddings_.erase(std::find_if(speakerEmbeddings_.begin(), speakerEmbeddings_.end(),
                                            [&s](const Enrolled& e) { return e.label == s; }));
      embeddingCounts_.remove(s);
      manager.remove(s);
      manager.remove(r);
      manager.add(r, kept);
      speakerMergeMap_[s] = r;
      // Keeps the map one step deep: if 3 pointed to 2 and 2 now joins 1, 3 is redirected to 1,
      // and resolve needs a single lookup.
      for (auto it = speakerMergeMap_.begin(); it != speakerMergeMap_.end(); ++it) {
        if (it.value() == s) it.value() = r;
      }
    }
  }
}

}  // namespace brenk::speech
