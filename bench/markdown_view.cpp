// The Markdown view on 1 MB of text, beside its floor measured in the same run: the toolkit's own
// reader of the same text into a plain document, laid out at the same width. Two texts: prose
// (paragraphs with emphasis, links, images, inline code, short lists and small tables) and short
// lines (one paragraph of 80,000 soft line breaks). On the lines the toolkit's reader outside an
// edit lays the paragraph out again for every line it adds (minutes for this text), so the floor
// there is the reader inside one edit, as the view runs it; on the prose both are given.
#include <benchmark/benchmark.h>

#include <QTextCursor>
#include <QTextDocument>

#include "brenk_common/widgets/markdown_view.h"

namespace {

constexpr int kMarkdownBenchWidth = 600;

QString markdownBenchProse() {
  const QString piece = QStringLiteral(
      "## Roof %1\n\nThe **north face** has *cracked* tiles near the [ridge](https://example.com/%1) and a "
      "blocked `outlet`; see ![photo %1](photo-%1.png) for the worst of it.\n\n"
      "- replace 14 tiles\n- clear the outlet\n- check the flashing\n\n"
      "| Item | Cost |\n|---|---:|\n| Tiles | 175 |\n| Labour | 380 |\n\n");
  QString text;
  for (int i = 0; text.size() < 1000 * 1000; ++i) text += piece.arg(i);
  return text;
}

QString markdownBenchLines() { return QStringLiteral("line of text\n").repeated(80000); }

void viewOf(benchmark::State& state, const QString& text) {
  for (auto _ : state) {
    brenk::MarkdownView view;
    view.resize(kMarkdownBenchWidth, 400);
    view.setMarkdown(text);
    benchmark::DoNotOptimize(view.heightForWidth(kMarkdownBenchWidth));
  }
  state.counters["characters"] = static_cast<double>(text.size());
}

void toolkitReaderOf(benchmark::State& state, const QString& text, bool oneEdit) {
  for (auto _ : state) {
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    QTextCursor edit(&doc);
    if (oneEdit) edit.beginEditBlock();
    doc.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
    if (oneEdit) edit.endEditBlock();
    doc.setTextWidth(kMarkdownBenchWidth);
    benchmark::DoNotOptimize(doc.size().height());
  }
  state.counters["characters"] = static_cast<double>(text.size());
}

void MarkdownViewProse(benchmark::State& state) { viewOf(state, markdownBenchProse()); }
void FloorToolkitReaderProse(benchmark::State& state) { toolkitReaderOf(state, markdownBenchProse(), false); }
void FloorToolkitReaderInOneEditProse(benchmark::State& state) { toolkitReaderOf(state, markdownBenchProse(), true); }
void MarkdownViewLines(benchmark::State& state) { viewOf(state, markdownBenchLines()); }
void FloorToolkitReaderInOneEditLines(benchmark::State& state) { toolkitReaderOf(state, markdownBenchLines(), true); }

BENCHMARK(MarkdownViewProse)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorToolkitReaderProse)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorToolkitReaderInOneEditProse)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(MarkdownViewLines)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorToolkitReaderInOneEditLines)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
