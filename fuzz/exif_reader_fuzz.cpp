// Fuzz target of the picture metadata reader: any bytes give a (perhaps empty) map of tags or the
// metadata library's own failure (which the program's asynchronous reader turns into no tags), and
// the completeness measures stay within their range. Memory faults are what it looks for.
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "brenk_common/services/exif_metadata_extractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  brenk::ExifTagMap tags;
  try {
    tags = brenk::ExifMetadataExtractor::readExif(bytes);
  } catch (const std::exception& e) {
    if (e.what() == nullptr) std::abort();
  }
  const double completeness = brenk::ExifMetadataExtractor::analyzeExifCompleteness(tags);
  if (!(completeness >= 0.0 && completeness <= 1.0)) std::abort();
  (void)brenk::ExifMetadataExtractor::hasMinimalExifData(tags);
  (void)brenk::ExifMetadataExtractor::detectMimeType(bytes);
  return 0;
}
