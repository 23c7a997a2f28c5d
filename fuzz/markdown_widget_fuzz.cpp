// Fuzz target of the Markdown view that shows outside text (descriptions, replies, notifications):
// the input's bytes as UTF-8, read into the view with its styling pass, then laid out at two
// widths. Nothing may crash; the view keeps the text it was given.
#include <QApplication>
#include <cstdint>
#include <cstdlib>

#include "brenk_common/widgets/markdown_view.h"

namespace {

brenk::MarkdownView& view() {
  static int argc = 1;
  static char name[] = "fuzz_markdown_widget";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  static brenk::MarkdownView instance;
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  brenk::MarkdownView& shown = view();
  shown.setMarkdown(text);
  if (shown.markdown() != text) std::abort();
  (void)shown.heightForWidth(120);
  (void)shown.idealWidthFor(480);
  return 0;
}
