/*
 * Scales vectors to unit length and compares two of them by cosine, summing in double to limit the
 * rounding of float products.
 */
#include "brenk_common/platform/speech/speaker_vectors.h"

#include <algorithm>
#include <cmath>

namespace brenk::speech {

std::vector<float> l2Normalize(std::vector<float> vector) {
  double sum = 0;
  for (float v : vector) sum += static_cast<double>(v) * v;
  const double norm = std::sqrt(sum);
  if (norm < 1e-12) return vector;
  for (float& v : vector) v = static_cast<float>(v / norm);
  return vector;
}

double cosineSimilarity(const std::vector<float>& a, const std::vector<float>& b) {
  // The dot product covers the shorter length while each norm covers its whole vector: {1, 0}
  // against {1, 0, 1} gives 1 / sqrt(2), about 0.71.
  const size_t n = std::min(a.size(), b.size());
  double dot = 0, na = 0, nb = 0;
  for (size_t i = 0; i < n; ++i) dot += static_cast<double>(a[i]) * b[i];
  for (float v : a) na += static_cast<double>(v) * v;
  for (float v : b) nb += static_cast<double>(v) * v;
  const double norms = std::sqrt(na) * std::sqrt(nb);
  return norms < 1e-12 ? 0.0 : dot / norms;
}

}  // namespace brenk::speech
