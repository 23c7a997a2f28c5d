// Fuzz target of the Markdown viewers' input as they take it: the file's bytes decoded as strict
// UTF-8 (a failure is the viewer's error text), then read into the document view with its image
// pass. Nothing may crash; the view keeps the text it was given.
#include <QApplication>
#include <cstdint>
#include <cstdlib>

#include "brenk_common/error/errors.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_document_view.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_file_viewer.h"

namespace {

kestrova::MarkdownDocumentView& view() {
  static int argc = 1;
  static char name[] = "fuzz_markdown_view";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  static kestrova::MarkdownDocumentView instance({});
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString text;
  try {
    text = kestrova::decodeStrictUtf8(bytes);
  } catch (const brenk::Error& e) {
    if (e.toString().isEmpty()) std::abort();
    return 0;
  }
  kestrova::MarkdownDocumentView& document = view();
  document.setMarkdownText(text);
  if (document.markdownText() != text) std::abort();
  (void)document.imageSlots();
  return 0;
}
