#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QSemaphore>
#include <QTimer>

#include "brenk_common/documents/document_error.h"
#include "brenk_common/documents/xlsx_workbook_reader.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "brenk_common/widgets/spreadsheet_table.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/spreadsheet_viewer.h"
#include "tests/brenk_common/documents/workbook_fixtures.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/screens/tender/viewer_test_support.h"
#include "tests/support/event_loop_stall_probe.h"
#include "tests/support/sample_documents.h"

namespace {

using kestrova::SpreadsheetViewer;
using testsupport::makeWorkbook;
using testsupport::stylesPart;
using testsupport::WorkbookParts;

// What the host heard, in order.
struct HostCalls {
  // The functions returned below capture this, so a HostCalls must outlive the viewer it is handed
  // to and must not be moved. The tests keep to that by declaring it before the viewer, since
  // locals are destroyed in reverse order.
  QStringList calls;
  std::function<void(int)> total() {
    return [this](int n) { calls.append(QStringLiteral("total %1").arg(n)); };
  }
  std::function<void(const QStringList&)> names() {
    return [this](const QStringList& n) { calls.append(QStringLiteral("names ") + n.join(QLatin1Char('|'))); };
  }
};

// Matches on the start of the message only, because the logged errors go on with details a test
// may not want to pin. Records without a message field are skipped.
bool viewerLogged(testsupport::ScopedLogBuffer& log, const QString& prefix) {
  for (const auto& record : log->bufferedRecords()) {
    if (record.contains("message") && QString::fromStdString(record.at("message").get<std::string>()).startsWith(prefix)) return true;
  }
  return false;
}

// Shared base of the viewer tests. It adds the wait for the end of loading and a log buffer to the
// storage helpers it inherits.
class SpreadsheetViewerTest : public testsupport::ViewerTest {
 protected:
  // Waits for any state other than loading, so an error or an empty sheet ends the wait as well as
  // a table does. The assertion leaves only this helper when it fails, not the calling test, so
  // callers still check the state they need.
  void showAndWait(SpreadsheetViewer& viewer) {
    viewer.resize(1000, 600);
    viewer.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.shown() != SpreadsheetViewer::Shown::loading; }));
  }
  // Lives as long as the fixture, so it is already collecting when a test body builds its first
  // viewer.
  testsupport::ScopedLogBuffer log_;
};

TEST_F(SpreadsheetViewerTest, ReadsWorkbooksThroughTheReaderTheRepairOrTheRawReader) {
  WorkbookParts parts;
  parts.sheetNames = {QStringLiteral("Scope"), QStringLiteral("Rates")};
  // The boolean cell tells the readers apart: the typed reader gives "true" for a stored 1, the
  // raw reader gives "TRUE". Keep such a cell here, or the two halves of the test could no longer
  // show which path produced the rows.
  parts.sheetXml = {QStringLiteral("<row><c t=\"inlineStr\"><is><t>Done</t></is></c></row><row><c t=\"b\"><v>1</v></c></row>"),
                    QStringLiteral("<row><c><v>2</v></c></row>")};
  // Declares a custom number format under id 42, while ids below 164 are set aside for built-in
  // formats. With these styles the workbook is expected to go through the repair, which the log
  // line checked below confirms.
  parts.styles = stylesPart(QStringLiteral("<numFmt numFmtId=\"42\" formatCode=\"0.0\"/>"), {42});
  HostCalls host;
  SpreadsheetViewer repaired(fileOf("f1", "scope.xlsx", store("docs/scope.xlsx", makeWorkbook(parts))), 0, host.total(), host.names());
  showAndWait(repaired);
  ASSERT_EQ(repaired.shown(), SpreadsheetViewer::Shown::table) << repaired.errorText().value_or(QString()).toStdString();
  EXPECT_EQ(repaired.currentRows(), (QList<QStringList>{{"Done"}, {"true"}})) << "the typed reader after the repair";
  EXPECT_TRUE(viewerLogged(log_, QStringLiteral("Attempting to fix XLSX decode error: ")));
  EXPECT_EQ(host.calls, (QStringList{"total 2", "names Scope|Rates"}));
  EXPECT_EQ(repaired.sheetChip(), QStringLiteral("Scope"));
  EXPECT_EQ(repaired.toolbar()->options().fileType, kestrova::SupportedFileType::xlsx);

  // Passes no stored object on purpose. The rows can then come only from the workbook already
  // read, and they must be there as soon as the call returns, since nothing waits here.
  repaired.setInputs(fileOf("f1", "scope.xlsx", nullptr), 1);
  EXPECT_EQ(repaired.currentRows(), QList<QStringList>{{"2"}}) << "the same file id only shows another sheet";
  // The sheet index counts from zero and may lie outside the workbook. Index 3 with two sheets
  // labels the chip "Sheet 4", while the rows fall back to those of sheet 0.
  repaired.setInputs(fileOf("f1", "scope.xlsx", nullptr), 3);
  EXPECT_EQ(repaired.sheetChip(), QStringLiteral("Sheet 4"));
  EXPECT_EQ(repaired.currentRows(), (QList<QStringList>{{"Done"}, {"true"}})) << "past the count shows the first sheet";

  // The xf and cellXfs elements are never closed, so the styles are not well-formed XML. The
  // sheets are unchanged, so the only difference expected in the rows is the raw reader's "TRUE".
  parts.styles = QStringLiteral("<styleSheet><cellXfs><xf></styleSheet>");
  HostCalls rawHost;
  SpreadsheetViewer raw(fileOf("f2", "broken.xlsx", store("docs/broken.xlsx", makeWorkbook(parts))), 0, rawHost.total(), rawHost.names());
  showAndWait(raw);
  EXPECT_EQ(raw.currentRows(), (QList<QStringList>{{"Done"}, {"TRUE"}})) << "the raw reader";
  EXPECT_EQ(rawHost.calls, (QStringList{"total 2", "names Scope|Rates"}));
}

TEST_F(SpreadsheetViewerTest, ReadsCsvByTheKeyAndLegacyWorkbooks) {
  HostCalls host;
  // The display name has no extension and the key ends in upper-case .CSV, so the type has to come
  // from the key, whatever its case. The sep=; line must not turn up as a row, and 3,50 stays one
  // cell because fields are split at semicolons.
  SpreadsheetViewer csv(fileOf("c1", "prices", store("docs/PRICES.CSV", "sep=;\nName;Price\nCaf\xC3\xA9;3,50\n")), 0, host.total(), host.names());
  showAndWait(csv);
  EXPECT_TRUE(csv.isCsv());
  EXPECT_EQ(csv.currentRows(), (QList<QStringList>{{"Name", "Price"}, {"Café", "3,50"}}));
  ASSERT_EQ(csv.shown(), SpreadsheetViewer::Shown::table);
  EXPECT_EQ(csv.table()->sheetModel()->cellText(1, 0), QStringLiteral("Café")) << "the table shows the file's cells";
  EXPECT_EQ(csv.table()->sheetModel()->columnCount(), 2);
  EXPECT_EQ(csv.sheetChip(), QStringLiteral("CSV"));
  EXPECT_EQ(csv.toolbar()->options().fileType, kestrova::SupportedFileType::csv);
  EXPECT_EQ(host.calls, (QStringList{"total 1", "names Sheet 1"}));

  // Rows holding nothing but blank fields count as an empty sheet, not as an error or a table. The
  // empty callbacks also show that a host may leave both out.
  SpreadsheetViewer blank(fileOf("c2", "blank.csv", store("docs/blank.csv", "\n\n;;\n")), 0, {}, {});
  showAndWait(blank);
  EXPECT_EQ(blank.shown(), SpreadsheetViewer::Shown::empty);

  HostCalls xlsHost;
  SpreadsheetViewer xls(fileOf("x1", "price_list.xls", store("docs/price_list.xls", testsupport::sampleDocument(QStringLiteral("price_list.xls")))), 0,
                        xlsHost.total(), xlsHost.names());
  showAndWait(xls);
  ASSERT_EQ(xls.shown(), SpreadsheetViewer::Shown::table) << xls.errorText().value_or(QString()).toStdString();
  EXPECT_EQ(xls.currentRows().value(0), (QStringList{"Item", "Quantity", "Unit price", "Delivered"}));
  EXPECT_EQ(xlsHost.calls, (QStringList{"total 2", "names Prices|Notes"}));
}

TEST_F(SpreadsheetViewerTest, ShowsFailuresWithRetry) {
  // Without a stored object there is nothing to fetch, so the error is set during construction and
  // can be checked with no wait and without showing the viewer.
  SpreadsheetViewer none(fileOf("n1", "none.xlsx", nullptr), 0, {}, {});
  EXPECT_EQ(none.shown(), SpreadsheetViewer::Shown::error);
  EXPECT_EQ(none.errorText(), QStringLiteral("No file attached"));

  // A readable zip whose workbook lists no sheets, so the failure comes from reading the content
  // and not from fetching it or opening the archive.
  const QByteArray noSheets = brenk::documents::writeZip({{QStringLiteral("xl/workbook.xml"), "<workbook><sheets/></workbook>"}});
  HostCalls host;
  SpreadsheetViewer failing(fileOf("b1", "bad.xlsx", store("docs/bad.xlsx", noSheets)), 0, host.total(), host.names());
  showAndWait(failing);
  EXPECT_EQ(failing.errorText(), QStringLiteral("Failed to load spreadsheet: Exception: No readable sheets found in XLSX"));
  // A failed load reports neither a count nor names, so the host never hears of sheets it cannot
  // show.
  EXPECT_TRUE(host.calls.isEmpty());
  EXPECT_TRUE(viewerLogged(log_, QStringLiteral("Error loading spreadsheet: Exception: No readable sheets found in XLSX")));

  // Works on a copy of the stored object and points its key at something that was never stored, so
  // the fetch itself fails. Only the start of the message is compared, as the rest depends on how
  // the fetch failed.
  auto gone = std::make_shared<brenk::S3Object>(*store("docs/gone.xlsx", noSheets));
  gone->key = QStringLiteral("docs/never-stored.xlsx");
  SpreadsheetViewer missing(fileOf("g1", "gone.xlsx", gone), 0, {}, {});
  showAndWait(missing);
  EXPECT_TRUE(missing.errorText().value_or(QString()).startsWith(QStringLiteral("Failed to load spreadsheet: ")));
}

TEST_F(SpreadsheetViewerTest, AFileOvertakenBeforeItsBytesArriveLeavesNoTrace) {
  WorkbookParts first;
  first.sheetNames = {QStringLiteral("A")};
  first.sheetXml = {QStringLiteral("<row><c><v>1</v></c></row>")};
  WorkbookParts second;
  second.sheetNames = {QStringLiteral("B1"), QStringLiteral("B2")};
  // The second sheet has no rows at all but is still counted and named, so the host hears of two
  // sheets.
  second.sheetXml = {QStringLiteral("<row><c><v>2</v></c></row>"), QString()};
  auto a = store("docs/a.xlsx", makeWorkbook(first));
  auto b = store("docs/b.xlsx", makeWorkbook(second));
  // Holds back the bytes of the first file for 400 ms, so the second file is asked for and shown
  // while the first is still on its way.
  standin().injectFault(standin::FaultKind::Delay, "GET", ".*/docs/a\\.xlsx", 1, std::chrono::milliseconds(400));
  HostCalls host;
  SpreadsheetViewer viewer(fileOf("a", "a.xlsx", a), 0, host.total(), host.names());
  viewer.setInputs(fileOf("b", "b.xlsx", b), 0);
  ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.shown() == SpreadsheetViewer::Shown::table; }));
  // Runs the loop for 600 ms, longer than the 400 ms delay, so the late bytes have time to arrive
  // before the checks. Without this the test would pass even if they replaced the second file's
  // rows.
  testsupport::processEventsFor(std::chrono::milliseconds(600));
  EXPECT_EQ(viewer.sheetNames(), (QStringList{"B1", "B2"}));
  EXPECT_EQ(viewer.currentRows(), QList<QStringList>{{"2"}});
  EXPECT_EQ(host.calls, (QStringList{"total 2", "names B1|B2"}));
}

// A workbook reader that holds each read until the test lets it go (or five seconds have passed,
// so that a read on the UI thread ends the test with a failure rather than a hang).
struct GatedReader final : brenk::documents::SpreadsheetReader {
  // Both semaphores are mutable because decode is const. Nothing acquires from started, so its
  // available count is the number of reads begun so far; release holds the permits the test hands
  // out.
  mutable QSemaphore started;
  mutable QSemaphore release;
  // Signals before it blocks, so the test knows a read is under way while it is held. The real
  // reader then does the work whether a permit came or the five seconds ran out.
  brenk::documents::Workbook decode(const QByteArray& bytes) const override {
    started.release();
    release.tryAcquire(1, 5000);
    return brenk::documents::XlsxWorkbookReader().decode(bytes);
  }
};

TEST_F(SpreadsheetViewerTest, ReadsOffTheUiThreadSoTheWindowKeepsAnswering) {
  WorkbookParts first;
  first.sheetNames = {QStringLiteral("A")};
  first.sheetXml = {QStringLiteral("<row><c><v>1</v></c></row>")};
  WorkbookParts second;
  second.sheetNames = {QStringLiteral("B")};
  second.sheetXml = {QStringLiteral("<row><c><v>2</v></c></row>")};
  auto gate = std::make_shared<GatedReader>();
  brenk::documents::SpreadsheetReaders readers = brenk::documents::SpreadsheetReaders::defaults();
  // Replaces the workbook reader alone. The test keeps its own pointer to the same gate, so it can
  // watch and release reads going on inside the viewer.
  readers.workbook = gate;
  HostCalls host;
  SpreadsheetViewer viewer(fileOf("r1", "a.xlsx", store("docs/ra.xlsx", makeWorkbook(first))), 0, host.total(), host.names(), readers);
  viewer.resize(800, 500);
  viewer.show();
  ASSERT_TRUE(testsupport::waitUntil([&] { return gate->started.available() >= 1; })) << "the read is under way";
  bool answered = false;
  // A zero timer fires only once control is back in the event loop. Had the read run on the UI
  // thread, the loop would answer after the read had ended, and the state checked next would no
  // longer be loading.
  QTimer::singleShot(0, &viewer, [&] { answered = true; });
  ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }));
  EXPECT_EQ(viewer.shown(), SpreadsheetViewer::Shown::loading) << "the UI thread answered while the reader still held the file";

  // A second file opened meanwhile wins, whichever read ends last.
  viewer.setInputs(fileOf("r2", "b.xlsx", store("docs/rb.xlsx", makeWorkbook(second))), 0);
  // The second read has to start while the first is still held; if reads queued behind one
  // another, this wait would fail. Both permits are then given together, so either read may finish
  // first.
  ASSERT_TRUE(testsupport::waitUntil([&] { return gate->started.available() >= 2; }));
  gate->release.release(2);
  ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.shown() == SpreadsheetViewer::Shown::table; }));
  // Gives the overtaken read time to deliver its result, which must change neither the rows nor
  // what the host has heard.
  testsupport::processEventsFor(std::chrono::milliseconds(200));
  EXPECT_EQ(viewer.sheetNames(), QStringList{QStringLiteral("B")});
  EXPECT_EQ(viewer.currentRows(), QList<QStringList>{{"2"}});
  EXPECT_EQ(host.calls, (QStringList{"total 1", "names B"}));
}

TEST_F(SpreadsheetViewerTest, TheTableBoundsItsColumnsAndMarksTheHeader) {
  WorkbookParts parts;
  // Three uneven rows: two short headings, then a 1 beside 400 letters, then a single cell in
  // column C. They make the table three columns wide, column A narrow enough for the lower width
  // bound and column B wide enough for the upper one.
  parts.sheetXml = {QStringLiteral("<row><c r=\"A1\" t=\"inlineStr\"><is><t>Item</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>Notes</t></is></c></row>"
                                   "<row><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>") +
                    QString(400, QLatin1Char('x')) + QStringLiteral("</t></is></c></row><row><c r=\"C3\"><v>3</v></c></row>")};
  SpreadsheetViewer viewer(fileOf("t1", "table.xlsx", store("docs/table.xlsx", makeWorkbook(parts))), 0, {}, {});
  showAndWait(viewer);
  brenk::SpreadsheetTableView* table = viewer.table();
  ASSERT_EQ(table->model()->columnCount(), 3) << "as wide as the longest row";
  EXPECT_EQ(table->model()->data(table->model()->index(2, 0), Qt::DisplayRole).toString(), QString()) << "short rows filled";
  EXPECT_EQ(table->columnWidth(0), brenk::SpreadsheetTableView::kMinColumnWidth);
  EXPECT_EQ(table->columnWidth(1), brenk::SpreadsheetTableView::kMaxColumnWidth);
  EXPECT_EQ(table->model()->data(table->model()->index(0, 0), Qt::FontRole).value<QFont>().weight(), QFont::Bold);
  EXPECT_NE(table->model()->data(table->model()->index(1, 0), Qt::FontRole).value<QFont>().weight(), QFont::Bold);
  EXPECT_GT(table->rowHeight(1), table->verticalHeader()->defaultSectionSize()) << "a long cell takes up to three lines";
  // The header row is hidden in the body but stays in the model, so model row numbers still match
  // the sheet's: row 1 is the second line of the file.
  EXPECT_TRUE(table->isRowHidden(0)) << "the first row is the header, which stays in view";
  EXPECT_TRUE(table->horizontalHeader()->isVisibleTo(table));
  EXPECT_EQ(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// Large sheets open, and scroll to their middle and end, with the window answering: an event due
// every 10 ms is never held up by a second of the UI thread's own work. Reading such a sheet, or
// measuring every cell of it, on the UI thread takes seconds; what the thread does for it now
// takes tens of milliseconds on an idle machine and four to five times that on two busy cores, so
// the bound sits between the two. The frame-sized figures are the benchmark's.
class LargeSheetTest : public SpreadsheetViewerTest {
 protected:
  void openAndScrollWithTheWindowAnswering(const brenk::AssessmentFile& file, int rows, int columns) {
    // Created before the viewer, so construction, loading, layout and scrolling all fall under the
    // measurement.
    testsupport::EventLoopStallProbe probe;
    SpreadsheetViewer viewer(file, 0, {}, {});
    viewer.resize(1000, 600);
    viewer.show();
    // The long limit is for the background read on a slow machine. How long opening takes is not
    // judged here, only how long the UI thread stays silent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.shown() != SpreadsheetViewer::Shown::loading; }, std::chrono::minutes(4)));
    ASSERT_EQ(viewer.shown(), SpreadsheetViewer::Shown::table) << viewer.errorText().value_or(QString()).toStdString();
    brenk::SpreadsheetTableView* table = viewer.table();
    ASSERT_EQ(table->model()->rowCount(), rows);
    ASSERT_EQ(table->model()->columnCount(), columns);
    QScrollBar* bar = table->verticalScrollBar();
    // Jumps to the top, middle and end, reading the scroll range anew at each step. Three further
    // probe events after each jump make sure the work it caused has gone through the loop before
    // the stall is read.
    for (const double at : {0.0, 0.5, 1.0}) {
      bar->setValue(static_cast<int>(bar->maximum() * at));
      const int seen = probe.deliveries();
      ASSERT_TRUE(testsupport::waitUntil([&] { return probe.deliveries() >= seen + 3; })) << "the event loop answers";
    }
    // Recorded before the check, so the figure reaches the test report on a pass as well as on a
    // failure.
    RecordProperty("longest_stall_us", static_cast<int>(probe.longestStall().count()));
    EXPECT_LT(probe.longestStall(), std::chrono::seconds(1))
        << "the UI thread worked " << probe.longestStall().count() << " us without answering (" << probe.longestWallGap().count()
        << " us by the clock)";
  }
};

TEST_F(LargeSheetTest, AWorkbookOf50000LongStringsOpensWithTheWindowAnswering) {
  constexpr int kRows = 5001, kColumns = 10;
  QString xml;
  xml.reserve(kRows * kColumns * 760);
  for (int r = 0; r < kRows; ++r) {
    xml += QStringLiteral("<row>");
    for (int c = 0; c < kColumns; ++c) {
      // Every text is its own, as in a real sheet of notes and descriptions.
      const QString words = QStringLiteral("cell %1 of row %2 says something at length ").arg(c).arg(r);
      // Repeats the phrase until the text is longer than 720 characters. For column 3 of row 12
      // the phrase has 42 characters, so it is repeated 720 / 42 + 1 = 18 times, giving 756.
      xml += QStringLiteral("<c t=\"inlineStr\"><is><t>") + words.repeated(720 / words.size() + 1) + QStringLiteral("</t></is></c>");
    }
    xml += QStringLiteral("</row>");
  }
  WorkbookParts parts;
  parts.sheetXml = {xml};
  xml.clear();
  openAndScrollWithTheWindowAnswering(fileOf("big", "notes.xlsx", store("docs/notes.xlsx", makeWorkbook(parts))), kRows, kColumns);
}

TEST_F(LargeSheetTest, ACsvOf300000LinesOpensWithTheWindowAnswering) {
  // Counts the heading line too, so the loop starts at 1 and writes 299999 item lines.
  constexpr int kRows = 300000;
  QByteArray csv;
  csv.reserve(kRows * 48);
  csv += "Item,Description,Unit,Price\n";
  for (int r = 1; r < kRows; ++r) {
    csv += "Item " + QByteArray::number(r) + ",\"Supplied and fixed, item " + QByteArray::number(r) + "\",m2," +
           QByteArray::number(5 + r % 400) + ".25\n";
  }
  openAndScrollWithTheWindowAnswering(fileOf("long", "long.csv", store("docs/long.csv", csv)), kRows, 4);
}

}  // namespace
