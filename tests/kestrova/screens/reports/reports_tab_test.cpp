#include "kestrova/screens/reports/reports_tab.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/widgets/report_generation_options_dialog.h"
#include "kestrova/services/assistant/assessment_assistant.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// Records what the tab asks of the assistant.
class RecordingAssistant final : public AssessmentAssistant {
 public:
  // The text is recorded before the refusal, so a refused message still adds an entry to `sent`.
  // Because the body is a coroutine, the exception is kept in the task and comes out where the
  // caller awaits it, not at the call itself.
  QCoro::Task<> sendMessage(QString assessmentId, QString text) override {
    sent << assessmentId + QStringLiteral(": ") + text;
    if (refuse) throw brenk::StateError(QStringLiteral("Session not ready. Call initSession first."));
    co_return;
  }
  bool isPanelMinimized() const override { return minimized; }
  void restorePanel() override { minimized = false; }
  std::optional<int> publishPanel(QObject*, QString) override { return std::nullopt; }
  void releasePanel(int) override {}

  QStringList sent;
  // Starts as true so that a call to `restorePanel` can be seen as a change to false.
  bool minimized = true;
  bool refuse = false;
};

// Fixture state is shared between the tab's callbacks and the test body, so a test reads
// `pushed_`, `pushedExtra_` and `toasts_` only after waiting for the action that fills them.
class ReportsTabTest : public testsupport::CreationSessionTest {
 protected:
  void SetUp() override {
    CreationSessionTest::SetUp();
    // The theme manager is one shared instance, so light material is applied anew before any
    // widget is built, whatever an earlier test left in it.
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    window_.resize(1300, 800);
    window_.show();
    signInAnn();
    standin().store().put("assessments", "A", {{"id", "A"}, {"name", "Main Street"}});
    assessment_ = brenk::Assessment(QStringLiteral("A"));
    assistant_ = std::make_shared<RecordingAssistant>();
    // The factory outlives the test and captures this fixture, which is why `TearDown` has to put
    // an empty one in its place.
    setAssessmentAssistantFactory([this](brenk::ProviderContainer&) { return assistant_; });
    // The toast centre is shared as well; with `window_` as the context object, the connection
    // ends when the fixture's window is destroyed.
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &window_,
            [this](ToastKind, const QString& text) { toasts_ << text; });
  }
  void TearDown() override {
    setAssessmentAssistantFactory({});
    CreationSessionTest::TearDown();
  }
  // Sets the id and the assessment last, over whatever the caller passed, so a stored report
  // belongs to assessment A and its id matches its key.
  void putReport(const std::string& id, Json fields) {
    fields["id"] = id;
    fields["assessment"] = {{"id", "A"}};
    standin().store().put("reports", id, fields);
  }
  // The tab is owned by the returned pointer although `window_` is its parent. A test's local goes
  // before the fixture's members, and a widget destroyed first takes itself off its parent, so it
  // is not deleted twice.
  std::unique_ptr<ReportsTab> open(int width, bool allowCreation = true) {
    auto tab = std::make_unique<ReportsTab>(container(), assessment_, allowCreation, &window_);
    // Navigation ends here: the location and its extra are kept for the test and no route is
    // opened.
    tab->setPush([this](const QString& location, std::any extra) {
      pushed_ = location;
      pushedExtra_ = std::move(extra);
    });
    tab->resize(width, 640);
    tab->show();
    return tab;
  }
  static QString labelText(QWidget* card, const char* name) {
    auto* label = card->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->toolTip().isEmpty() ? label->text() : label->toolTip() : QStringLiteral("<none>");
  }

  QWidget window_;
  brenk::Assessment assessment_;
  std::shared_ptr<RecordingAssistant> assistant_;
  QString pushed_;
  std::any pushedExtra_;
  QStringList toasts_;
};

// The widths 979 and 980 stand on either side of the switch from rows to tiles, so a boundary
// moved by one pixel fails here.
TEST_F(ReportsTabTest, RowsBelow980TilesFrom980WithTitlesDatesAndPills) {
  const QString now = brenk::DateTime::now().toUtc().toIso8601();
  putReport("R1", {{"overview", "## Scope\n\nThe roof."}, {"status", "PENDING"}, {"updatedAt", now.toStdString()}});
  // This report has no overview and no status: its title comes from the heading of the rendered
  // text, and its pill reads Draft.
  putReport("R2", {{"renderedMarkdown", "# Main Street Report\n\n**Date:** 2025-03-07  "},
                   {"updatedAt", "2025-03-07T09:00:00Z"}});
  // A blank overview yields no title, so the card falls back to "Assessment report"; without an
  // update time it has no date label at all.
  putReport("R3", {{"overview", " "}, {"status", "SUCCEEDED"}});
  auto tab = open(979);
  ASSERT_TRUE(waitUntil([&] { return tab->cards().size() == 3; }));
  for (ReportCard* card : tab->cards()) EXPECT_FALSE(card->isTile());
  QStringList titles;
  QStringList states;
  for (ReportCard* card : tab->cards()) {
    titles << labelText(card, "reportTitle");
    states << labelText(card, "reportStatusPill");
  }
  EXPECT_EQ(titles, (QStringList{"Scope", "Main Street Report", "Assessment report"}));
  EXPECT_EQ(states, (QStringList{"Processing", "Draft", "Completed"}));
  EXPECT_EQ(labelText(tab->cards()[0], "reportDate"), QStringLiteral("Updated today"));
  // The date is written day first without leading zeros: 2025-03-07 becomes 7/3/2025. Rows put
  // "Updated" before it, tiles show the bare date.
  EXPECT_EQ(labelText(tab->cards()[1], "reportDate"), QStringLiteral("Updated 7/3/2025"));
  EXPECT_EQ(labelText(tab->cards()[2], "reportDate"), QStringLiteral("<none>"));
  EXPECT_EQ(tab->cards()[0]->objectName(), QStringLiteral("report_card_R1"));
  widgettest::grab(*tab, "reports_tab_rows");

  tab->resize(980, 640);
  // The cards are fetched again on each poll, because the same tab now has to show them in the
  // other form.
  ASSERT_TRUE(waitUntil([&] { return tab->cards().size() == 3 && tab->cards()[0]->isTile(); }));
  EXPECT_EQ(tab->cards()[1]->objectName(), QStringLiteral("report_grid_R2"));
  EXPECT_EQ(labelText(tab->cards()[1], "reportDate"), QStringLiteral("7/3/2025"));
  // Lets pending layout events run, since the sizes are read right after.
  QCoreApplication::processEvents();
  EXPECT_EQ(tab->cards()[0]->height(), 154);
  EXPECT_LE(tab->cards()[0]->width(), 420);
  widgettest::grab(*tab, "reports_tab_tiles");

  QTest::mouseClick(tab->cards()[2], Qt::LeftButton, {}, QPoint(60, 60));
  EXPECT_EQ(pushed_, QStringLiteral("/reports/R3/edit"));
  // The pointer form of the cast gives null on a wrong type, so the test stops here before the
  // value form below could throw.
  ASSERT_TRUE(std::any_cast<brenk::Report>(&pushedExtra_));
  EXPECT_EQ(std::any_cast<brenk::Report>(pushedExtra_).id, QStringLiteral("R3"));
}

// Nothing is stored for the assessment, so the empty state appears and brings a second button
// besides the header's.
TEST_F(ReportsTabTest, WithoutTheCreationFlagNewReportIsDisabledEverywhere) {
  auto tab = open(800, false);
  ASSERT_TRUE(waitUntil([&] { return tab->findChild<QWidget*>(QStringLiteral("reportsEmpty")) != nullptr; }));
  const QList<QPushButton*> buttons = tab->newReportButtons();
  ASSERT_EQ(buttons.size(), 2) << "the header's and the empty state's";
  for (QPushButton* b : buttons) EXPECT_FALSE(b->isEnabled());
  widgettest::grab(*tab, "reports_tab_empty");
}

TEST_F(ReportsTabTest, DraftOpensTheEditorAndAFailedCreateSaysSo) {
  auto tab = open(800);
  ASSERT_TRUE(waitUntil([&] { return tab->findChild<QWidget*>(QStringLiteral("reportsEmpty")) != nullptr; }));
  // The failure is used up by the first create; the second one below reaches the same route and
  // succeeds.
  standin().injectStatus("POST", R"(/go-api/assessments/A/reports)", 500, R"({"error":"down"})");
  brenk::spawn(tab->createDraft());
  ASSERT_TRUE(waitUntil([&] { return toasts_.contains(QStringLiteral("Could not create report")); }));
  EXPECT_TRUE(pushed_.isEmpty());

  brenk::spawn(tab->createDraft());
  ASSERT_TRUE(waitUntil([&] { return !pushed_.isEmpty(); }));
  // The failed request is counted too, so the successful one is at index 1.
  const auto posts = sent("POST", "/go-api/assessments/A/reports");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].jsonBody().value("contentFormat", ""), "MARKDOWN");
  const auto* created = std::any_cast<brenk::Report>(&pushedExtra_);
  ASSERT_TRUE(created);
  EXPECT_EQ(pushed_, QStringLiteral("/reports/%1/edit").arg(created->id));
  ASSERT_TRUE(waitUntil([&] { return tab->cards().size() == 1; }));
}

TEST_F(ReportsTabTest, GenerateRestoresThePanelAndSendsThePrompt) {
  auto tab = open(800);
  // Answers the dialog of a generation already under way, so the task must be started before this
  // is called. A failed assertion in here leaves only the lambda, not the test.
  auto answerDialog = [&](bool generate) {
    ReportGenerationOptionsDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      for (auto* shown : window_.findChildren<ReportGenerationOptionsDialog*>()) {
        // The visibility check passes over dialogs of earlier rounds that may still be children of
        // the window.
        if (shown->isVisible()) dialog = shown;
      }
      return dialog != nullptr;
    }));
    if (generate) {
      dialog->unitPriceBox()->setChecked(false);
      dialog->generateButton()->click();
    } else {
      dialog->cancelButton()->click();
    }
  };
  // Cancelling leaves nothing to observe, so the task is kept and its own end is what the test
  // waits for.
  const auto cancelled = testsupport::startTask(tab->generate());
  answerDialog(false);
  ASSERT_TRUE(waitUntil([&] { return cancelled->done; }));
  EXPECT_TRUE(assistant_->sent.isEmpty());
  EXPECT_TRUE(assistant_->minimized) << "a cancelled dialog changes nothing";

  brenk::spawn(tab->generate());
  answerDialog(true);
  ASSERT_TRUE(waitUntil([&] { return assistant_->sent.size() == 1; }));
  EXPECT_FALSE(assistant_->minimized);
  // The expected prompt is built from options that differ from the defaults only in the box
  // unticked above, which ties the dialog's answer to the text sent.
  ReportGenerationOptions options;
  options.showUnitPrice = false;
  EXPECT_EQ(assistant_->sent[0], QStringLiteral("A: ") + options.toPrompt());
  EXPECT_TRUE(assistant_->sent[0].startsWith(QStringLiteral("A: Generate report.")));

  assistant_->refuse = true;
  brenk::spawn(tab->generate());
  answerDialog(true);
  ASSERT_TRUE(waitUntil([&] { return !toasts_.isEmpty(); }));
  EXPECT_EQ(toasts_.last(), QStringLiteral("Failed to start report generation: Session not ready. Call initSession first."));
}

}  // namespace
