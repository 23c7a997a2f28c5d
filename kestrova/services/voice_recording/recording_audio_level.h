#pragma once

#include <QByteArray>
#include <optional>

namespace kestrova {

// The level of a chunk of 16-bit little-endian PCM in dBFS, clamped to -60..0 (-60 when the rms
// is below 1); none for a chunk without one whole sample.
std::optional<double> pcmLevelDb(const QByteArray& chunk);

}  // namespace kestrova
