/*
 * Measures the loudness of a chunk of sound as the root mean square of its samples, in decibels
 * relative to full scale.
 */
#include "kestrova/services/voice_recording/recording_audio_level.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace kestrova {

std::optional<double> pcmLevelDb(const QByteArray& chunk) {
  // The division drops an odd last byte.
  const qsizetype count = chunk.size() / 2;
  if (count == 0) return std::nullopt;
  const auto* bytes = reinterpret_cast<const uchar*>(chunk.constData());
  double sumOfSquares = 0;
  for (qsizetype i = 0; i < count; ++i) {
    const double sample = qFromLittleEndian<qint16>(bytes + 2 * i);
    sumOfSquares += sample * sample;
  }
  const double rms = std::sqrt(sumOfSquares / double(count));
  // An rms of 16384 gives about -6.0; the logarithm of 0 is never taken.
  const double level = rms < 1.0 ? -60.0 : 20.0 * std::log10(rms / 32768.0);
  return std::clamp(level, -60.0, 0.0);
}

}  // namespace kestrova
