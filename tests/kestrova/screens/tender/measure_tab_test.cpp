#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTabBar>

#include "kestrova/screens/assessments/line_items/estimation_tab.h"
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
}

}  // namespace
