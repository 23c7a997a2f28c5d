#pragma once

#include "aac_encoder_plugin/sample_writer.h"

namespace brenk::aac {

// The sink writer on FFmpeg: the native AAC encoder and the muxer that the output path's
// extension names (".m4a": MPEG-4 audio). The file is created (or replaced) with mode 0600 and
// written through our own I/O callbacks, so the path is only ever a file name.
std::unique_ptr<SampleWriter> openFfmpegAacWriter(const std::string& path, const AacOutputFormat& format,
                                                  WriterFailure* failure);

}  // namespace brenk::aac
