#pragma once

#include <QList>
#include <utility>

#include "brenk_common/platform/speech/speech_runtime.h"

namespace brenk::speech {

// Enrolled speakers searched by cosine similarity.
class CosineSpeakerManager : public SpeakerEmbeddingManager {
 public:
  explicit CosineSpeakerManager(int dimension) : dimension_(dimension) {}

  // False for an embedding of another dimension or a name already enrolled.
  bool add(const QString& name, const std::vector<float>& embedding) override;
  bool remove(const QString& name) override;
  QString search(const std::vector<float>& embedding, float threshold) const override;
  int numSpeakers() const override { return static_cast<int>(speakers_.size()); }

 private:
  int dimension_;
  QList<std::pair<QString, std::vector<float>>> speakers_;
};

}  // namespace brenk::speech
