/*
 * Converts between raw speech samples and WAV files, reads the fixture clips from Qt resources
 * registered on first use, and looks up the recognition models in the configured folder.
 */
#include "tests/support/speech_clips.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include "brenk_common/config.h"
#include "brenk_common/platform/speech/speech_wav.h"

static void initSpeechClips() { Q_INIT_RESOURCE(speech_clips); }

namespace testsupport {

QByteArray wavOfPcm(const QByteArray& pcm) {
  QByteArray wav("RIFF");
  auto put32 = [&wav](quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    wav.append(b, 4);
  };
  auto put16 = [&wav](quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    wav.append(b, 2);
  };
  // The RIFF size leaves out its own first 8 bytes: 36 more header bytes plus the samples, so 3200
  // bytes of PCM give 3236.
  put32(quint32(36 + pcm.size()));
  wav.append("WAVEfmt ");
  put32(16);
  put16(1);
  put16(1);
  put32(16000);
  // Bytes per second: 16000 samples of 2 bytes each.
  put32(32000);
  put16(2);
  put16(16);
  wav.append("data");
  put32(quint32(pcm.size()));
  wav.append(pcm);
  return wav;
}

QByteArray speechClipPcm(const QString& name) {
  static const bool initialised = (initSpeechClips(), true);
  (void)initialised;
  QFile file(QStringLiteral(":/speech_clips/%1.wav").arg(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return brenk::speech::speechPcmFromWav(file.readAll());
}

QString installedRecognizerModels() {
  const QString dir = brenk::Config::buildSettings().speechModelDir;
  return QFile::exists(QDir(dir).filePath(QStringLiteral("en-us.lm.bin"))) ? dir : QString();
}

}  // namespace testsupport
