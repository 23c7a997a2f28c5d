#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabBar>

#include "kestrova/screens/assessments/line_items/estimation_tab.h"
#include "kestrova/screens/assessments/tender/tender_assessment_detail_screen.h"
#include "kestrova/screens/assessments/tender/widgets/file_list_panel.h"
#include "kestrova/screens/assessments/tender/widgets/file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/page_navigator.h"
#include "kestrova/screens/assessments/tender/widgets/tender_measure_tab.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_file_viewer.h"
#include "kestrova/widgets/layouts/chat_icon_clearance.h"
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
  // wait() counts only signals that arrive while it runs, so the first load has to settle from the
  // event loop and not within show().
  ASSERT_TRUE(settled.wait(20000));
  TenderMeasureTab* tab = screen.measureTab();
  ASSERT_TRUE(tab);
  // The screen can open a file by itself, as the width test relies on, so the selection is cleared
  // to start from the list.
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
  // The viewer widget exists before its text is loaded, so the picture has to wait for the
  // document and then for pending layout and paint events.
  ASSERT_TRUE(testsupport::waitUntil([&] { return markdown->shown() == MarkdownFileViewer::Shown::document; }));
  testsupport::processEventsFor(std::chrono::milliseconds(100));
  widgettest::grab(screen, QStringLiteral("measure_tab"));
}

// The controls of the tab that are shorter than their text or icon needs, named with their
// width against the width they need.
QStringList cutControls(const QWidget& tab) {
  // An empty list means nothing is cut. isVisibleTo asks whether a control would show if the tab
  // did, so controls on hidden pages are left out.
  QStringList cut;
  for (const QAbstractButton* button : tab.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&tab) || button->width() >= button->sizeHint().width()) continue;
    // One arg() call with all the strings fills the places in a single pass, so a percent sign and
    // digit in a button's text is not taken for a place.
    cut << QStringLiteral("%1 \"%2\" %3 < %4")
               .arg(button->objectName(), button->text(), QString::number(button->width()),
                    QString::number(button->sizeHint().width()));
  }
  for (const QComboBox* box : tab.findChildren<QComboBox*>()) {
    // A combo box is held to its minimum hint, which does not prove that the chosen text fits; the
    // chooser's file name is therefore measured apart in cutNow.
    if (!box->isVisibleTo(&tab) || box->width() >= box->minimumSizeHint().width()) continue;
    cut << QStringLiteral("%1 %2 < %3").arg(box->objectName(), QString::number(box->width()),
                                             QString::number(box->minimumSizeHint().width()));
  }
  for (const QLabel* label : tab.findChildren<QLabel*>()) {
    // Only the total bar's labels are checked. Those with word wrap are left out because they can
    // break a line instead of needing their full width.
    if (!label->objectName().startsWith(QLatin1String("total_bar_")) || !label->isVisibleTo(&tab) ||
        label->wordWrap() || label->width() >= label->sizeHint().width()) {
      continue;
    }
    cut << QStringLiteral("%1 %2 < %3").arg(label->objectName(), QString::number(label->width()),
                                             QString::number(label->sizeHint().width()));
  }
  return cut;
}

// At the widths the workspace is used at (beside a docked assistant, and the window's own widths
// from 1024 up), with the assistant's round icon at the bottom right, no control of the Measure
// tab is cut, in its viewer or while measuring, and the file chooser reads the file's name.
TEST_F(TenderMeasureTabTest, NothingOfTheMeasureTabIsCutAtTheWidthsItIsUsedAt) {
  putAssessment("T1", "SUCCEEDED");
  standin().store().put("assessment-user-roles", "own-T1",
                        Json{{"id", "own-T1"}, {"role", "OWNER"}, {"assessment", {{"id", "T1"}}}, {"user", {{"id", "u-ann"}}}});
  store("docs/t1-plans.pdf", pdfOf(2), "application/pdf");
  standin().store().put(
      "assessment-files", "f-pdf",
      Json{{"id", "f-pdf"}, {"name", "Tender drawings.pdf"}, {"status", "SUCCEEDED"}, {"totalPages", 2},
           {"assessment", {{"id", "T1"}}},
           {"file", Json{{"id", "obj-plans"}, {"bucket", "kestrova-files"}, {"key", "docs/t1-plans.pdf"}, {"contentType", "application/pdf"}}}});
  standin().store().put("line-items", "li-roof",
                        Json{{"id", "li-roof"}, {"name", "Roof replacement"}, {"cost", 45988.0},
                             {"costBeforeMargin", 45988.0}, {"assessment", {{"id", "T1"}}}});
  TenderAssessmentDetailScreen screen(container(), brenk::Assessment(QStringLiteral("T1")), false, [] {});
  screen.resize(1280, 800);
  QSignalSpy settled(&screen, &TenderAssessmentDetailScreen::firstLoadSettled);
  screen.show();
  ASSERT_TRUE(settled.wait(20000));
  screen.switchToTab(1);  // Overview, Measure, ...
  TenderMeasureTab* tab = screen.measureTab();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(testsupport::waitUntil([&] { return tab->navigator() && tab->fileViewer(); }));
  auto* chooser = tab->navigator()->findChild<QComboBox*>(QStringLiteral("navigatorFileChooser"));
  ASSERT_TRUE(chooser);
  auto* bar = tab->findChild<QWidget*>(QStringLiteral("line_item_total_bar"));
  // An empty label needs hardly any width, so measuring starts only once the bar shows its figure.
  // The label is looked up on each pass because it may be created late.
  ASSERT_TRUE(testsupport::waitUntil([&] {
    auto* before = tab->findChild<QLabel*>(QStringLiteral("total_bar_before_margin"));
    return bar && before && before->isVisibleTo(tab) && !before->text().isEmpty();
  }));
  const auto cutNow = [&] {
    QStringList cut = cutControls(*tab);
    // The chooser's text has its width less the file's icon, the drop-down arrow and the padding.
    const int text = chooser->width() - chooser->iconSize().width() - 40;
    if (text < chooser->fontMetrics().horizontalAdvance(QStringLiteral("Tender drawings.pdf"))) {
      cut << QStringLiteral("the chooser's text %1").arg(text);
    }
    return cut;
  };
  // The icon's place is process-wide: it goes with the test, whichever way the test ends.
  const auto iconGone = qScopeGuard([] { ChatIconClearance::instance().setIconRect(QRect()); });
  const auto cutAt = [&](int width) {
    screen.resize(width, 760);
    // The round icon floats over the window's bottom right corner.
    const QPoint corner = screen.mapTo(screen.window(), QPoint(screen.width(), screen.height()));
    // Set after the resize, as the corner moves with it. In a window of 1024 by 760 the icon
    // starts at 952, 688 and is 56 square, which leaves 16 free on the right and below.
    ChatIconClearance::instance().setIconRect(QRect(corner - QPoint(72, 72), QSize(56, 56)));
    // The wait's result is not used: layout gets up to two seconds to come right, and the second
    // call then names whatever is still cut.
    testsupport::waitUntil([&] { return cutNow().isEmpty(); }, std::chrono::seconds(2));
    return cutNow();
  };
  // The order matters: the closing picture is taken at the last width, 1024, and going there from
  // 870 also checks the layout when the window widens again.
  const QList<int> widths{1920, 1280, 870, 1024};
  for (int width : widths) EXPECT_EQ(cutAt(width), QStringList()) << "viewer at " << width;
  auto* measure = tab->fileViewer()->findChild<QPushButton*>(QStringLiteral("measureButton"));
  ASSERT_TRUE(measure);
  measure->click();
  // The click only starts measuring; the widths are tried again once this button is there and
  // enabled.
  ASSERT_TRUE(testsupport::waitUntil([&] {
    auto* list = tab->findChild<QAbstractButton*>(QStringLiteral("pageMeasurementsButton"));
    return list && list->isEnabled();
  }));
  for (int width : widths) EXPECT_EQ(cutAt(width), QStringList()) << "measuring at " << width;
  widgettest::grab(screen, QStringLiteral("measure_tab_measuring_1024"));
}

}  // namespace
