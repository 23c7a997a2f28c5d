/*
 * Walks the RIFF chunks of a WAV held in memory, checks the format chunk against the one format it
 * accepts and returns the bytes of the first data chunk. Chunks with other ids are stepped over,
 * and a walk that ends without samples raises FormatError.
 */
#include "brenk_common/platform/speech/speech_wav.h"

#include <QtEndian>

#include "brenk_common/error/errors.h"

namespace brenk::speech {

namespace {

quint32 wavLe32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 wavLe16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }

}  // namespace

QByteArray speechPcmFromWav(const QByteArray& wav) {
  if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") {
    throw FormatError(QStringLiteral("Not a WAV file"));
  }
  bool haveFormat = false;
  // A chunk header takes eight bytes, so a shorter tail ends the walk instead of being read.
  for (qsizetype at = 12; at + 8 <= wav.size();) {
    const QByteArray id = wav.mid(at, 4);
    const qsizetype size = wavLe32(wav, at + 4);
    const qsizetype body = at + 8;
    // The loop condition left room for the header, so `body` is at most the file's size and the
    // difference is never negative.
    if (size > wav.size() - body) throw FormatError(QStringLiteral("A WAV chunk runs past the end of the file"));
    if (id == "fmt ") {
      if (size < 16) throw FormatError(QStringLiteral("The WAV format chunk is too short"));
      const int format = wavLe16(wav, body), channels = wavLe16(wav, body + 2), bits = wavLe16(wav, body + 14);
      const quint32 rate = wavLe32(wav, body + 4);
      if (format != 1 || channels != 1 || rate != 16000 || bits != 16) {
        throw FormatError(QStringLiteral("Speech audio must be 16 kHz mono 16-bit PCM; this is %1 Hz, %2 channel(s), "
                                         "%3 bit%4")
                              .arg(rate)
                              .arg(channels)
                              .arg(bits)
                              .arg(format == 1 ? QString() : QStringLiteral(", not PCM")));
      }
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) throw FormatError(QStringLiteral("The WAV data comes before its format"));
      // An odd last byte is half a sample and is dropped: a size of 7 yields 6 bytes.
      return wav.mid(body, size & ~qsizetype(1));
    }
    // RIFF pads odd chunks with a byte that the size leaves out: a body at 20 with size 5 puts the
    // next header at 26.
    at = body + size + (size & 1);
  }
  throw FormatError(QStringLiteral("The WAV file holds no audio"));
}

}  // namespace brenk::speech
