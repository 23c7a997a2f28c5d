#pragma once

#include <vector>

namespace brenk::speech {

// Each element divided by the Euclidean norm; unchanged when the norm is below 1e-12.
std::vector<float> l2Normalize(std::vector<float> vector);
// Dot product over the product of the norms; 0 when that product is below 1e-12.
double cosineSimilarity(const std::vector<float>& a, const std::vector<float>& b);

}  // namespace brenk::speech
