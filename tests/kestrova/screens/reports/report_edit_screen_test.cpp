#include "kestrova/screens/reports/report_edit_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QUrlQuery>

#include "brenk_common/config.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/assistant/assessment_assistant.h"
#include "kestrova/services/reports/report_markdown.h"
#include "kestrova/core/main_window.h"
#include "kestrova/widgets/markdown_rich_editor.h"
#include "kestrova/widgets/share/share_dialog.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/shared/unsaved_changes_dialog.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// A browser that records the addresses it is given and answers as told.
class RecordingBrowser final : public brenk::BrowserLauncher {
 public:
  // The address is noted before the answer is given, so refused attempts count in opened as well.
  bool openUrl(const QUrl& url) override {
    opened << url;
    return answer;
  }
  QList<QUrl> opened;
  bool answer = true;
};

// Logs which assessments the screen publishes a chat panel for and which tokens it gives back;
// sending a message finishes at once and does nothing.
class PanelRecordingAssistant final : public AssessmentAssistant {
 public:
  QCoro::Task<> sendMessage(QString, QString) override { co_return; }
  bool isPanelMinimized() const override { return false; }
  void restorePanel() override {}
  // The token is the number of panels published so far, so the first is 1, the second 2. Tests can
  // therefore name the token they expect to see released.
  std::optional<int> publishPanel(QObject*, QString assessmentId) override {
    published << assessmentId;
    return int(published.size());
  }
  void releasePanel(int token) override { released << token; }
  QStringList published;
  QList<int> released;
};

// Whether a button's label stands out from its background: some pixels of the button differ
// clearly from the colour at its left edge.
bool showsLabel(QWidget& button) {
  const QImage image = button.grab().toImage();
  // Samples near the left edge at half height, where the label isn't expected to reach. Were a
  // glyph or border there, it would be taken for the background.
  const QColor ground = image.pixelColor(3, image.height() / 2);
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Adds up the differences of the three channels. On a white ground, a grey of 200 differs by
      // 165 and counts as ink, while a grey of 220 differs by 105 and doesn't. More than 20 such
      // pixels are needed, so a few stray ones don't pass for a label.
      if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) + std::abs(c.blue() - ground.blue()) > 120) ++ink;
    }
  }
  return ink > 20;
}

class ReportEditScreenTest : public testsupport::CreationSessionTest {
 protected:
  void SetUp() override {
    CreationSessionTest::SetUp();
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    // The configuration is static, so the old address is kept here and put back in TearDown;
    // otherwise later tests would inherit the one set below.
    previousWebApp_ = brenk::Config::webAppUrl();
    brenk::Config::applyOverrides(Json{{"webAppUrl", "https://app.kestrova.test"}});
    window_.resize(1280, 800);
    window_.show();
    signInAnn();
    standin().store().put("assessments", "A1", {{"id", "A1"}, {"name", "Main Street"}});
    // The report holds both kinds of blank section: details has only spaces, while risks,
    // recommendations and exclusions are absent. The OWNER role belongs to u-ann, the user signed
    // in above.
    standin().store().put(
        "reports", "R1",
        {{"id", "R1"},
         {"assessment",
          {{"id", "A1"}, {"name", "Main Street"}, {"userRoles", Json::array({{{"id", "ur-1"}, {"role", "OWNER"}, {"user", {{"id", "u-ann"}}}}})}}},
         {"overview", "Text"},
         {"details", "   "},
         {"conclusion", "End"},
         {"status", "SUCCEEDED"},
         {"updatedAt", "2025-03-07T09:00:00Z"}});
    assistant_ = std::make_shared<PanelRecordingAssistant>();
    // Must be in place before open() builds a screen. The lambda captures this, so TearDown has to
    // clear the factory before the fixture goes away.
    setAssessmentAssistantFactory([this](brenk::ProviderContainer&) { return assistant_; });
    // window_ is the context object, so the connection ends with the fixture although the toast
    // centre lives on.
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &window_,
                     [this](ToastKind, const QString& text) { toasts_ << text; });
  }
  void TearDown() override {
    setAssessmentAssistantFactory({});
    brenk::Config::applyOverrides(Json{{"webAppUrl", previousWebApp_.toStdString()}});
    CreationSessionTest::TearDown();
  }
  std::unique_ptr<ReportEditScreen> open(int width = 1280, const QString& id = QStringLiteral("R1")) {
    // The screen has window_ as its parent but is owned by the returned pointer. Deleting a child
    // takes it off its parent's list, so it isn't deleted twice as long as it goes before the
    // window.
    auto screen = std::make_unique<ReportEditScreen>(container(), id, nullptr, &window_);
    // Set before the screen is shown and before a test can click Preview, so that addresses go to
    // the recorder.
    screen->setBrowser(browser_);
    screen->resize(width, 760);
    screen->show();
    EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    return screen;
  }
  // Waits for a visible dialog of the given type under parent; an empty name matches any object
  // name. A timeout isn't reported here but gives null, so callers assert the pointer before using
  // it. With several matches the last one found wins.
  template <typename Dialog>
  Dialog* shownDialog(QWidget& parent, const QString& name = {}) {
    Dialog* found = nullptr;
    waitUntil([&] {
      for (Dialog* d : parent.findChildren<Dialog*>()) {
        if (d->isVisible() && (name.isEmpty() || d->objectName() == name)) found = d;
      }
      return found != nullptr;
    });
    return found;
  }

  QWidget window_;
  QString previousWebApp_;
  std::shared_ptr<RecordingBrowser> browser_ = std::make_shared<RecordingBrowser>();
  std::shared_ptr<PanelRecordingAssistant> assistant_;
  QStringList toasts_;
};

TEST_F(ReportEditScreenTest, SaveSendsTheSixSectionsAndTheWholeMarkdown) {
  auto screen = open();
  ASSERT_TRUE(screen->report());
  EXPECT_EQ(screen->sectionController(1)->markdown(), QString()) << "blank details open as a blank document";
  EXPECT_EQ(screen->sectionController(2)->markdown(), QString()) << "absent risks too";
  EXPECT_EQ(screen->sectionController(0)->markdown(), QStringLiteral("Text"));
  widgettest::grab(*screen, "report_editor_1280");

  screen->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toasts_.contains(QStringLiteral("Report saved")); }));
  const auto patches = sent("PATCH", "/go-api/reports/R1");
  ASSERT_EQ(patches.size(), 1u);
  const Json body = patches[0].jsonBody();
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  // The expected list isn't alphabetical, so this also checks the order in which the members are
  // written, and it relies on Json keeping that order.
  EXPECT_EQ(keys, (std::vector<std::string>{"overview", "details", "risks", "recommendations", "exclusions",
                                            "conclusion", "renderedMarkdown", "contentFormat"}));
  EXPECT_EQ(body["overview"], "Text");
  // Blank sections are sent as empty strings rather than left out: the three spaces stored in
  // details come back as "".
  EXPECT_EQ(body["details"], "");
  EXPECT_EQ(body["risks"], "");
  EXPECT_EQ(body["conclusion"], "End");
  EXPECT_EQ(body["contentFormat"], "MARKDOWN");
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  // Only sections with text get a heading in the whole document, so Overview is followed directly
  // by Conclusion. The two spaces before the first line break are Markdown's hard break and must
  // stay.
  EXPECT_EQ(QString::fromStdString(body["renderedMarkdown"].get<std::string>()),
            QStringLiteral("# Main Street Report\n\n**Date:** %1  \n**Assessment UID:** A1\n\n## Overview\n\nText\n\n"
                           "## Conclusion\n\nEnd")
                .arg(today));
  EXPECT_FALSE(screen->isSaving());
  EXPECT_TRUE(screen->saveButton()->isEnabled());
}

TEST_F(ReportEditScreenTest, AReportChangedSinceLoadingIsReplacedOnlyAfterAsking) {
  auto screen = open();
  // Changes the stored report behind the open screen. Its updatedAt moves from 7 to 8 March, so it
  // no longer matches what the screen loaded.
  Json changed = *standin().store().get("reports", "R1");
  changed["risks"] = "Written by the assistant";
  changed["updatedAt"] = "2025-03-08T10:00:00Z";
  standin().store().put("reports", "R1", changed);

  // save() is spawned and not awaited, because it stays suspended until the dialog is answered,
  // and the answer comes from this same function.
  brenk::spawn(screen->save(false));
  ConfirmationDialog* ask = shownDialog<ConfirmationDialog>(*screen, QStringLiteral("reportChangedConfirmation"));
  ASSERT_TRUE(ask);
  EXPECT_FALSE(screen->saveButton()->isEnabled()) << "the actions wait for the answer";
  ask->cancelButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !screen->isSaving(); }));
  // Declining sends nothing and also leaves the editor's own text alone; the stored version isn't
  // pulled in.
  EXPECT_TRUE(sent("PATCH", "/go-api/reports/R1").empty());
  EXPECT_EQ(screen->sectionController(0)->markdown(), QStringLiteral("Text"));

  brenk::spawn(screen->save(false));
  ask = shownDialog<ConfirmationDialog>(*screen, QStringLiteral("reportChangedConfirmation"));
  ASSERT_TRUE(ask);
  ask->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toasts_.contains(QStringLiteral("Report saved")); }));
  ASSERT_EQ(sent("PATCH", "/go-api/reports/R1").size(), 1u);

  // What this save wrote is what was loaded now: the next save does not ask.
  toasts_.clear();
  brenk::spawn(screen->save(false));
  ASSERT_TRUE(waitUntil([&] { return toasts_.contains(QStringLiteral("Report saved")); }));
  EXPECT_EQ(sent("PATCH", "/go-api/reports/R1").size(), 2u);
}

TEST_F(ReportEditScreenTest, PreviewHandsTheBrowserTheLinkWithTheToken) {
  // The reply has spaces around the link and already carries a token, so the test covers both
  // trimming the link and replacing the token.
  standin().overrideRoute("POST", R"(/go-api/reports/R1/share-link)",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            standin::StandinServer::sendJson(
                                res, 201, Json{{"link", " https://app.kestrova.test/reports/R1?share=s1&token=old "}});
                          });
  auto screen = open();
  screen->previewButton()->click();
  ReportPreviewResultDialog* result = shownDialog<ReportPreviewResultDialog>(*screen);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->titleText(), QStringLiteral("Report preview opened"));
  EXPECT_EQ(result->retryButton(), nullptr);
  ASSERT_EQ(browser_->opened.size(), 1);
  EXPECT_EQ(sent("PATCH", "/go-api/reports/R1").size(), 1u) << "a preview saves first";
  const QUrl url = browser_->opened[0];
  const QUrlQuery query(url);
  EXPECT_EQ(url.host(), QStringLiteral("app.kestrova.test"));
  EXPECT_EQ(url.path(), QStringLiteral("/reports/R1"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("share")), QStringLiteral("s1"));
  // Exactly one value proves that the token was replaced; appending would have left "old" beside
  // the new one.
  EXPECT_EQ(query.allQueryItemValues(QStringLiteral("token")).size(), 1);
  const QString token = query.queryItemValue(QStringLiteral("token"));
  EXPECT_NE(token, QStringLiteral("old"));
  EXPECT_TRUE(standin().identity().acceptsAccessToken(token.toStdString())) << "the user's live token";
  // The PATCH counted above was sent, yet the save made for a preview shows no toast of its own.
  EXPECT_FALSE(toasts_.contains(QStringLiteral("Report saved")));
  result->closeButton()->click();

  // A browser that refuses: the dialog offers another try and stays.
  browser_->answer = false;
  screen->previewButton()->click();
  ASSERT_TRUE(waitUntil([&] { return browser_->opened.size() == 2; }));
  result = shownDialog<ReportPreviewResultDialog>(*screen);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->titleText(), QStringLiteral("Could not open preview"));
  ASSERT_TRUE(result->retryButton());
  EXPECT_TRUE(result->retryButton()->isDefault()) << "Enter tries again";
  EXPECT_FALSE(result->closeButton()->isDefault());
  // The window has to be exposed before its buttons are grabbed, since showsLabel() judges them by
  // their pixels.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(result));
  for (QPushButton* button : {result->closeButton(), result->retryButton()}) {
    EXPECT_TRUE(showsLabel(*button)) << button->text().toStdString();
  }
  widgettest::grab(*result, "report_preview_not_opened");
  browser_->answer = true;
  // The retry reaches the browser within the click itself, so nothing is waited for here. It hands
  // over the same address as the refused attempt, and the dialog stays open even after success.
  result->retryButton()->click();
  EXPECT_EQ(browser_->opened.size(), 3);
  EXPECT_EQ(browser_->opened[2], browser_->opened[1]);
  EXPECT_TRUE(result->isVisible());
  result->closeButton()->click();
}

TEST_F(ReportEditScreenTest, PreviewLinksOffTheWebAppAreNotOpened) {
  struct Case {
    const char* link;
    const char* toast;  // empty: the result dialog
  };
  // The first link has another host and the second the right host but http instead of https; both
  // end in the result dialog. The third is blank after trimming and gives only a toast.
  const std::vector<Case> cases = {
      {"https://elsewhere.test/reports/R1?share=s1", ""},
      {"http://app.kestrova.test/reports/R1", ""},
      {"   ", "Report share link is not configured"},
  };
  for (const Case& c : cases) {
    standin().overrideRoute("POST", R"(/go-api/reports/R1/share-link)",
                            [&c](const standin::Request&, standin::Response& res, const standin::Params&) {
                              standin::StandinServer::sendJson(res, 201, Json{{"link", c.link}});
                            });
    auto screen = open();
    toasts_.clear();
    screen->previewButton()->click();
    if (*c.toast) {
      ASSERT_TRUE(waitUntil([&] { return toasts_.contains(QString::fromUtf8(c.toast)); })) << c.link;
    } else {
      ReportPreviewResultDialog* result = shownDialog<ReportPreviewResultDialog>(*screen);
      ASSERT_TRUE(result) << c.link;
      EXPECT_EQ(result->titleText(), QStringLiteral("Could not open preview"));
      // Trying again must not get round the check: opened is compared after this click, so it has
      // to be empty for the first attempt and the retry alike.
      result->retryButton()->click();
    }
    EXPECT_TRUE(browser_->opened.isEmpty()) << c.link;
    EXPECT_FALSE(toasts_.contains(QStringLiteral("Report saved")));
  }
}

TEST_F(ReportEditScreenTest, ShareOpensTheLinkDialogUnderTheAssessmentsName) {
  auto screen = open();
  brenk::spawn(screen->openShareDialog());
  ShareDialog* dialog = shownDialog<ShareDialog>(*screen);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->headerLabel()->text().contains(QStringLiteral("Main Street")));
  // Once the reads have begun, the dialog is done loading when both (the mode and the link) are answered.
  ASSERT_TRUE(waitUntil([&] { return !sent("GET", "/go-api/reports/R1/public-share-link").empty(); }));
  ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
  EXPECT_EQ(dialog->linkMode(), ShareLinkMode::restricted);
  EXPECT_EQ(sent("GET", "/go-api/reports/R1/public-share-link").size(), 1u) << "read once per opening";
  // The opening's wait resumes on the loop's next turn and lets the dialog go: a screen closed
  // before then would leave the wait (and the session's client it holds) behind.
  const QPointer<ShareDialog> closed = dialog;
  dialog->doneButton()->click();
  ASSERT_TRUE(waitUntil([&] { return closed.isNull(); }));
}

TEST_F(ReportEditScreenTest, DeleteAsksThenRemovesAndLeaves) {
  auto screen = open();
  bool left = false;
  QObject::connect(screen.get(), &ReportEditScreen::leaveRequested, [&] { left = true; });
  // startTask gives a handle whose done flag shows when the declined delete has ended; only then
  // does the absence of a DELETE mean anything.
  const auto cancelled = testsupport::startTask(screen->deleteReport());
  ConfirmationDialog* ask = shownDialog<ConfirmationDialog>(*screen, QStringLiteral("reportDeleteConfirmation"));
  ASSERT_TRUE(ask);
  ask->cancelButton()->click();
  ASSERT_TRUE(waitUntil([&] { return cancelled->done; }));
  EXPECT_TRUE(sent("DELETE", "/go-api/reports/R1").empty());

  standin().store().remove("reports", "R1");  // gone on the service already: still a success
  brenk::spawn(screen->deleteReport());
  ask = shownDialog<ConfirmationDialog>(*screen, QStringLiteral("reportDeleteConfirmation"));
  ASSERT_TRUE(ask);
  // The report is already gone from the store, but the screen still sends its one DELETE, shows
  // the success toast and asks to leave.
  ask->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return left; }));
  EXPECT_TRUE(toasts_.contains(QStringLiteral("Report deleted")));
  EXPECT_EQ(sent("DELETE", "/go-api/reports/R1").size(), 1u);
}

TEST_F(ReportEditScreenTest, SectionsAsChipsBelow1000AndTheAssistantBesideEditableReports) {
  // 999 is the widest size that still uses chips; the resize to 1280 below crosses the limit with
  // section 3 selected.
  auto screen = open(999);
  EXPECT_FALSE(screen->usesSideNavigation());
  widgettest::grab(*screen, "report_editor_999");
  screen->selectSection(3);
  screen->resize(1280, 760);
  ASSERT_TRUE(waitUntil([&] { return screen->usesSideNavigation(); }));
  EXPECT_EQ(screen->selectedSection(), 3) << "the selection survives the switch";
  ASSERT_TRUE(waitUntil([&] { return screen->chatPanelToken().has_value(); }));
  EXPECT_EQ(assistant_->published, (QStringList{"A1"}));

  // Only the window is narrowed and the screen keeps its 1280, so the panel's release follows the
  // window's width. The sync is called directly, and the token given back is 1, the first one
  // handed out.
  window_.resize(700, 800);
  screen->syncChatPanel();
  EXPECT_FALSE(screen->chatPanelToken());
  EXPECT_EQ(assistant_->released, (QList<int>{1}));
}

TEST_F(ReportEditScreenTest, AMissingReportShowsNotFound) {
  auto screen = open(1280, QStringLiteral("nope"));
  EXPECT_EQ(screen->bodyText(), QStringLiteral("Report not found"));
  EXPECT_FALSE(screen->saveButton()->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return !toasts_.isEmpty(); }));
  // Only the start of the text is compared, because the rest depends on the error. Without a
  // report there is no assessment to publish a panel for, which the next check confirms.
  EXPECT_TRUE(toasts_[0].startsWith(QStringLiteral("Could not load report: "))) << toasts_[0].toStdString();
  EXPECT_TRUE(assistant_->published.isEmpty());
}

// Tests the address function by itself, without a screen or the fixture. The link must match the
// web app's port as well as its host: 4101 is refused where the app is at 4100. The other query
// items, a and b, survive on both sides of the replaced token.
TEST(ReportPreviewAddress, KeepsTheQueryAndReplacesAToken) {
  const QString app = QStringLiteral("http://127.0.0.1:4100");
  const std::optional<QUrl> url =
      reportPreviewAddress(QStringLiteral("http://127.0.0.1:4100/reports/R1?a=1&token=x&b=2"), QStringLiteral("tok"), app);
  ASSERT_TRUE(url);
  const QUrlQuery q(*url);
  EXPECT_EQ(q.queryItemValue("a"), "1");
  EXPECT_EQ(q.queryItemValue("b"), "2");
  EXPECT_EQ(q.allQueryItemValues("token"), QStringList{"tok"});
  EXPECT_FALSE(reportPreviewAddress(QStringLiteral("http://127.0.0.1:4101/reports/R1"), "tok", app)) << "other port";
  EXPECT_FALSE(reportPreviewAddress(QStringLiteral("reports/R1"), "tok", app)) << "no host";
}

}  // namespace

// Types into the first section so that it differs from what was loaded.
void editOverview(ReportEditScreen& screen) {
  auto* editor = screen.findChild<MarkdownRichEditor*>(QStringLiteral("reportSectionEditor_overview"));
  // ASSERT_TRUE returns only from this helper, which is why it is void; after a failure here the
  // calling test carries on.
  ASSERT_TRUE(editor);
  // textCursor() returns a copy, so the moved cursor has to be set back. Without that the typing
  // might not land at the end, and tests expect exactly "Text added".
  QTextCursor c = editor->textEdit()->textCursor();
  c.movePosition(QTextCursor::End);
  editor->textEdit()->setTextCursor(c);
  QTest::keyClicks(editor->textEdit(), QStringLiteral(" added"));
}

TEST_F(ReportEditScreenTest, LeavingWithUnsavedChangesAsksToSaveDiscardOrStay) {
  {
    auto screen = open();
    bool left = false;
    QObject::connect(screen.get(), &ReportEditScreen::leaveRequested, [&] { left = true; });
    EXPECT_FALSE(screen->hasUnsavedChanges());
    brenk::spawn(screen->goBack());
    EXPECT_TRUE(waitUntil([&] { return left; })) << "nothing typed: no question";
  }
  struct Case {
    UnsavedChangesChoice choice;
    bool leaves;
    size_t patches;
  };
  // Save comes last because it changes the stored report: a case after it would load "Text added"
  // and not "Text".
  for (const Case& c : {Case{UnsavedChangesChoice::stay, false, 0}, Case{UnsavedChangesChoice::discard, true, 0},
                        Case{UnsavedChangesChoice::save, true, 1}}) {
    auto screen = open();
    // Requests add up over the cases within this test, so each case compares the growth and not
    // the total.
    const size_t before = sent("PATCH", "/go-api/reports/R1").size();
    bool left = false;
    QObject::connect(screen.get(), &ReportEditScreen::leaveRequested, [&] { left = true; });
    editOverview(*screen);
    ASSERT_TRUE(screen->hasUnsavedChanges());
    brenk::spawn(screen->goBack());
    // The dialog is searched for under window_ rather than under the screen. QPointer turns null
    // once the dialog is deleted, which the stay case waits for.
    QPointer<UnsavedChangesDialog> ask = shownDialog<UnsavedChangesDialog>(window_, QStringLiteral("unsavedChangesDialog"));
    ASSERT_TRUE(ask);
    EXPECT_TRUE(ask->saveButton()->isDefault());
    if (c.choice == UnsavedChangesChoice::save) widgettest::grab(*ask, "report_unsaved_changes");
    QPushButton* button = c.choice == UnsavedChangesChoice::save      ? ask->saveButton()
                          : c.choice == UnsavedChangesChoice::discard ? ask->discardButton()
                                                                      : ask->stayButton();
    button->click();
    if (c.leaves) {
      EXPECT_TRUE(waitUntil([&] { return left; })) << int(c.choice);
    } else {
      EXPECT_TRUE(waitUntil([&] { return !ask; }));
      EXPECT_FALSE(left);
      EXPECT_EQ(screen->sectionController(0)->markdown(), QStringLiteral("Text added")) << "the text stays";
    }
    EXPECT_EQ(sent("PATCH", "/go-api/reports/R1").size() - before, c.patches) << int(c.choice);
    if (c.choice == UnsavedChangesChoice::save) {
      EXPECT_EQ(sent("PATCH", "/go-api/reports/R1").back().jsonBody()["overview"], "Text added");
      EXPECT_FALSE(screen->hasUnsavedChanges());
    }
  }
}

TEST_F(ReportEditScreenTest, ClosingTheWindowWithUnsavedChangesAsksFirst) {
  MainWindow main(container());
  // Owned by main as its child, so there is no unique_ptr here; it goes when main leaves scope.
  auto* screen = new ReportEditScreen(container(), QStringLiteral("R1"), nullptr, &main);
  main.show();
  screen->setGeometry(0, 0, 1000, 700);
  screen->show();
  screen->raise();
  ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
  editOverview(*screen);
  // close() returns false because the close is refused while the question is open; the window can
  // go only after an answer.
  EXPECT_FALSE(main.close()) << "the question comes first";
  QPointer<UnsavedChangesDialog> ask = shownDialog<UnsavedChangesDialog>(main, QStringLiteral("unsavedChangesDialog"));
  ASSERT_TRUE(ask);
  ask->stayButton()->click();
  // The first dialog must be gone before close() is called again, or the next search could find it
  // instead of the new question.
  ASSERT_TRUE(waitUntil([&] { return !ask; })) << "the answered question goes";
  EXPECT_TRUE(main.isVisible());

  EXPECT_FALSE(main.close());
  ask = shownDialog<UnsavedChangesDialog>(main, QStringLiteral("unsavedChangesDialog"));
  ASSERT_TRUE(ask);
  ask->discardButton()->click();
  // Discarding finishes the close by itself: the test doesn't call close() a third time, and no
  // PATCH is sent.
  EXPECT_TRUE(waitUntil([&] { return !main.isVisible(); }));
  EXPECT_TRUE(sent("PATCH", "/go-api/reports/R1").empty());
}

TEST_F(ReportEditScreenTest, FormattingTakesTheStandardShortcuts) {
  auto screen = open();
  auto* editor = screen->findChild<MarkdownRichEditor*>(QStringLiteral("reportSectionEditor_overview"));
  ASSERT_TRUE(editor);
  QTextEdit* edit = editor->textEdit();
  edit->setFocus();
  QTest::mouseClick(edit->viewport(), Qt::LeftButton);
  // Selected after the mouse click, because a click would clear the selection and the shortcuts
  // would then have no text to format.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(screen->sectionController(0)->markdown(), QStringLiteral("**Text**"));
  QTest::keyClick(edit, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(screen->sectionController(0)->markdown(), QStringLiteral("***Text***"));
  // The same keys take the formats off again, in reverse order, and the markdown returns to the
  // plain "Text" it began with.
  QTest::keyClick(edit, Qt::Key_I, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(screen->sectionController(0)->markdown(), QStringLiteral("Text"));
  QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier);
  EXPECT_TRUE(edit->textCursor().charFormat().fontUnderline());
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(edit->textCursor().charFormat().fontUnderline()) << "Ctrl+Z undoes";
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  // Selects the text again so that the format is read from the text itself and not from wherever
  // the redo left the cursor.
  edit->selectAll();
  EXPECT_TRUE(edit->textCursor().charFormat().fontUnderline()) << "Ctrl+Shift+Z redoes";
}
