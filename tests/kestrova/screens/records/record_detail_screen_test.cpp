#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>

#include "brenk_common/documents/zip_archive.h"
#include "brenk_common/platform/audio/mpv_audio_player.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/theme/theme_data.h"
#include "kestrova/screens/assessments/team/user_role_team_panel.h"
#include "kestrova/screens/records/record_bundle.h"
#include "kestrova/screens/records/record_detail_screen.h"
#include "kestrova/screens/records/record_sharing.h"
#include "kestrova/screens/records/widgets/audio_player_bar.h"
#include "kestrova/screens/records/widgets/diarized_transcript_card.h"
#include "kestrova/services/models/record_transcript_text.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/widgets/share/share_dialog.h"
#include "tests/kestrova/screens/records/records_test_support.h"

namespace {

using testsupport::runSync;
using testsupport::waitUntil;
using kestrova::RecordDetailScreen;
using kestrova::RecordItem;
using testsupport::RecordsTest;

// Four segments chosen for their edges: speaker -1 has no number to show, 8 lies well away from 0
// and 1, and the start times are fractional and out of order. A reader that sorts or rounds gives
// a different transcript.
const char* kThreeSpeakers =
    R"({"segments":[{"speakerId":0,"start":0,"text":"The valley is cracked."},)"
    R"({"speakerId":1,"start":3725.9,"text":"Is water coming in?"},)"
    R"({"speakerId":-1,"start":59.99,"text":"Yes, over the hall."},)"
    R"({"speakerId":8,"start":61,"text":"Noted."}]})";

// A save dialog the user closes without choosing.
class ClosedSaveDialog : public brenk::SaveFileDialog {
 public:
  // An empty optional is how a save dialog reports that it was closed.
  QCoro::Task<std::optional<QString>> pickSavePath(QString, QString) override { co_return std::nullopt; }
};

class RecordDetailTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    brenk::AudioPlayer::setFactory([] { return std::make_unique<brenk::MpvAudioPlayer>(QStringLiteral("null")); });
  }
  void TearDown() override {
    // The factory is shared by the process, so it is emptied again for the tests that follow.
    brenk::AudioPlayer::setFactory({});
    RecordsTest::TearDown();
  }

  // Ann's record as the records list reads it.
  RecordItem listed(const std::string& id) {
    const QList<RecordItem> records = runSync(container().future(kestrova::recordsListProvider));
    for (const RecordItem& r : records) {
      if (r.fileId == QString::fromStdString("file-" + id)) return r;
    }
    ADD_FAILURE() << "no record " << id;
    return {};
  }
  // Opens the record page (signed in already) at that window width.
  RecordDetailScreen* openRecord(const std::optional<RecordItem>& record, int width = 1200) {
    // The window gets its width before the navigation, so the page is laid out for it from the
    // start.
    resizeTo(width);
    if (record) {
      // The record travels along as the route's extra. Without it the page has nothing to show,
      // which the branch below uses for the "not found" case.
      router().go(QStringLiteral("/records/") + record->id, *record);
    } else {
      router().go(QStringLiteral("/records/nothing"));
    }
    RecordDetailScreen* screen = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      // Reset in each round, so a page found earlier and since replaced is not returned. The
      // previous record's page can still be in the window, so a candidate must be visible and show
      // the wanted file. After a timeout the result is null.
      screen = nullptr;
      for (auto* candidate : window().findChildren<RecordDetailScreen*>()) {
        if (candidate->isVisible() && (!record || candidate->record()->fileId == record->fileId)) screen = candidate;
      }
      return screen != nullptr;
    }));
    settle();
    return screen;
  }
  const kestrova::PageAction* action(const QString& tooltip) {
    // Static, so that the returned pointer outlives the call. The next call replaces the list and
    // makes earlier pointers invalid, so use the result at once and do not keep it.
    static QList<kestrova::PageAction> held;
    held = shownActions();
    for (const auto& a : held) {
      if (a.tooltip == tooltip) return &a;
    }
    return nullptr;
  }
  QList<kestrova::PageAction> shownActions() {
    // Filters the published actions by the active route, so those of a page that is covered or
    // left do not count.
    return kestrova::visiblePageActions(container().read(kestrova::pageActionsProvider),
                                        container().read(kestrova::activeRouteLocationProvider));
  }
  std::optional<brenk::GlobalChatContextState> publishedChat() {
    return container().read(brenk::globalChatContextProvider);
  }
};

TEST_F(RecordDetailTest, WithoutARecordOnlyNotFoundShows) {
  signInToDashboard();
  RecordDetailScreen* screen = openRecord(std::nullopt);
  ASSERT_TRUE(screen);
  EXPECT_TRUE(showsText(screen, QStringLiteral("Recording not found")));
  EXPECT_FALSE(screen->audioBlock());
  EXPECT_TRUE(shownActions().isEmpty());
}

TEST_F(RecordDetailTest, SectionsAndTabsFollowWhatTheRecordHas) {
  // This record has nothing but a summary, the next one has a summary, a mind map and a
  // transcript. Together they show when tabs appear.
  putRecord("s", "Summary only", "SUCCEEDED", "2025-03-05T09:15:00Z", {{"summary", "## Roof\n\nTwo tiles."}});
  putRecord("b", "Both", "SUCCEEDED", "2025-03-04T09:15:00Z",
            {{"summary", "Two tiles."}, {"mindmap", "mindmap\n  root((Roof))\n    Tiles"}, {"transcriptJson", kThreeSpeakers}});
  signInToDashboard();
  const RecordItem summaryOnly = listed("s");
  const RecordItem both = listed("b");

  RecordDetailScreen* screen = openRecord(summaryOnly);
  EXPECT_EQ(screen->sectionTitles(), QStringList{"Summary"});
  // A single overview entry needs no tabs and is shown as a plain section.
  EXPECT_FALSE(screen->overviewTabs());

  screen = openRecord(both);
  ASSERT_TRUE(screen->overviewTabs());
  EXPECT_EQ(screen->overviewTabs()->tabText(0), QStringLiteral("Summary"));
  EXPECT_EQ(screen->overviewTabs()->tabText(1), QStringLiteral("Mindmap"));
  // Summary and mind map have moved into the tabs, so the transcript is the one section left.
  EXPECT_EQ(screen->sectionTitles(), QStringList{"Transcript"});
  ASSERT_TRUE(screen->transcriptCard());
  // Labels come in order of first appearance. Speaker -1 turns into "Unknown", the others keep
  // their number.
  EXPECT_EQ(screen->transcriptCard()->speakerLabels(), (QStringList{"Speaker 0", "Speaker 1", "Unknown", "Speaker 8"}));
  const QList<QColor> colors = screen->transcriptCard()->speakerColors();
  EXPECT_EQ(colors[0], colors[3]) << "speakers 0 and 8 share a colour";
  EXPECT_EQ(colors[2], brenk::semanticColors(brenk::currentTheme()).statusInactive) << "unknown is grey";
  // Pins the actual grey as well, since the comparison above would also pass if the theme's colour
  // changed.
  EXPECT_EQ(colors[2].rgb(), QColor(0x6B, 0x72, 0x80).rgb());

  // The open page is resized and not reopened, so this covers the switch between the two layouts.
  resizeTo(700);
  ASSERT_TRUE(waitUntil([&] { return screen->isNarrow() && screen->bottomTabs(); }));
  QStringList tabs;
  for (int i = 0; i < screen->bottomTabs()->count(); ++i) tabs << screen->bottomTabs()->tabText(i);
  EXPECT_EQ(tabs, (QStringList{"Details", "Mindmap", "Chat"}));
  EXPECT_FALSE(screen->overviewTabs());
  // The overview tabs do not exist in the narrow layout, so the summary returns to the sections.
  EXPECT_EQ(screen->sectionTitles(), (QStringList{"Summary", "Transcript"})) << "the mind map has its own tab";
  screen->selectBottomTab(QStringLiteral("Mindmap"));
  EXPECT_EQ(screen->currentBottomPage()->findChild<QWidget*>(QStringLiteral("recordMindmapTab")) != nullptr, true);
}

TEST_F(RecordDetailTest, FailuresShowInTheTranscriptSection) {
  // Two different failures: the first record failed in processing and brings its own message, the
  // second succeeded but has a transcript that cannot be read.
  putRecord("f", "Garage", "ERRORED", "2025-03-05T09:15:00Z", {{"errorMessage", "No speech was found."}});
  putRecord("g", "Porch", "SUCCEEDED", "2025-03-04T09:15:00Z", {{"transcriptJson", "{not json"}});
  signInToDashboard();
  RecordDetailScreen* screen = openRecord(listed("f"));
  EXPECT_EQ(screen->sectionTitles(), QStringList{"Transcript"});
  ASSERT_TRUE(screen->failureCard());
  EXPECT_TRUE(showsText(screen->failureCard(), QStringLiteral("Processing failed")));
  EXPECT_TRUE(showsText(screen->failureCard(), QStringLiteral("No speech was found.")));

  screen = openRecord(listed("g"));
  ASSERT_TRUE(screen->transcriptCard());
  // A transcript that cannot be parsed is reported inside the transcript card; the failure card is
  // for records whose processing failed.
  EXPECT_EQ(screen->transcriptCard()->shown(), kestrova::DiarizedTranscriptCard::Shown::parseError);
  EXPECT_TRUE(screen->transcriptCard()->messageText().startsWith(QStringLiteral("Failed to parse transcript: ")));
}

TEST(RecordTranscriptText, TimestampsLabelsAndLines) {
  using namespace kestrova::records;
  // 3725.9 seconds are 1 hour, 2 minutes and 5.9 seconds; the fraction is dropped. The hour part
  // appears only from one hour on, as the next case shows.
  EXPECT_EQ(formatTranscriptTimestamp(3725.9), QStringLiteral("01:02:05"));
  // Rounding would give 01:00 here.
  EXPECT_EQ(formatTranscriptTimestamp(59.99), QStringLiteral("00:59"));
  // Negative and not-a-number starts both count as zero, so a bad value in the JSON still yields a
  // readable stamp.
  EXPECT_EQ(formatTranscriptTimestamp(-3), QStringLiteral("00:00"));
  EXPECT_EQ(formatTranscriptTimestamp(std::nan("")), QStringLiteral("00:00"));
  // 360000 / 3600 = 100: the hours may grow past two digits and do not wrap.
  EXPECT_EQ(formatTranscriptTimestamp(360000), QStringLiteral("100:00:00"));
  RecordItem record;
  record.transcriptJson = QString::fromUtf8(kThreeSpeakers);
  // Lines keep the order of the segments, not of their times, and the last one ends with a line
  // break too.
  EXPECT_EQ(resolveTranscriptText(record),
            QStringLiteral("[00:00] Speaker 0: The valley is cracked.\n[01:02:05] Speaker 1: Is water coming in?\n"
                           "[00:59] Unknown: Yes, over the hall.\n[01:01] Speaker 8: Noted.\n"));
  record.transcriptJson = QStringLiteral("{broken");
  EXPECT_EQ(resolveTranscriptText(record), QStringLiteral("{broken")) << "the raw JSON";
  record.transcriptJson = QStringLiteral(R"({"segments":[]})");
  // Valid JSON without segments gives no text at all, unlike broken JSON, so callers can leave the
  // transcript out.
  EXPECT_FALSE(resolveTranscriptText(record));
}

TEST(RecordBundle, EntriesComeInOrderAndOnlyWhenPresent) {
  RecordItem audioOnly;
  audioOnly.s3Key = QStringLiteral("files/u1/records/abc.m4a");
  // Copies the audio-only record and adds to it, so each case differs from the first just by the
  // fields set here.
  RecordItem full = audioOnly;
  full.summary = QStringLiteral("Résumé");
  full.mindmap = QStringLiteral("mindmap\n  root((A))");
  full.transcriptJson = QString::fromUtf8(kThreeSpeakers);
  RecordItem blankMap = audioOnly;
  // White space alone counts as no mind map and must not produce an empty file. The broken
  // transcript, by contrast, still gets its entry with the raw text.
  blankMap.mindmap = QStringLiteral("   \n");
  blankMap.transcriptJson = QStringLiteral("{broken");
  const struct {
    const char* name;
    RecordItem record;
    QStringList entries;
  } cases[] = {
      {"audio only", audioOnly, {"abc.m4a"}},
      {"everything", full, {"abc.m4a", "summary.md", "mindmap.mmd", "transcript.txt"}},
      {"blank mind map, broken transcript", blankMap, {"abc.m4a", "transcript.txt"}},
  };
  for (const auto& c : cases) {
    // Written and read back through the real zip code, so names, order and contents are checked as
    // a user would unpack them.
    const QByteArray zip = brenk::documents::writeZip(kestrova::recordBundleEntries(c.record, "AUDIO"));
    const brenk::documents::ZipArchive archive(zip);
    EXPECT_EQ(archive.entryNames(), c.entries) << c.name;
    EXPECT_EQ(archive.read(QStringLiteral("abc.m4a")), QByteArray("AUDIO")) << c.name;
  }
  const brenk::documents::ZipArchive archive(brenk::documents::writeZip(kestrova::recordBundleEntries(full, "A")));
  // The accents show that the text goes into the archive as UTF-8.
  EXPECT_EQ(QString::fromUtf8(*archive.read(QStringLiteral("summary.md"))), QStringLiteral("Résumé"));
  EXPECT_TRUE(archive.read(QStringLiteral("transcript.txt"))->startsWith("[00:00] Speaker 0: The valley is cracked.\n"));
  EXPECT_TRUE(archive.read(QStringLiteral("transcript.txt"))->endsWith("\n"));
  const brenk::documents::ZipArchive raw(brenk::documents::writeZip(kestrova::recordBundleEntries(blankMap, "A")));
  EXPECT_EQ(*raw.read(QStringLiteral("transcript.txt")), QByteArray("{broken"));

  const struct {
    QString key;
    QString entry;
  } names[] = {{QStringLiteral("files/u/records/x.wav"), QStringLiteral("x.wav")},
               {QStringLiteral("files/u/records/.."), QStringLiteral("audio")},
               {QStringLiteral("a\\..\\b.m4a"), QStringLiteral("a_.._b.m4a")},
               {QStringLiteral("files/"), QStringLiteral("audio")}};
  for (const auto& n : names) EXPECT_EQ(kestrova::recordAudioEntryName(n.key), n.entry) << n.key.toStdString();
}

TEST(RecordBundle, ZipNamesAreSafe) {
  const QString hundred = QString(100, QLatin1Char('a'));
  // Long names are cut to 80 characters.
  EXPECT_EQ(kestrova::recordSafeFileName(hundred), QString(80, QLatin1Char('a')));
  // A run of forbidden characters becomes one underscore while the spaces around it stay, so
  // "//::" and the longer run after "visit" each leave a single mark.
  EXPECT_EQ(kestrova::recordSafeFileName(QStringLiteral("Site //:: visit *?<>|\"\\ 2")), QStringLiteral("Site _ visit _ 2"));
  // A name of blanks alone would leave nothing, so a fixed word takes its place.
  EXPECT_EQ(kestrova::recordSafeFileName(QStringLiteral("    ")), QStringLiteral("recording"));
  EXPECT_EQ(kestrova::recordSafeFileName(QStringLiteral("a/b")), QStringLiteral("a_b"));
}

TEST_F(RecordDetailTest, TheBundleIsSavedWithAToastOnlyWhenAFileWasWritten) {
  putRecord("b", "Roof: north/side", "SUCCEEDED", "2025-03-05T09:15:00Z", {{"summary", "Two tiles."}});
  signInToDashboard();
  RecordDetailScreen* screen = openRecord(listed("b"));
  ASSERT_TRUE(action(QStringLiteral("Download bundle")));
  toasts_.clear();
  action(QStringLiteral("Download bundle"))->onPressed();
  // Already true before the event loop has run again, so a progress display can follow the press
  // directly.
  EXPECT_TRUE(screen->isDownloading());
  ASSERT_TRUE(waitUntil([&] { return !screen->isDownloading(); }));
  settle();
  EXPECT_TRUE(toastShown(QStringLiteral("Bundle downloaded")));
  // The colon and the slash are each replaced, while the space after the colon stays.
  ASSERT_EQ(saver_->suggested, QStringList{"Roof_ north_side.zip"});
  QFile saved(saveDir_.filePath(QStringLiteral("Roof_ north_side.zip")));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const brenk::documents::ZipArchive archive(saved.readAll());
  // The record has no mind map and no transcript, so those entries are absent.
  EXPECT_EQ(archive.entryNames(), (QStringList{"b.wav", "summary.md"}));
  // The audio arrives complete: its size equals that of the three-second tone.
  EXPECT_EQ(archive.read(QStringLiteral("b.wav"))->size(), testsupport::toneWav(3).size());

  toasts_.clear();
  // The save dialog is set for the whole process, so the fixture's own is put back at the end of
  // the test.
  brenk::setSaveFileDialog(std::make_shared<ClosedSaveDialog>());
  runSync(screen->downloadBundle());
  settle();
  EXPECT_TRUE(toastTexts().isEmpty()) << "a closed save dialog saved nothing";

  // The closing dialog is still installed. It would end the download without a toast, so the
  // failure toast shows that the audio is fetched before the user is asked for a path.
  standin().injectStatus("GET", "/s3/.*", 500, "<Error><Code>InternalError</Code></Error>");
  runSync(screen->downloadBundle());
  settle();
  ASSERT_EQ(toastTexts().size(), 1);
  EXPECT_TRUE(toastTexts().first().startsWith(QStringLiteral("Download failed: "))) << toastTexts().first().toStdString();
  brenk::setSaveFileDialog(saver_);
}

TEST_F(RecordDetailTest, NarrowWindowsShowOneActionsMenu) {
  putRecord("b", "Roof", "SUCCEEDED");
  signInToDashboard();
  openRecord(listed("b"), 700);
  ASSERT_TRUE(waitUntil([&] { return action(QStringLiteral("More actions")) != nullptr; }));
  // The single entry replaces the separate ones, so Share must no longer be found beside it.
  EXPECT_EQ(shownActions().size(), 1);
  EXPECT_FALSE(action(QStringLiteral("Share")));
}

TEST_F(RecordDetailTest, TheAssistantIsBoundToTheRecordBesideTheWidePageAndATabOfTheNarrowOne) {
  putRecord("b", "Roof", "SUCCEEDED");
  signInToDashboard();
  RecordDetailScreen* screen = openRecord(listed("b"));
  ASSERT_TRUE(waitUntil([&] {
    const auto chat = publishedChat();
    // The session key is built from the file's id, so the assistant's conversation belongs to this
    // record.
    return chat && chat->visible && chat->sessionKey == QStringLiteral("record:file-b");
  }));
  // Covered by a page above the shell: released.
  router().push(QStringLiteral("/tickets/none"));
  // The context stays published and merely turns invisible, which is why the wait asks for both.
  ASSERT_TRUE(waitUntil([&] { return publishedChat() && !publishedChat()->visible; }));
  router().pop();
  ASSERT_TRUE(waitUntil([&] { return publishedChat() && publishedChat()->visible; }));

  resizeTo(700);
  // In the narrow layout the page has its own Chat tab, so the shared assistant has to step aside;
  // otherwise two chats could show for one record.
  ASSERT_TRUE(waitUntil([&] { return screen->isNarrow() && publishedChat() && !publishedChat()->visible; }));
  screen->selectBottomTab(QStringLiteral("Chat"));
  ASSERT_TRUE(screen->chatPanel());
  EXPECT_TRUE(screen->chatPanel()->isVisible());
  // Opening the tab shows the page's own panel and must not bring the shared one back.
  EXPECT_FALSE(publishedChat()->visible);
}

TEST_F(RecordDetailTest, ThePlayerPlaysSeeksAndReplaysTheSignedAddress) {
  putRecord("p", "Roof", "SUCCEEDED");
  signInToDashboard();
  RecordDetailScreen* screen = openRecord(listed("p"));
  // Loading covers fetching the address and opening the audio, hence the longer limit.
  ASSERT_TRUE(waitUntil([&] { return screen->playerBar() && !screen->playerBar()->isLoading(); }, std::chrono::seconds(10)));
  kestrova::AudioPlayerBar* bar = screen->playerBar();
  ASSERT_FALSE(bar->errorText()) << bar->errorText()->toStdString();
  // The length becomes known some time after loading, so it is waited for and not read directly.
  ASSERT_TRUE(waitUntil([&] { return bar->durationText() == QStringLiteral("00:03"); }));
  EXPECT_EQ(bar->positionText(), QStringLiteral("00:00"));
  auto* ring = bar->findChild<QWidget*>(QStringLiteral("audioPlayerBusy"));
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->sizeHint(), QSize(40, 40)) << "the buffering ring is as large as its slot";
  bar->playButton()->click();
  ASSERT_TRUE(waitUntil([&] { return bar->player()->positionMs() > 0; }));
  // Slider values are milliseconds: 2500 of about 3000 leaves roughly half a second, so the end
  // comes soon.
  bar->seekSlider()->setValue(2500);
  ASSERT_TRUE(waitUntil([&] { return bar->player()->positionMs() >= 2500; }));
  ASSERT_TRUE(waitUntil([&] { return bar->player()->processingState() == brenk::AudioPlayer::ProcessingState::completed; },
                        std::chrono::seconds(10)));
  EXPECT_EQ(bar->playButton()->toolTip(), QStringLiteral("Replay"));
  // The slider must neither jump back to the start at the end nor run past its maximum if the last
  // position exceeds the length.
  EXPECT_GE(bar->seekSlider()->value(), 2500);
  EXPECT_LE(bar->seekSlider()->value(), bar->seekSlider()->maximum()) << "at the end, never beyond";
  bar->playButton()->click();
  // Playback had passed 2500, so playing below 2000 is possible only if replay went back to the
  // start.
  ASSERT_TRUE(waitUntil([&] { return bar->player()->playing() && bar->player()->positionMs() < 2000; }));

  // An address where no answer is expected: loading has to end with an error and not go on for
  // ever.
  kestrova::AudioPlayerBar silent(QStringLiteral("http://127.0.0.1:9/none.wav"));
  ASSERT_TRUE(waitUntil([&] { return !silent.isLoading(); }, std::chrono::seconds(10)));
  ASSERT_TRUE(silent.errorText());
  EXPECT_TRUE(silent.errorText()->startsWith(QStringLiteral("Failed to load audio: "))) << silent.errorText()->toStdString();
}

// Adds the search for the share dialog to the record fixture.
class RecordSharingTest : public RecordDetailTest {
 protected:
  kestrova::ShareDialog* shareDialog() {
    kestrova::ShareDialog* found = nullptr;
    waitUntil([&] {
      // The dialog is a window of its own and not a child of the main window, so it is looked for
      // among the top-level widgets. If none appears in time the result is null, which callers
      // assert on.
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<kestrova::ShareDialog*>(w); d && d->isVisible()) found = d;
      }
      return found != nullptr;
    });
    return found;
  }
};

TEST_F(RecordSharingTest, LinksAreReadOnceMadePublicRevokedAndCopied) {
  putRecord("b", "Roof", "SUCCEEDED");
  signInToDashboard();
  RecordDetailScreen* screen = openRecord(listed("b"));
  // Forgets the requests from opening the page, so the counts below begin with the press on Share.
  standin().clearRequests();
  action(QStringLiteral("Share"))->onPressed();
  kestrova::ShareDialog* dialog = shareDialog();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(waitUntil([&] { return count("GET", "/go-api/records/file-b/public-share-link") == 1 && !dialog->isLoading(); }));
  settle();
  // Checked again after settling, to catch a second read that starts late.
  EXPECT_EQ(count("GET", "/go-api/records/file-b/public-share-link"), 1u) << "mode and link from one read";
  EXPECT_EQ(dialog->linkMode(), kestrova::ShareLinkMode::restricted);
  EXPECT_EQ(dialog->modeDescription()->text(), QStringLiteral("Only people with access can open the link"));

  runSync(dialog->changeLinkMode(kestrova::ShareLinkMode::publicLink));
  EXPECT_EQ(count("POST", "/go-api/records/file-b/public-share-link"), 1u);
  EXPECT_TRUE(toastShown(QStringLiteral("Public link created")));
  EXPECT_EQ(dialog->modeDescription()->text(), QStringLiteral("Anyone on the internet with the link can view"));
  int asked = 0;
  // Replaces the question about removing the link, so no modal dialog blocks the test, and counts
  // how often it is asked.
  dialog->confirmRemoval = [&](QWidget*) -> QCoro::Task<bool> {
    ++asked;
    co_return true;
  };
  // Going back to restricted takes a working link away from people, so it asks first; making it
  // public above did not.
  runSync(dialog->changeLinkMode(kestrova::ShareLinkMode::restricted));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(count("DELETE", "/go-api/records/file-b/public-share-link"), 1u);
  EXPECT_TRUE(toastShown(QStringLiteral("Public link revoked")));
  // The public link is revoked by now, so copying asks for the restricted link through a different
  // path.
  runSync(dialog->copyLink());
  EXPECT_EQ(count("POST", "/go-api/records/file-b/share-link"), 1u);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("/records/file-b?share=")))
      << QGuiApplication::clipboard()->text().toStdString();

  // Counted right before closing, so the check looks at the one extra read that the Done button
  // causes.
  const std::size_t before = count("GET", "/go-api/user/records");
  dialog->doneButton()->click();
  ASSERT_TRUE(waitUntil([&] { return count("GET", "/go-api/user/records") == before + 1; })) << "the list is read again";
  (void)screen;
}

TEST_F(RecordSharingTest, SharingWithSomeoneWhoHasARoleChangesItAndNotesTheRecord) {
  putPerson("u-sam", "sam@example.test", "Sam", "Carter");
  // The roles name their users by id and address alone. Sam's first name is stored with the person
  // above, so finding it on the role later shows that the two were joined.
  putRecord("b", "Roof", "SUCCEEDED", "2025-03-05T09:15:00Z",
            {{"userRoles", brenk::Json::array({brenk::Json{{"id", "r-ann"}, {"user", {{"id", "u-ann"}, {"email", kAnn}}},
                                                           {"role", "OWNER"}, {"status", "ACTIVE"}},
                                               brenk::Json{{"id", "r-sam"}, {"user", {{"id", "u-sam"}, {"email", "sam@example.test"}}},
                                                           {"role", "VIEWER"}, {"status", "ACTIVE"}}})}});
  signInToDashboard();
  const RecordItem record = listed("b");
  // Shared, because the helpers change the role list of this very object: after the removal below
  // it holds one role instead of two.
  auto file = std::make_shared<brenk::AssessmentFile>(record.assessmentFile);
  ASSERT_EQ(file->getAssessmentFileUsers().size(), 2);
  EXPECT_EQ(file->getAssessmentFileUsers()[1]->user->firstName.value_or(QString()), QStringLiteral("Sam")) << "roles carry their users";
  standin().clearRequests();
  // Sam is a viewer already, so his role is changed in place; an invitation would be the way for
  // someone new.
  runSync(kestrova::shareRecordWithUser(file, *file->getAssessmentFileUsers()[1]->user, brenk::Role::editor));
  EXPECT_EQ(count("POST", "/go-api/user-roles/invite"), 0u);
  std::vector<std::string> patches;
  for (const auto& r : standin().requests()) {
    if (r.method == "PATCH") patches.push_back(r.path + " " + r.body);
  }
  ASSERT_EQ(patches.size(), 2u);
  // A match at position 0 means "starts with". The blank before the closing quote ends the path,
  // so a longer path would not pass.
  EXPECT_EQ(patches[0].rfind("/go-api/user-roles/r-sam/role ", 0), 0u) << patches[0];
  // The order matters: the role is changed first, and the record is noted on the user after that.
  EXPECT_EQ(patches[1], R"(/go-api/users/u-sam {"records":[{"id":"file-b"}]})");
  EXPECT_EQ(standin().store().get("users", "u-sam")->value("records", brenk::Json()), brenk::Json::parse(R"([{"id":"file-b"}])"));

  standin().clearRequests();
  runSync(kestrova::removeRecordFromUser(file, file->getAssessmentFileUsers()[1]));
  EXPECT_EQ(count("DELETE", "/go-api/user-roles/r-sam"), 1u);
  // With the last record gone the key itself disappears; no empty list is left behind.
  EXPECT_FALSE(standin().store().get("users", "u-sam")->contains("records"));
  EXPECT_EQ(file->getAssessmentFileUsers().size(), 1);
  standin().clearRequests();
  // A role without a user gives no account to update, so the call ends before the first request.
  runSync(kestrova::removeRecordFromUser(file, std::make_shared<brenk::UserRole>()));
  EXPECT_TRUE(standin().requests().empty()) << "a role without a user: nothing";
}

TEST_F(RecordSharingTest, AManagerOnlySeesWhoHasAccess) {
  putRecord("m", "Roof", "SUCCEEDED", "2025-03-05T09:15:00Z",
            {{"userRoles", brenk::Json::array({brenk::Json{{"id", "r-ann"}, {"user", {{"id", "u-ann"}, {"email", kAnn}}},
                                                           {"role", "MANAGER"}, {"status", "ACTIVE"}}})}});
  signInToDashboard();
  openRecord(listed("m"));
  action(QStringLiteral("Share"))->onPressed();
  kestrova::ShareDialog* dialog = shareDialog();
  ASSERT_TRUE(dialog);
  auto* panel = dialog->findChild<kestrova::UserRoleTeamPanel*>();
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->canManage());
  EXPECT_TRUE(showsText(panel, QStringLiteral("View shared users. Only owners and admins can manage recording access.")));
  EXPECT_FALSE(panel->addButton()->isEnabled());
  // Sharing is blocked in both directions: the add button is disabled and no entry offers to
  // remove someone.
  EXPECT_EQ(panel->removeMenuCount(), 0);
  // Closes the dialog, so no visible share window remains for a later search among the top-level
  // widgets.
  dialog->doneButton()->click();
}

}  // namespace
