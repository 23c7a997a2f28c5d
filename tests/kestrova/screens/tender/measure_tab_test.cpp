#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QTabBar>

#include "kestrova/screens/assessments/line_items/estimation_tab.h"
#include "kestrova/screens/assessments/line_items/weighted_splitter.h"
#include "kestrova/screens/assessments/tender/tender_assessment_detail_screen.h"
#include "kestrova/screens/assessments/tender/widgets/file_list_panel.h"
#include "kestrova/screens/assessments/tender/widgets/file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/page_navigator.h"
#include "kestrova/screens/assessments/tender/widgets/tender_measure_tab.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_file_viewer.h"
#include "tests/kestrova/screens/tender/document_viewer_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

namespace {

using namespace kestrova;
using brenk::Json;

class TenderMeasureTabTest : public testsupport::DocumentViewerTest {};

TEST_F(TenderMeasureTabTest, TheMeasureTabShowsTheFileListUntilAFileIsOpenThenItsViewer) {
  putAssessment("T1", "SUCCEEDED");
  standin().store().put("assessment-user-roles", "own-T1",
                        Json{{"id", "own-T1"}, {"role", "OWNER"}, {"assessment", {{"id", "T1"}}}, {"user", {{"id", "u-ann"}}}});
  const auto notes = store("docs/t1-notes.md", "# Notes", "text/markdown");
  Json file{{"id", "f-md"}, {"name", "Notes.md"}, {"status", "SUCCEEDED"}, {"assessment", {{"id", "T1"}}},
            {"file", Json{{"id", "obj-notes"}, {"bucket", "kestrova-files"}, {"key", "docs/t1-notes.md"}, {"contentType", "text/markdown"}}}};
  standin().store().put("assessment-files", "f-md", file);
  TenderAssessmentDetailScreen screen(container(), brenk::Assessment(QStringLiteral("T1")), false, [] {});
  screen.resize(1280, 800);
  QSignalSpy settled(&screen, &TenderAssessmentDetailScreen::firstLoadSettled);
  screen.show();
  ASSERT_TRUE(settled.wait(20000));
  TenderMeasureTab* tab = screen.measureTab();
  ASSERT_TRUE(tab);
  container().notifier(tenderAssessmentControllerProvider("T1")).selectFile(nullptr);
  ASSERT_TRUE(testsupport::waitUntil([&] { return tab->showsFileList(); }));
  EXPECT_EQ(tab->fileList()->headerText(), QStringLiteral("Files (1)"));
  EXPECT_EQ(tab->fileList()->menuValues(), (QStringList{"download", "delete"}));
  // A row opens its file beside the navigator, read-only.
  tab->fileList()->inputs().onFileSelected(tab->fileList()->inputs().files.first());
  ASSERT_TRUE(testsupport::waitUntil([&] { return !tab->showsFileList() && tab->fileViewer(); }));
  EXPECT_TRUE(qobject_cast<MarkdownFileViewer*>(tab->fileViewer()->content()));
  ASSERT_TRUE(tab->navigator());
  EXPECT_EQ(tab->navigator()->cardLabel(), QStringLiteral("Markdown"));
  EXPECT_TRUE(tab->navigator()->deleteButton()->isVisibleTo(tab->navigator()));
  EXPECT_EQ(tab->estimationTab()->pageState().recordedFileId(), std::optional<QString>(QStringLiteral("f-md")));
  auto* markdown = qobject_cast<MarkdownFileViewer*>(tab->fileViewer()->content());
  ASSERT_TRUE(testsupport::waitUntil([&] { return markdown->shown() == MarkdownFileViewer::Shown::document; }));
  testsupport::processEventsFor(std::chrono::milliseconds(100));
  widgettest::grab(screen, QStringLiteral("measure_tab"));
  // The navigator keeps the width its file chooser needs for a usual file name at the widths
  // the workspace is used at.
  screen.switchToTab(1);  // Overview, Measure, ...
  for (int width : {1280, 1024}) {
    screen.resize(width, 800);
    testsupport::processEventsFor(std::chrono::milliseconds(50));
    auto* chooser = tab->navigator()->findChild<QComboBox*>(QStringLiteral("navigatorFileChooser"));
    ASSERT_TRUE(chooser);
    // The chooser's text has its width less the file's icon, the drop-down arrow and the padding.
    const int text = chooser->width() - chooser->iconSize().width() - 64;
    EXPECT_GE(text, chooser->fontMetrics().horizontalAdvance(QStringLiteral("Tender drawings.pdf")))
        << width << ": the navigator is " << tab->navigator()->width() << " wide";
  }
}

TEST(EstimationSplitTest, APaneKeepsItsLeastWidthWhereTheOthersLeastSharesLeaveRoom) {
  const QList<double> weights{0.10, 0.25, 0.20};
  const QList<int> widths{300};
  struct Case {
    int pane;
    int total;
    int least;
  } cases[] = {{0, 1280, 300}, {0, 2000, 300}, {0, 4000, 400}, {0, 400, 220}, {1, 1280, 320}, {2, 1280, 256}};
  for (const Case& c : cases) {
    EXPECT_EQ(lineitems::WeightedSplitter::leastWidth(c.pane, c.total, weights, widths), c.least) << c.pane << " " << c.total;
  }
}

}  // namespace
