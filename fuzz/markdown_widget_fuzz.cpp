// Fuzz target of the Markdown view that shows outside text (descriptions, replies, notifications):
// the input's bytes as UTF-8, read into the view with its styling pass, then laid out at two
// widths; and the same text grown in four steps into a view with a wrap width, as a streamed
// reply grows. Nothing may crash; the views keep the text they were given, and the grown view is
// as high and as wide as a view that read the whole text at once.
#include <QApplication>
#include <cstdint>
#include <cstdlib>

#include "brenk_common/widgets/markdown_view.h"

namespace {

constexpr int kFuzzWrapWidth = 240;

struct FuzzedViews {
  FuzzedViews() { grown.setWrapWidth(kFuzzWrapWidth); }
  brenk::MarkdownView shown;
  brenk::MarkdownView grown;
};

FuzzedViews& views() {
  static int argc = 1;
  static char name[] = "fuzz_markdown_widget";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  static FuzzedViews instance;
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  FuzzedViews& fuzzed = views();
  brenk::MarkdownView& shown = fuzzed.shown;
  shown.setMarkdown(text);
  if (shown.markdown() != text) std::abort();
  (void)shown.heightForWidth(120);
  (void)shown.idealWidthFor(480);

  brenk::MarkdownView& grown = fuzzed.grown;
  grown.setMarkdown(QString());
  for (int step = 1; step <= 4; ++step) grown.setMarkdown(text.left(text.size() * step / 4));
  if (grown.markdown() != text) std::abort();
  brenk::MarkdownView whole;
  whole.setWrapWidth(kFuzzWrapWidth);
  whole.setMarkdown(text);
  if (grown.heightForWidth(kFuzzWrapWidth) != whole.heightForWidth(kFuzzWrapWidth) ||
      grown.idealWidthFor(kFuzzWrapWidth) != whole.idealWidthFor(kFuzzWrapWidth)) {
    std::abort();
  }
  return 0;
}
