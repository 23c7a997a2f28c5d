#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/providers/chat/go_agent_session_providers.h"
#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/screens/assessments/measurement/image_measurement_content.h"
#include "kestrova/screens/assessments/measurement/measurement_editor.h"
#include "kestrova/screens/assessments/measurement/page_measurement_pane.h"
#include "kestrova/screens/assessments/tender/tender_assessment_detail_screen.h"
#include "kestrova/screens/assessments/tender/tender_workspace_chat.h"
#include "kestrova/screens/assessments/tender/widgets/tender_header.h"
#include "kestrova/services/chat/assessment_workspace_link.h"
#include "tests/kestrova/screens/tender/document_viewer_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"
#include "tools/standin/agent_script.h"
#include "tools/standin/demo_seed.h"

namespace {

using namespace kestrova;
using brenk::Json;

// Measurement mode of the document workspace and what the assistant reaches of the open
// workspace, against the stand-in: "M1" (in the US) owned by the signed-in user with two image files
// ("img-a", whose page has a saved record "pg-a", and "img-b") and a PDF.
class TenderMeasurementModeTest : public testsupport::DocumentViewerTest {
 protected:
  void SetUp() override {
    DocumentViewerTest::SetUp();
    putAssessment("M1", "SUCCEEDED");
    auto assessment = standin().store().get("assessments", "M1");
    (*assessment)["country"] = "US";
    standin().store().put("assessments", "M1", *assessment);
    standin().store().put("assessment-user-roles", "own-M1",
                          Json{{"id", "own-M1"}, {"role", "OWNER"}, {"assessment", {{"id", "M1"}}}, {"user", {{"id", "u-ann"}}}});
    putImageFile("img-a", "Ground floor.png");
    putImageFile("img-b", "First floor.png");
    putFile("M1", "doc", "SUCCEEDED");
    standin().store().put("pdf-pages", "pg-a",
                          Json{{"id", "pg-a"}, {"pageNumber", 0}, {"assessmentFile", {{"id", "img-a"}}}});
  }
  void putImageFile(const std::string& id, const std::string& name) {
    const auto object = store(QString::fromStdString("plans/" + id + ".png"), pngOf(QSize(400, 300)), "image/png");
    standin().store().put("assessment-files", id,
                          Json{{"id", id},
                               {"name", name},
                               {"status", "SUCCEEDED"},
                               {"assessment", {{"id", "M1"}}},
                               {"file", {{"id", object->id.toStdString()},
                                         {"bucket", "kestrova-files"},
                                         {"key", object->key.toStdString()},
                                         {"contentType", "image/png"}}}});
  }
  std::unique_ptr<TenderAssessmentDetailScreen> open() {
    auto screen = std::make_unique<TenderAssessmentDetailScreen>(container(), brenk::Assessment(QStringLiteral("M1")),
                                                                 false, [] {});
    screen->resize(1280, 800);
    QSignalSpy settled(screen.get(), &TenderAssessmentDetailScreen::firstLoadSettled);
    screen->show();
    EXPECT_TRUE(settled.wait(20000));
    return screen;
  }
  TenderAssessmentController& controller() { return container().notifier(tenderAssessmentControllerProvider("M1")); }
  std::shared_ptr<brenk::AssessmentFile> file(const QString& id) {
    for (const auto& file : container().read(tenderAssessmentControllerProvider("M1")).files) {
      if (file->id == id) return file;
    }
    ADD_FAILURE() << "no file " << id.toStdString();
    return nullptr;
  }
  // Opens the file in measurement mode and waits until its saved measurements are drawn.
  ImageMeasurementContent* measure(TenderAssessmentDetailScreen& screen, const QString& fileId) {
    controller().openMeasurement(file(fileId));
    ImageMeasurementContent* view = screen.measurementView();
    if (!view) return nullptr;
    EXPECT_TRUE(testsupport::waitUntil(
        [view] { return view->pane() && view->pane()->editor() && view->pane()->editor()->isLoaded(); },
        std::chrono::seconds(10)));
    return view;
  }
  // A request through the workspace's client, answered: whatever the client had sent before it
  // has reached the stand-in by then.
  void answeredThroughTheClient() {
    const std::shared_ptr<brenk::HttpClientWrapper> client = testsupport::runSync(container().future(brenk::httpClientProvider));
    testsupport::runSync(client->get(url(QStringLiteral("/go-api/assessments/M1"))));
  }
  std::shared_ptr<AssessmentWorkspaceLink> link() {
    return container().read(assessmentWorkspaceLinksProvider)->lookup(QStringLiteral("M1"));
  }
};

TEST_F(TenderMeasurementModeTest, MeasurementModeMountsOneViewPerFileBelowTheBar) {
  auto screen = open();
  ImageMeasurementContent* first = measure(*screen, QStringLiteral("img-a"));
  ASSERT_TRUE(first);
  EXPECT_EQ(screen->page(), QStringLiteral("measure"));
  EXPECT_EQ(first->objectName(), QStringLiteral("measure_img-a_img"));
  EXPECT_TRUE(first->isVisibleTo(screen.get()));
  EXPECT_EQ(screen->measurementViewState(), first);
  const PageMeasurementOptions& options = first->pane()->options();
  EXPECT_EQ(options.assessmentId, QStringLiteral("M1"));
  EXPECT_EQ(options.fileId, QStringLiteral("img-a"));
  EXPECT_EQ(options.unitSystem, std::optional<QString>(QStringLiteral("imperial")));

  // Rebuilds for the same file keep the view.
  const QPointer<ImageMeasurementContent> kept(first);
  controller().selectPage(2);
  controller().openMeasurement(file(QStringLiteral("img-a")));
  EXPECT_EQ(screen->measurementView(), first);

  // Another file gets a view of its own; the old one goes.
  ImageMeasurementContent* second = measure(*screen, QStringLiteral("img-b"));
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->objectName(), QStringLiteral("measure_img-b_img"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(kept);

  // Closing returns to the tabs and takes the view away at once.
  controller().closeMeasurement();
  EXPECT_EQ(screen->page(), QStringLiteral("workspace"));
  EXPECT_EQ(screen->measurementView(), nullptr);
  EXPECT_EQ(screen->measurementViewState(), nullptr);
}

TEST_F(TenderMeasurementModeTest, TheDesktopAdapterReadsTheMountedViewOnly) {
  auto screen = open();
  QList<TenderChatContext> made;
  screen->chat()->setAdapterFactory([&made](const TenderChatContext& context) {
    made << context;
    return TenderWorkspaceChat::makeDefaultAdapter(context);
  });
  ASSERT_TRUE(measure(*screen, QStringLiteral("img-a")));
  screen->chat()->desktopAdapter(container().read(tenderAssessmentControllerProvider("M1")));
  ASSERT_FALSE(made.isEmpty());
  const TenderChatContext context = made.last();
  EXPECT_TRUE(context.measurementMode);
  EXPECT_EQ(context.fileId, std::optional<QString>(QStringLiteral("img-a")));
  EXPECT_EQ(context.pageNumber, std::optional<int>(0));
  ASSERT_TRUE(context.drawables);
  ASSERT_TRUE(context.annotations);
  ASSERT_TRUE(testsupport::waitUntil([&] { return context.drawables().has_value(); }));
  EXPECT_EQ(context.drawables()->imageSize, QSizeF(400, 300));

  controller().closeMeasurement();
  EXPECT_FALSE(context.drawables().has_value());
  EXPECT_FALSE(context.annotations().has_value());
  // Off measurement mode the adapter gets no readers at all.
  screen->chat()->desktopAdapter(container().read(tenderAssessmentControllerProvider("M1")));
  EXPECT_FALSE(made.last().measurementMode);
  EXPECT_FALSE(made.last().drawables);
}

TEST_F(TenderMeasurementModeTest, TheViewReloadsItsMeasurementsWhenTheAssistantIsDone) {
  standin().agent().setStepDelay(std::chrono::milliseconds(5));
  standin().agent().setHeartbeatInterval(std::chrono::milliseconds(0));
  auto screen = open();
  // The published adapter is the session's; the session is the stand-in's agent.
  ASSERT_TRUE(testsupport::waitUntil([&] {
    const auto published = container().read(brenk::globalChatContextProvider);
    return published && published->sessionKey == QStringLiteral("M1");
  }));
  ASSERT_TRUE(measure(*screen, QStringLiteral("img-a")));
  const auto reads = [this] { return seen("GET", "/go-api/pdf-pages/pg-a"); };
  // (The first reading may have come from the run's cached copy.)
  answeredThroughTheClient();
  const std::size_t before = reads();

  brenk::GoAgentSessionController& session = container().notifier(brenk::goAgentSessionControllerProvider("M1"));
  // Done once the answers are in and nothing is processing any more (a turn can pause in between).
  const auto answered = [&session](int count) {
    int answers = 0;
    for (const brenk::ChatMessage& message : session.state().messages) answers += !message.isUser() && !message.isSystem();
    return answers >= count && !session.state().isProcessing;
  };
  testsupport::runSync(session.initSession());
  ASSERT_TRUE(testsupport::waitUntil([&] { return answered(0); }));
  // The reload's request reaches the stand-in a moment after the session stops processing.
  EXPECT_TRUE(testsupport::waitUntil([&] { return reads() > before; }));
  answeredThroughTheClient();
  const std::size_t created = reads();

  testsupport::runSync(session.sendMessage(QStringLiteral("Measure the living room")));
  ASSERT_TRUE(testsupport::waitUntil([&] { return answered(1); }, std::chrono::seconds(10)));
  EXPECT_TRUE(testsupport::waitUntil([&] { return reads() > created; }));

  // Without a mounted view the end of a turn reads nothing.
  controller().closeMeasurement();
  answeredThroughTheClient();
  const std::size_t closed = reads();
  testsupport::runSync(session.sendMessage(QStringLiteral("And the hall")));
  ASSERT_TRUE(testsupport::waitUntil([&] { return answered(2); }, std::chrono::seconds(10)));
  answeredThroughTheClient();
  EXPECT_EQ(reads(), closed);
}

TEST_F(TenderMeasurementModeTest, TheWorkspaceLinkIsRegisteredWhileTheScreenIsOpen) {
  EXPECT_FALSE(link());
  auto screen = open();
  const std::shared_ptr<AssessmentWorkspaceLink> registered = link();
  ASSERT_TRUE(registered);
  ASSERT_TRUE(registered->assessment());
  EXPECT_EQ(registered->assessment()->id, QStringLiteral("M1"));
  EXPECT_EQ(registered->files().size(), 3);

  // A citation jump reaches the controller, which brings the cited page into view.
  brenk::LineItemCitation citation;
  citation.fileId = QStringLiteral("doc");
  citation.pageNumber = 3;
  EXPECT_EQ(registered->jumpToCitation(citation), CitationJumpResult::documentPage);
  const TenderAssessmentState state = container().read(tenderAssessmentControllerProvider("M1"));
  EXPECT_EQ(state.selectedFile->id, QStringLiteral("doc"));
  EXPECT_EQ(state.selectedPage, 2);
  EXPECT_EQ(screen->wideTabs()->currentIndex(), 1);
  citation.fileId = QStringLiteral("gone");
  EXPECT_EQ(registered->jumpToCitation(citation), CitationJumpResult::missingFile);

  // Indexing goes through the controller, which follows the file's processing again.
  testsupport::runSync(registered->indexFile(QStringLiteral("img-b")));
  EXPECT_EQ(seen("POST", "/go-api/assessment/M1/file/img-b/index"), 1u);

  screen.reset();
  EXPECT_FALSE(link());
}

}  // namespace

namespace {

// The demo document assessment, failed, at 1280 px: the header with its chip, then the demo photo in
// measurement mode; with KESTROVA_SCREENSHOT_DIR set the pictures are written there.
TEST_F(TenderMeasurementModeTest, Screenshots) {
  standin::seedDemoData(standin());
  standin().store().put("assessment-user-roles", "own-demo-tender",
                        Json{{"id", "own-demo-tender"},
                             {"role", "OWNER"},
                             {"assessment", {{"id", "demo-tender"}}},
                             {"user", {{"id", "u-ann"}}}});
  setAssessmentStatus("demo-tender", "ERRORED");
  auto screen = std::make_unique<TenderAssessmentDetailScreen>(
      container(), brenk::Assessment(QStringLiteral("demo-tender")), false, [] {});
  screen->resize(1280, 800);
  QSignalSpy settled(screen.get(), &TenderAssessmentDetailScreen::firstLoadSettled);
  screen->show();
  ASSERT_TRUE(settled.wait(20000));
  const QWidget* chip = screen->header()->chip();
  ASSERT_TRUE(testsupport::waitUntil([chip] { return chip->isVisible() && chip->height() == chip->sizeHint().height(); }));
  widgettest::grab(*screen->header(), QStringLiteral("tender_header_failed"));

  TenderAssessmentController& demo = container().notifier(tenderAssessmentControllerProvider("demo-tender"));
  std::shared_ptr<brenk::AssessmentFile> photo;
  for (const auto& file : container().read(tenderAssessmentControllerProvider("demo-tender")).files) {
    if (file->id == QStringLiteral("demo-tender-photo")) photo = file;
  }
  ASSERT_TRUE(photo);
  demo.openMeasurement(photo);
  ImageMeasurementContent* view = screen->measurementView();
  ASSERT_TRUE(view);
  ASSERT_TRUE(testsupport::waitUntil(
      [view] { return view->pane() && view->pane()->editor() && view->pane()->editor()->isLoaded(); },
      std::chrono::seconds(10)));
  testsupport::nextTurn();
  const QImage image = widgettest::grab(*screen, QStringLiteral("tender_measurement_photo"));
  EXPECT_EQ(image.width(), 1280 * image.devicePixelRatio());
}

}  // namespace
