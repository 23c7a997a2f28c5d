/*
 * Runs ffprobe to read a file's audio properties, then ffmpeg to decode it whole, and gathers both
 * results in one Probe.
 */
#include "tests/support/audio_probe.h"

#include <QProcess>

#include "brenk_common/utils/json.h"

namespace testsupport {

Probe probe(const QString& path) {
  Probe result;
  QProcess ffprobe;
  ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=codec_type,codec_name,sample_rate,channels:format=duration"),
                                            QStringLiteral("-of"), QStringLiteral("json"), path});
  // Covers a missing ffprobe, a time-out and an unreadable file: the defaults go back with ran
  // still false.
  if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0) return result;
  result.ran = true;
  const auto json = brenk::Json::parse(ffprobe.readAllStandardOutput().toStdString());
  for (const auto& stream : json.value("streams", brenk::Json::array())) {
    if (stream.value("codec_type", "") != "audio") continue;
    ++result.audioStreams;
    result.codec = stream.value("codec_name", "");
    // ffprobe writes the sample rate as a string but the channel count as a number. With several
    // audio streams, the last one's values stay.
    result.sampleRate = std::stoi(stream.value("sample_rate", "0"));
    result.channels = stream.value("channels", 0);
  }
  result.duration = std::stod(json["format"].value("duration", "0"));
  // Playable: the whole file decodes without an error.
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                          QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
  // ffmpeg can exit with 0 after decoding errors, so any output at error level counts as a failure
  // too.
  result.decodes = ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0 && ffmpeg.readAllStandardError().isEmpty();
  return result;
}

}  // namespace testsupport
