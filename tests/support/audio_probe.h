#pragma once

#include <QString>
#include <string>

namespace testsupport {

// What ffprobe and ffmpeg tell of an audio file.
struct Probe {
  bool ran = false;
  int audioStreams = 0;
  std::string codec;
  int sampleRate = 0;
  int channels = 0;
  double duration = 0;
  bool decodes = false;  // the whole file decodes without an error
};

Probe probe(const QString& path);

}  // namespace testsupport
