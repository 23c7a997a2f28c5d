/*
 * Drives the records screen through its own toolbar, list and providers while `standin()` answers
 * the requests, then checks what is shown, which requests went out and which toasts appeared. A
 * typical test seeds records or picker answers, opens the screen, acts on a widget and waits for a
 * condition, since replies arrive asynchronously. Time for the search delay is moved by hand
 * through `clock_`. Request logs and toasts are cleared just before the action whose effects are
 * counted, so that order matters. The last test needs no screen and checks how the storage key is
 * built from a file name.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "kestrova/screens/records/widgets/records_date_range_dialog.h"
#include "kestrova/services/providers/audio_upload_provider.h"
#include "tests/kestrova/screens/records/records_test_support.h"

namespace {

using testsupport::runSync;
using testsupport::waitUntil;
using kestrova::RecordsScreen;
using testsupport::RecordsTest;

class RecordsScreenTest : public RecordsTest {
 protected:
  // The content is a generated tone whatever extension `name` carries, so tests vary the file name
  // alone. `bytes` must be filled before `size`, which is read from it.
  brenk::PickedFile pickedAudio(const QString& name) {
    brenk::PickedFile file;
    file.name = name;
    file.bytes = testsupport::toneWav(1);
    file.size = file.bytes->size();
    return file;
  }
  // Also true before an upload has begun, so a wait has to pair it with a sign that the upload
  // happened, such as a toast count or a picker request.
  bool uploadIdle() {
    return container().read(kestrova::audioUploadProvider).status == kestrova::AudioUploadStatus::idle;
  }
  // Adds 0 or 1 per toast, so a toast that holds the text twice still counts once. Matching on a
  // part lets "Recording uploaded" find the two-line success toast.
  int toastsWith(const QString& text) const {
    int n = 0;
    for (const QString& t : toastTexts()) n += t.contains(text);
    return n;
  }
};

TEST_F(RecordsScreenTest, NoRecordsAndEverythingFilteredOutAreToldApart) {
  RecordsScreen* screen = openRecords();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->shown(), RecordsScreen::Shown::noRecords);
  EXPECT_TRUE(showsText(screen, QStringLiteral("No recordings yet")));

  // The screen has already listed an empty store, so the refresh click below is what brings these
  // two in.
  putRecord("a", "Roof walk");
  putRecord("b", "Garage", "SUCCEEDED", "2025-03-06T09:15:00Z");
  screen->toolbar()->refreshButton()->click();
  ASSERT_TRUE(waitUntil([&] { return screen->shown() == RecordsScreen::Shown::list; }));
  EXPECT_EQ(shownTitles(screen), (QStringList{"Garage", "Roof walk"})) << "newest first";
  screen->toolbar()->searchField()->setText(QStringLiteral("zzz"));
  // `setText` does not emit `textEdited`, which Qt reserves for typing, so the signal is sent by
  // hand.
  emit screen->toolbar()->searchField()->textEdited(QStringLiteral("zzz"));
  clock_->advanceMilliseconds(300);
  // Moving the clock makes the delayed search due; this call then runs it.
  screen->toolbar()->searchDebouncer().runIfDue();
  ASSERT_TRUE(waitUntil([&] { return screen->shown() == RecordsScreen::Shown::noMatches; }));
  EXPECT_TRUE(showsText(screen, QStringLiteral("No recordings match your filters")));
  EXPECT_TRUE(showsText(screen, QStringLiteral("Try adjusting the search or filters.")));
}

TEST_F(RecordsScreenTest, AProcessingRecordHiddenBySearchKeepsTheRefreshGoingUntilItCompletes) {
  putRecord("done", "Roof walk");
  putRecord("busy", "Kitchen", "QUEUED", "2025-03-06T09:15:00Z");
  // Set before the screen opens, so that "Kitchen" is filtered out from the first listing on and
  // polling cannot depend on a visible card.
  container().set(kestrova::recordsSearchQueryProvider, QStringLiteral("roof"));
  standin().clearRequests();
  RecordsScreen* screen = openRecords();
  ASSERT_TRUE(screen);
  EXPECT_EQ(shownTitles(screen), QStringList{"Roof walk"});
  // The first listing moved the record to SUMMARIZING: still processing, so the refresh runs.
  EXPECT_EQ(count("GET", "/go-api/user/records"), 1u);
  ASSERT_TRUE(screen->isPolling());
  ASSERT_TRUE(pollTick(screen));
  // Both conditions are needed: the second request can be counted before its reply has been
  // handled and has stopped the polling.
  ASSERT_TRUE(waitUntil([&] { return count("GET", "/go-api/user/records") == 2 && !screen->isPolling(); }));
  // Read from the store because the search hides this record, so the list cannot show its status.
  EXPECT_EQ(standin().store().get("assessment-files", "file-busy")->value("status", std::string()), "SUCCEEDED");
  EXPECT_FALSE(pollTick(screen)) << "completed: the refresh stopped";
  settle();
  EXPECT_EQ(count("GET", "/go-api/user/records"), 2u) << "one reading per tick";
  EXPECT_EQ(shownTitles(screen), QStringList{"Roof walk"});
}

TEST_F(RecordsScreenTest, AFailedCardShowsItsMessageOnTheErrorIcon) {
  // The dates descend, which fixes the rows under newest-first order: 0 has its own message, 1 has
  // none and falls back to "Processing failed", 2 succeeded and has no error icon.
  putRecord("bad", "Garage inspection", "ERRORED", "2025-03-06T09:15:00Z", {{"errorMessage", "No speech was found."}});
  putRecord("bare", "Porch", "ERRORED", "2025-03-05T09:15:00Z");
  putRecord("ok", "Roof", "SUCCEEDED", "2025-03-04T09:15:00Z", {{"summary", "Two tiles."}});
  RecordsScreen* screen = openRecords();
  ASSERT_TRUE(waitUntil([&] { return screen->shown() == RecordsScreen::Shown::list; }));
  kestrova::RecordsListView* list = screen->list();
  const struct {
    int row;
    QString tip;
  } cases[] = {{0, QStringLiteral("No speech was found.")}, {1, QStringLiteral("Processing failed")}, {2, QString()}};
  for (const auto& c : cases) {
    const QModelIndex index = list->recordsModel()->index(c.row);
    const QRect rect = list->visualRect(index);
    // The delegate works out where the icon lies inside the card, so the test asks it with the
    // row's own rectangle and the list's font to learn where to point.
    const kestrova::RecordCardGeometry g =
        list->cardDelegate()->geometry(*list->recordsModel()->recordAt(c.row), rect, list->font());
    EXPECT_EQ(g.status.isEmpty(), c.tip.isEmpty()) << c.row;
    EXPECT_EQ(g.badge.isEmpty(), c.row != 2) << "only a record with a summary has the badge";
    if (c.tip.isEmpty()) continue;
    // `visualRect` gives viewport coordinates, so the icon's centre serves directly as the local
    // position. Sending the event straight to the viewport avoids waiting for a real hover.
    QHelpEvent help(QEvent::ToolTip, g.status.center(), list->viewport()->mapToGlobal(g.status.center()));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), c.tip) << c.row;
  }
  // The tooltip belongs to the whole application, so it is hidden to keep it out of later tests.
  QToolTip::hideText();
}

TEST_F(RecordsScreenTest, ACardOpensTheRecordWithTheRecordHandedOver) {
  putRecord("a", "Roof walk");
  RecordsScreen* screen = openRecords();
  ASSERT_TRUE(waitUntil([&] { return screen->shown() == RecordsScreen::Shown::list; }));
  kestrova::RecordsListView* list = screen->list();
  // The click goes to the viewport, not the list, because the row's rectangle is in viewport
  // coordinates.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->recordsModel()->index(0)).center());
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/records/a"); }));
  // Reaching the address is not enough: the page could open there and still report that it has no
  // such record.
  EXPECT_FALSE(showsText(window().routerView()->currentPage(), QStringLiteral("Recording not found")));
}

TEST_F(RecordsScreenTest, TheToolbarIsCompactBelow600AndItsControlsWriteTheFilters) {
  RecordsScreen* screen = openRecords();
  kestrova::RecordsToolbar* bar = screen->toolbar();
  resizeTo(599);
  EXPECT_TRUE(bar->isCompact());
  EXPECT_TRUE(bar->uploadButton()->text().isEmpty());
  EXPECT_EQ(bar->uploadButton()->toolTip(), QStringLiteral("Upload Recording"));
  resizeTo(600);
  EXPECT_FALSE(bar->isCompact());
  EXPECT_EQ(bar->uploadButton()->text(), QStringLiteral("Upload Recording"));

  // Typing and clearing within 300 ms leaves the search empty.
  bar->searchField()->setText(QStringLiteral("roof"));
  emit bar->searchField()->textEdited(QStringLiteral("roof"));
  clock_->advanceMilliseconds(200);
  bar->clearSearch();
  clock_->advanceMilliseconds(200);
  // 200 + 200 ms is past the 300 ms delay counted from typing, so a search for "roof" that was
  // still pending would run here. False shows that `clearSearch` dropped it.
  EXPECT_FALSE(bar->searchDebouncer().runIfDue());
  EXPECT_TRUE(container().read(kestrova::recordsSearchQueryProvider).isEmpty());
  EXPECT_TRUE(bar->searchField()->text().isEmpty());

  QStringList items;
  for (int i = 0; i < bar->sortField()->count(); ++i) items << bar->sortField()->itemText(i);
  EXPECT_EQ(items, (QStringList{"Name", "Date", "Size", "Duration"}));
  bar->sortField()->setCurrentIndex(2);
  // `setCurrentIndex` alone does not emit `activated`, which Qt sends for a user's choice. Index 2
  // is "Size" in the list checked above.
  emit bar->sortField()->activated(2);
  EXPECT_EQ(container().read(kestrova::recordsSortFieldProvider), kestrova::RecordsSortField::size);
  EXPECT_EQ(bar->directionButton()->toolTip(), QStringLiteral("Descending"));
  bar->directionButton()->click();
  EXPECT_EQ(container().read(kestrova::recordsSortDirectionProvider), kestrova::SortDirection::ascending);
  EXPECT_EQ(bar->directionButton()->toolTip(), QStringLiteral("Ascending"));

  EXPECT_EQ(bar->dateChip()->text(), QStringLiteral("Any date"));
  EXPECT_TRUE(bar->clearDatesButton()->isHidden());
  // Written to the provider, not through the dialog, to show that the chip follows the stored
  // value. With only a start, 5 March reads "5/3" and the open end "?".
  container().set(kestrova::recordsDateFromProvider, std::optional<QDate>(QDate(2025, 3, 5)));
  EXPECT_EQ(bar->dateChip()->text(), QStringLiteral("5/3 – ?"));
  EXPECT_FALSE(bar->clearDatesButton()->isHidden());
  bar->clearDatesButton()->click();
  EXPECT_FALSE(container().read(kestrova::recordsDateFromProvider));
  EXPECT_FALSE(container().read(kestrova::recordsDateToProvider));
  EXPECT_EQ(bar->dateChip()->text(), QStringLiteral("Any date"));
}

TEST_F(RecordsScreenTest, TheDateDialogSpansFrom2000ToAYearAheadAndPreselectsOnlyAWholeRange) {
  RecordsScreen* screen = openRecords();
  kestrova::RecordsToolbar* bar = screen->toolbar();
  const QDate today = brenk::Clock::global().now().toQDateTime().toLocalTime().date();
  struct Seen {
    QDate min, max, start, end;
  } seen;
  std::optional<std::pair<QDate, QDate>> answer = std::make_pair(QDate(2025, 3, 1), QDate(2025, 3, 9));
  // Takes the place of showing the dialog: it records what the calendars were set to, then returns
  // the user's answer, with an empty optional meaning dismissed. `answer` is captured by
  // reference, so resetting it later changes what the next opening returns.
  bar->runDateDialog = [&](kestrova::RecordsDateRangeDialog& dialog) {
    seen = {dialog.startCalendar()->minimumDate(), dialog.startCalendar()->maximumDate(),
            dialog.startCalendar()->selectedDate(), dialog.endCalendar()->selectedDate()};
    return answer;
  };
  // Only the start is set, so the dialog should open on today and not on 2 January 2024.
  container().set(kestrova::recordsDateFromProvider, std::optional<QDate>(QDate(2024, 1, 2)));
  bar->dateChip()->click();
  EXPECT_EQ(seen.min, QDate(2000, 1, 1));
  EXPECT_EQ(seen.max, today.addYears(1));
  EXPECT_EQ(seen.start, today) << "one end alone preselects nothing";
  // Accepting writes both ends, replacing the earlier start as well, hence "1/3 – 9/3" on the
  // chip.
  EXPECT_EQ(container().read(kestrova::recordsDateToProvider), std::optional<QDate>(QDate(2025, 3, 9)));
  EXPECT_EQ(bar->dateChip()->text(), QStringLiteral("1/3 – 9/3"));
  answer.reset();
  bar->dateChip()->click();
  EXPECT_EQ(seen.start, QDate(2025, 3, 1));
  EXPECT_EQ(seen.end, QDate(2025, 3, 9));
  EXPECT_EQ(container().read(kestrova::recordsDateFromProvider), std::optional<QDate>(QDate(2025, 3, 1))) << "dismissed: unchanged";

  // The dialog itself refuses an end before the start.
  kestrova::RecordsDateRangeDialog dialog(std::nullopt, today);
  dialog.startCalendar()->setSelectedDate(QDate(2025, 3, 9));
  dialog.endCalendar()->setSelectedDate(QDate(2025, 3, 1));
  EXPECT_FALSE(dialog.applyButton()->isEnabled());
}

TEST_F(RecordsScreenTest, AnUploadedFileBecomesARecordWithOneToastAndOneRefresh) {
  RecordsScreen* screen = openRecords();
  // Queued before the click, since the picker takes its answer from here. The upper-case extension
  // shows that the key keeps the case of the name.
  picker_->answers << QList<brenk::PickedFile>{pickedAudio(QStringLiteral("meeting.MP3"))};
  standin().clearRequests();
  toasts_.clear();
  screen->toolbar()->uploadButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastsWith(QStringLiteral("Recording uploaded")) == 1 && uploadIdle(); }));
  settle();
  const auto puts = requestsTo("PUT", "/s3/");
  ASSERT_EQ(puts.size(), 1u);
  // The id differs per upload, so only its shape is matched: 36 characters of hex digits and
  // hyphens.
  static const QRegularExpression key(QStringLiteral("/files/u-ann/records/[0-9a-f-]{36}\\.MP3$"));
  EXPECT_TRUE(key.match(QString::fromStdString(puts[0].path)).hasMatch()) << puts[0].path;
  const auto summarize = requestsTo("POST", "/go-api/records/summarize");
  ASSERT_EQ(summarize.size(), 1u);
  const brenk::Json body = brenk::Json::parse(summarize[0].body);
  // Comparing the whole set of names makes an extra field fail as well as a missing one.
  std::set<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.insert(it.key());
  EXPECT_EQ(keys, (std::set<std::string>{"s3_bucket", "s3_key_audio", "user_uid"}));
  EXPECT_EQ(body["user_uid"], "u-ann");
  EXPECT_TRUE(toastShown(QStringLiteral("Recording uploaded\nProcessing will begin shortly.")));
  ASSERT_TRUE(waitUntil([&] { return screen->shown() == RecordsScreen::Shown::list; }));
  EXPECT_EQ(count("GET", "/go-api/user/records"), 1u) << "one refresh (then the record's processing is followed)";
  EXPECT_EQ(toastTexts().size(), 1);
}

TEST_F(RecordsScreenTest, ARefusedStorageOrSummaryEndsInOneFailureToast) {
  RecordsScreen* screen = openRecords();
  // One refusal for each stage of an upload: storing the file, then asking for the summary.
  const std::pair<const char*, const char*> refusals[] = {{"PUT", "/s3/.*"}, {"POST", "/go-api/records/summarize"}};
  for (const auto& [method, path] : refusals) {
    toasts_.clear();
    standin().injectStatus(method, path, 500, R"({"error":"down"})");
    picker_->answers << QList<brenk::PickedFile>{pickedAudio(QStringLiteral("memo.wav"))};
    screen->toolbar()->uploadButton()->click();
    // Waiting for idle matters between rounds, because a click while an upload still runs would do
    // nothing.
    ASSERT_TRUE(waitUntil([&] { return toastsWith(QStringLiteral("Upload failed")) == 1 && uploadIdle(); })) << method;
    settle();
    EXPECT_EQ(toastTexts().size(), 1) << method;
    EXPECT_EQ(toastsWith(QStringLiteral("Recording uploaded")), 0) << method;
  }
  EXPECT_TRUE(toastTexts().first().contains(QStringLiteral("500"))) << toastTexts().first().toStdString();
}

TEST_F(RecordsScreenTest, ASecondPickWhileOneRunsDoesNothingAndACancelledPickIsSilent) {
  RecordsScreen* screen = openRecords();
  toasts_.clear();
  picker_->answers << std::nullopt;
  screen->toolbar()->uploadButton()->click();
  // The upload is idle from the start, so the request count is what proves the picker was really
  // asked.
  ASSERT_TRUE(waitUntil([&] { return picker_->requests == 1 && uploadIdle(); }));
  settle();
  EXPECT_TRUE(toastTexts().isEmpty());

  // Holding this reply keeps the upload running for as long as the checks below need.
  standin().injectFault(standin::FaultKind::Hold, "POST", "/go-api/records/summarize");
  picker_->answers << QList<brenk::PickedFile>{pickedAudio(QStringLiteral("memo.ogg"))};
  screen->toolbar()->uploadButton()->click();
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  EXPECT_FALSE(screen->toolbar()->uploadButton()->isEnabled());
  EXPECT_TRUE(screen->toolbar()->showsUploadProgress());
  // Called directly because a disabled button ignores clicks. The picker count stays at 2, the
  // cancelled pick and the running one.
  screen->handleUpload();
  settle();
  EXPECT_EQ(picker_->requests, 2);
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return toastsWith(QStringLiteral("Recording uploaded")) == 1 && uploadIdle(); }));
  EXPECT_TRUE(screen->toolbar()->uploadButton()->isEnabled());
}

TEST(AudioUploadKey, TakesTheExtensionAfterTheLastDot) {
  // "a.b.flac" gives "flac", a name without a dot is used whole as the extension, and nothing
  // after the last dot falls back to "ogg".
  const struct {
    const char* name;
    const char* key;
  } cases[] = {{"meeting.MP3", "files/u1/records/id.MP3"},
               {"a.b.flac", "files/u1/records/id.flac"},
               {"voicememo", "files/u1/records/id.voicememo"},
               {"trailing.", "files/u1/records/id.ogg"}};
  for (const auto& c : cases) {
    EXPECT_EQ(kestrova::audioUploadKey(QStringLiteral("u1"), QString::fromUtf8(c.name), QStringLiteral("id")),
              QString::fromUtf8(c.key))
        << c.name;
  }
}

}  // namespace
