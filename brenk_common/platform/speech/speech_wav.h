#pragma once

#include <QByteArray>

namespace brenk::speech {

// The samples of a WAV file in the speech runtime's format: 16-bit PCM, mono, 16 kHz, as
// little-endian bytes. Raises brenk::FormatError for another format or a damaged file.
QByteArray speechPcmFromWav(const QByteArray& wav);

}  // namespace brenk::speech
