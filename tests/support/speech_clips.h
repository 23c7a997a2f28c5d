#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// The PCM of one of the spoken fixture clips of tests/support/speech ("sentence",
// "two_voices", "one_voice_turns", "silence", and the dictation set's "dictation/plasterboard_square_metres"
// and "dictation/blocked_downpipe"): 16-bit little-endian mono at 16 kHz.
QByteArray speechClipPcm(const QString& name);

// A WAV file of 16 kHz mono 16-bit PCM.
QByteArray wavOfPcm(const QByteArray& pcm);

// The folder of the installed US English recognition models, or an empty text.
QString installedRecognizerModels();

}  // namespace testsupport
