#include "tests/support/speech_clips.h"

#include <QDir>
#include <QFile>

#include "brenk_common/config.h"
#include "brenk_common/platform/speech/speech_wav.h"

static void initSpeechClips() { Q_INIT_RESOURCE(speech_clips); }

namespace testsupport {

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
