// Fuzz target of the Word text extractor: any bytes give a text or a failure with a text.
#include <cstdint>
#include <cstdlib>

#include "brenk_common/documents/docx_text_reader.h"
#include "brenk_common/error/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    (void)brenk::documents::extractDocxText(bytes, 4 * 1024 * 1024);
  } catch (const brenk::Error& e) {
    if (e.toString().isEmpty()) std::abort();
  }
  return 0;
}
