/*
 * Walks the records pages in a live window, once per theme, and takes pictures at chosen widths.
 * The first test goes from an empty list to a seeded one, then to a search without matches and the
 * date dialog; the second opens single records through the router. Both get their records from
 * seed(), and before most pictures they wait for or assert the state to be shown, so a half-loaded
 * page fails the test instead of being pictured. The bool parameter picks the theme and the ending
 * of the picture names.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTabBar>

#include "brenk_common/platform/audio/mpv_audio_player.h"
#include "kestrova/screens/records/record_detail_screen.h"
#include "kestrova/screens/records/widgets/audio_player_bar.h"
#include "kestrova/screens/records/widgets/records_date_range_dialog.h"
#include "kestrova/widgets/share/share_dialog.h"
#include "tests/kestrova/screens/records/records_test_support.h"

namespace {

using testsupport::runSync;
using testsupport::waitUntil;
using kestrova::RecordsScreen;

const char* kShotTranscript =
    R"({"segments":[{"speakerId":0,"start":0,"text":"The north valley has two cracked tiles and the flashing is lifting."},)"
    R"({"speakerId":1,"start":4.2,"text":"Is the water getting into the ceiling below?"},)"
    R"({"speakerId":2,"start":7.9,"text":"Yes, there is a stain over the hallway, about half a metre wide."}]})";

// The records pages as a user sees them, light and dark, at the widths the layouts change at;
// with KESTROVA_SCREENSHOT_DIR set the pictures are written there.
class RecordsScreenshotsTest : public testsupport::RecordsTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // The factory is static and so outlives this fixture; TearDown clears it so that later tests
    // don't get this player.
    brenk::AudioPlayer::setFactory([] { return std::make_unique<brenk::MpvAudioPlayer>(QStringLiteral("null")); });
  }
  void TearDown() override {
    brenk::AudioPlayer::setFactory({});
    RecordsTest::TearDown();
  }
  // For example, shot("empty") gives "records_empty_dark" when the parameter is true, so the two
  // runs don't overwrite each other's pictures.
  QString shot(const QString& what) const { return QStringLiteral("records_") + what + (GetParam() ? "_dark" : "_light"); }
  void seed() {
    standin().processing().setEnabled(false);
    putRecord("visit", "Site visit - 12 Harbour Street", "SUCCEEDED", "2025-03-05T09:15:00Z",
              {{"summary", "## Summary\n\n- Two cracked tiles in the north valley.\n- A stain over the hallway."},
               {"mindmap", "mindmap\n  root((Site visit))\n    Roof\n      Cracked tiles\n    Interior\n      Hallway stain"},
               {"transcriptJson", kShotTranscript}});
    putRecord("queued", "Kitchen water damage", "QUEUED", "2025-03-06T08:20:00Z");
    putRecord("failed", "Garage inspection", "ERRORED", "2025-03-04T15:40:00Z",
              {{"errorMessage", "The audio could not be transcribed: no speech was found."}});
  }
};

TEST_P(RecordsScreenshotsTest, TheListItsStatesAndTheDateDialog) {
  signInToDashboard();
  if (GetParam()) useDarkTheme();
  RecordsScreen* screen = openRecords();
  ASSERT_EQ(screen->shown(), RecordsScreen::Shown::noRecords);
  screenshot(shot("empty"));
  seed();
  // The screen has already loaded an empty list, so the records seeded behind its back need a
  // refresh to be read.
  screen->toolbar()->refreshButton()->click();
  ASSERT_TRUE(waitUntil([&] { return screen->shown() == RecordsScreen::Shown::list; }));
  // 599 is the last compact width and 900 is past the limit of 600, so both toolbar forms are
  // covered.
  for (int width : {599, 900, 1200}) {
    resizeTo(width);
    EXPECT_EQ(screen->toolbar()->isCompact(), width < 600);
    screenshot(shot(QStringLiteral("list_%1").arg(width)));
  }
  container().set(kestrova::recordsSearchQueryProvider, QStringLiteral("nothing like this"));
  ASSERT_TRUE(waitUntil([&] { return screen->shown() == RecordsScreen::Shown::noMatches; }));
  screenshot(shot("no_matches"));
  container().set(kestrova::recordsSearchQueryProvider, QString());

  // The dates are fixed rather than read from the clock, which keeps the picture independent of
  // the day of the run.
  kestrova::RecordsDateRangeDialog dialog(std::make_pair(QDate(2025, 3, 1), QDate(2025, 3, 9)), QDate(2025, 3, 10), &window());
  dialog.show();
  settle();
  const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) dialog.grab().save(QDir(dir).filePath(shot("date_dialog") + QStringLiteral(".png")));
  EXPECT_TRUE(dialog.applyButton()->isEnabled());
}

TEST_P(RecordsScreenshotsTest, TheRecordPageWideNarrowFailedAndShared) {
  seed();
  signInToDashboard();
  if (GetParam()) useDarkTheme();
  QList<kestrova::RecordItem> records = runSync(container().future(kestrova::recordsListProvider));
  const auto find = [&](const QString& id) {
    for (const auto& r : records) {
      if (r.fileId == id) return r;
    }
    return kestrova::RecordItem();
  };
  const auto open = [&](const kestrova::RecordItem& record) {
    // The route is built from record.id, while the page is recognised below by fileId; the two are
    // separate fields.
    router().go(QStringLiteral("/records/") + record.id, record);
    kestrova::RecordDetailScreen* screen = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      // Reset on each poll, because a page found earlier may be gone. Visibility and fileId
      // together tell the new page from one being left.
      screen = nullptr;
      for (auto* candidate : window().findChildren<kestrova::RecordDetailScreen*>()) {
        if (candidate->isVisible() && candidate->record()->fileId == record.fileId) screen = candidate;
      }
      return screen && screen->playerBar() && !screen->playerBar()->isLoading();
    }, std::chrono::seconds(10)));
    settle();
    return screen;
  };
  resizeTo(1200);
  kestrova::RecordDetailScreen* screen = open(find(QStringLiteral("file-visit")));
  ASSERT_TRUE(screen && screen->overviewTabs());
  // putRecord stores a three-second clip and a durationSec of 3.0, hence "00:03".
  ASSERT_TRUE(waitUntil([&] { return screen->playerBar()->durationText() == QStringLiteral("00:03"); }));
  screenshot(shot("detail_1200"));
  screen->overviewTabs()->setCurrentIndex(1);
  settle();
  screenshot(shot("detail_mindmap_1200"));
  resizeTo(700);
  ASSERT_TRUE(waitUntil([&] { return screen->isNarrow(); }));
  settle();
  screenshot(shot("detail_700"));
  screen->selectBottomTab(QStringLiteral("Mindmap"));
  settle();
  screenshot(shot("detail_mindmap_700"));
  resizeTo(1200);
  screen = open(find(QStringLiteral("file-failed")));
  ASSERT_TRUE(screen->failureCard());
  screenshot(shot("failed_1200"));
  screen->share();
  kestrova::ShareDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    dialog = window().findChild<kestrova::ShareDialog*>();
    // The request count shows that the link has been asked for, so a false isLoading() means
    // finished and not merely not started.
    return dialog && dialog->isVisible() && count("GET", "/go-api/records/file-failed/public-share-link") == 1 &&
           !dialog->isLoading();
  }));
  settle();
  if (const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR"); !dir.isEmpty()) {
    dialog->grab().save(QDir(dir).filePath(shot("share_dialog") + QStringLiteral(".png")));
  }
  dialog->doneButton()->click();
}

INSTANTIATE_TEST_SUITE_P(Themes, RecordsScreenshotsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; });

}  // namespace
