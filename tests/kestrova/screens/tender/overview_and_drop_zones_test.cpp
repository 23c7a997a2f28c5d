/*
 * Sends Qt drag, drop, click and paint calls to the file drop zones and the tender Overview tab
 * and compares what comes out of their callbacks and accessors. Building a DesktopDrag already
 * delivers the enter, and the widget that accepted it is the one a later leave() or drop() goes
 * to. The zones are tested alone first, with callbacks that append to local lists. The tab tests
 * share a fixture whose `calls` list takes a line of text from each handler, in call order. Tests
 * that compare that list inside a loop clear it at the end of the round, or the next round would
 * see old entries.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/file_upload_zone.h"
#include "kestrova/screens/assessments/tender/widgets/overview_tab.h"

namespace {

using namespace kestrova;

// Hands a drag to `top` as the desktop does: to the innermost widget under the point that takes
// drops, the drop following where the enter was accepted. Gives that widget, or none.
class DesktopDrag {
 public:
  // `at` is in the coordinates of `top`. Widgets must be shown and laid out before this runs,
  // since childAt() finds visible children only. It gives null when the point lies on `top`
  // itself, and then the search starts there.
  DesktopDrag(QWidget* top, QPoint at, const QList<QUrl>& urls) : at_(at) {
    mime_.setUrls(urls);
    QWidget* widget = top->childAt(at);
    if (!widget) widget = top;
    while (widget && !widget->acceptDrops()) widget = widget->parentWidget();
    // A widget that refuses the enter passes it to its next ancestor that takes drops. The
    // position is mapped anew for each one, because a drag event carries the receiver's own
    // coordinates. If the climb runs out of parents, the target stays null.
    while (widget) {
      const QPoint local = widget->mapFrom(top, at_);
      QDragEnterEvent enter(local, Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(widget, &enter);
      if (enter.isAccepted()) break;
      widget = widget->parentWidget();
      while (widget && !widget->acceptDrops()) widget = widget->parentWidget();
    }
    target_ = widget;
    top_ = top;
  }
  QWidget* target() const { return target_; }
  // Does nothing when no widget accepted the enter, so a test can call it whatever the outcome of
  // the drag was.
  void leave() {
    if (!target_) return;
    QDragLeaveEvent event;
    QApplication::sendEvent(target_, &event);
  }
  // Goes to the widget that accepted the enter, at the same point and with the same data, as no
  // move happens in between. Without a target it does nothing, which lets one test body serve the
  // cases that refuse the drag.
  void drop() {
    if (!target_) return;
    QDropEvent event(QPointF(target_->mapFrom(top_, at_)), Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target_, &event);
  }

 private:
  // Kept in the coordinates of `top_`, from which each event's local position is mapped.
  QPoint at_;
  // The events hold only a pointer to this data, so it has to live as long as the drag does.
  QMimeData mime_;
  QWidget* top_ = nullptr;
  // Null when nothing from the point up to `top_` accepted the enter.
  QWidget* target_ = nullptr;
};

// `inner` must be a descendant of `top`, as mapTo() requires. The result can be passed straight to
// DesktopDrag.
QPoint centreIn(QWidget* top, QWidget* inner) { return inner->mapTo(top, inner->rect().center()); }

// The first path contains a space and sorts after the second, so an exact comparison notices both
// a changed path and a reordered list.
const QList<QUrl> kTwoFiles{QUrl::fromLocalFile(QStringLiteral("/tmp/b plan.pdf")),
                            QUrl::fromLocalFile(QStringLiteral("/tmp/a.xlsx"))};
// Has a URL, so the zones still accept the drag, but it gives no local path.
const QList<QUrl> kNoLocalFile{QUrl(QStringLiteral("https://example.com/a.pdf"))};

// One row of the strip test: the first four fields set it up, the last three say what must come
// out.
struct StripCase {
  const char* what;
  bool acceptsDrops;
  bool dropCallback;
  QList<QUrl> urls;
  // Whether the strip accepts the enter and then reports itself as dragged over.
  bool dragged;
  // One entry per call of the drop callback, each holding that call's paths. An empty outer list
  // means the callback did not run at all.
  QList<QStringList> drops;
  // Counts the openings caused by the drop only; the click later in the test adds one more.
  int pickerOpens;
};

class FileUploadZoneDropTest : public ::testing::TestWithParam<StripCase> {};

// The strip sits in a plain host so that a refused drag has a parent to climb to. The host takes
// no drops either, so the target is then null. The point (200, 30) is the middle of the 400 by 60
// strip.
TEST_P(FileUploadZoneDropTest, HandsOnDropsAsItsSetupSays) {
  const StripCase& c = GetParam();
  QWidget host;
  host.resize(400, 80);
  QList<QStringList> drops;
  int opens = 0;
  DroppedFilesAction onDropped;
  // Without this assignment the action stays empty, which is how the strip is told that it has no
  // drop callback.
  if (c.dropCallback) onDropped = [&drops](QStringList paths) { drops << paths; };
  auto* strip = new FileUploadZone([&opens] { ++opens; }, onDropped, c.acceptsDrops, &host);
  strip->setGeometry(0, 0, 400, 60);
  host.show();
  DesktopDrag drag(&host, QPoint(200, 30), c.urls);
  EXPECT_EQ(drag.target() == strip, c.dragged) << c.what;
  EXPECT_EQ(strip->isDragging(), c.dragged) << c.what;
  // In the "no drop target" case this does nothing, so the expected drops and openings stay at
  // none.
  drag.drop();
  EXPECT_FALSE(strip->isDragging()) << c.what;
  EXPECT_EQ(drops, c.drops) << c.what;
  EXPECT_EQ(opens, c.pickerOpens) << c.what;
  // A click always opens the picker.
  QTest::mouseClick(strip, Qt::LeftButton);
  EXPECT_EQ(opens, c.pickerOpens + 1) << c.what;
  EXPECT_EQ(strip->title(), QStringLiteral("Upload more files"));
}

// With a callback, local files reach it in one call, and a drop without local files is swallowed.
// Without a callback, local files open the picker once, while a drop without local files opens
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileUploadZoneDropTest,
    ::testing::Values(StripCase{"files in their order", true, true, kTwoFiles, true,
                                {{QStringLiteral("/tmp/b plan.pdf"), QStringLiteral("/tmp/a.xlsx")}}, 0},
                      StripCase{"nothing local dropped", true, true, kNoLocalFile, true, {}, 0},
                      StripCase{"no drop callback opens the picker", true, false, kTwoFiles, true, {}, 1},
                      StripCase{"an empty drop without callback", true, false, kNoLocalFile, true, {}, 0},
                      StripCase{"no drop target", false, true, kTwoFiles, false, {}, 0}));

// The enter is sent while DesktopDrag is being built, so the title has already changed on the line
// after it. Both leaving and dropping must bring the resting title back.
TEST(FileUploadDropZoneTest, TitleFollowsTheDragAndEveryDropReachesTheCallback) {
  QList<QStringList> drops;
  int opens = 0;
  FileUploadDropZone zone([&opens] { ++opens; }, [&drops](QStringList paths) { drops << paths; });
  zone.resize(500, 240);
  zone.show();
  EXPECT_EQ(zone.title(), QStringLiteral("Drag & drop files here"));
  DesktopDrag away(&zone, QPoint(250, 120), kTwoFiles);
  EXPECT_EQ(zone.title(), QStringLiteral("Drop files here"));
  away.leave();
  EXPECT_EQ(zone.title(), QStringLiteral("Drag & drop files here"));
  EXPECT_TRUE(drops.isEmpty());

  // Unlike the strip, this zone passes on a drop without local files, as an empty path list. That
  // is why the first of the two recorded drops below is empty.
  DesktopDrag empty(&zone, QPoint(250, 120), kNoLocalFile);
  empty.drop();
  DesktopDrag two(&zone, QPoint(250, 120), kTwoFiles);
  two.drop();
  EXPECT_EQ(zone.title(), QStringLiteral("Drag & drop files here"));
  EXPECT_EQ(drops, (QList<QStringList>{{}, {QStringLiteral("/tmp/b plan.pdf"), QStringLiteral("/tmp/a.xlsx")}}));
  QTest::mouseClick(&zone, Qt::LeftButton);
  EXPECT_EQ(opens, 1);

  // Without callbacks a click and a drop do nothing.
  FileUploadDropZone bare({}, {});
  bare.resize(500, 240);
  bare.show();
  QTest::mouseClick(&bare, Qt::LeftButton);
  DesktopDrag(&bare, QPoint(250, 120), kTwoFiles).drop();
  EXPECT_FALSE(bare.isDragging());
}

// Which append actions are given, and the captions of the buttons that must then appear, in order.
// No captions also means no separator.
struct EmptyStateCase {
  bool fromFiles;
  bool fromRecords;
  QStringList buttons;
};

class EmptyStateButtonsTest : public ::testing::TestWithParam<EmptyStateCase> {};

// An action that is left empty gets no button. Each button is clicked once, so with both actions
// given two captions and two calls are expected.
TEST_P(EmptyStateButtonsTest, ShowsTheSeparatorOnlyWithAnAppendButton) {
  const EmptyStateCase& c = GetParam();
  QStringList called;
  std::function<void()> files;
  std::function<void()> records;
  if (c.fromFiles) files = [&called] { called << QStringLiteral("files"); };
  if (c.fromRecords) records = [&called] { called << QStringLiteral("records"); };
  EmptyStateFileUploadWidget widget([] {}, {}, files, records);
  widget.resize(900, 700);
  widget.show();
  EXPECT_EQ(widget.showsSeparator(), !c.buttons.isEmpty());
  QStringList texts;
  for (QPushButton* button : widget.appendButtons()) {
    texts << button->text();
    button->click();
  }
  EXPECT_EQ(texts, c.buttons);
  EXPECT_EQ(called.size(), c.buttons.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyStateButtonsTest,
                         ::testing::Values(EmptyStateCase{false, false, {}},
                                           EmptyStateCase{true, false, {"Add from Files"}},
                                           EmptyStateCase{false, true, {"Add from Records"}},
                                           EmptyStateCase{true, true, {"Add from Files", "Add from Records"}}));

// Renders the strip into an image and measures the lengths of inked and blank runs along one pixel
// row of the top border. One dash and its gap take 8 + 4 = 12 pixels.
TEST(FileUploadZonePaintTest, TheBorderIsDashedEightOnFourOff) {
  // Painted in the light theme whatever an earlier test of the process left applied, which is
  // put back at the end.
  const brenk::ThemeData before = brenk::ThemeManager::instance().theme();
  // The destructor puts the theme back even when the ASSERT below leaves the test early.
  struct Restore {
    brenk::ThemeData theme;
    ~Restore() { brenk::ThemeManager::instance().apply(theme); }
  } restore{before};
  // Applied before the strip is built, so that it paints in this theme from the start.
  brenk::ThemeManager::instance().apply(
      brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
  FileUploadZone strip([] {}, {}, false);
  strip.resize(400, 60);
  QImage image(strip.size(), QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so it needs a known background before the strip is drawn
  // over it.
  image.fill(Qt::white);
  strip.render(&image);
  // Along the middle of the top border, away from the corners: a pixel is inked when it is
  // darker than the strip's fill just below the border.
  auto inked = [&](int x) { return qGray(image.pixel(x, 1)) + 10 < qGray(image.pixel(x, 10)); };
  QList<int> on;
  QList<int> off;
  int run = 0;
  // The scan may begin inside a dash or a gap, so the starting state is read from the image and
  // not assumed.
  bool state = inked(40);
  for (int x = 40; x < 360; ++x) {
    // A run is stored only when the ink changes, so the last one, cut off by the end of the scan,
    // is never recorded or judged.
    if (inked(x) == state) {
      ++run;
      continue;
    }
    (state ? on : off) << run;
    state = !state;
    run = 1;
  }
  // Without this check a solid or missing border would give empty lists, and the loops below would
  // pass without comparing anything. The 320 scanned pixels hold about 26 periods of 12, well
  // above the 10 asked for.
  ASSERT_GE(on.size(), 10);
  // The first runs may be cut by the scan's start.
  for (int i = 1; i < on.size(); ++i) EXPECT_NEAR(on[i], 8, 1) << i;
  // The tolerance of one pixel allows for a dash that ends within a pixel.
  for (int i = 1; i < off.size(); ++i) EXPECT_NEAR(off[i], 4, 1) << i;
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<brenk::AssessmentFile> overviewFile(const QString& id) {
  // The id comes back in the recorded calls, as in "open f1", which tells the files of a test
  // apart.
  auto file = std::make_shared<brenk::AssessmentFile>(id);
  file->name = id + QStringLiteral(".pdf");
  file->status = brenk::ProcessingStatus::succeeded;
  return file;
}

// The Overview tab with recorded callbacks; `editor` gives the editing ones.
class OverviewTabTest : public ::testing::Test {
 protected:
  // A reader gets the open and download handlers only; the tab decides from the handlers it is
  // given which controls to offer. The lambdas capture the fixture, which outlives the tabs the
  // tests create locally.
  OverviewTabActions actions(bool editor) {
    OverviewTabActions a;
    a.onOpenFile = [this](auto file) { calls << QStringLiteral("open ") + file->id; };
    a.onDownloadFile = [this](auto file) { calls << QStringLiteral("download ") + file->id; };
    if (!editor) return a;
    a.onDeleteFile = [this](auto file) { calls << QStringLiteral("delete ") + file->id; };
    a.onRetryIndex = [this](auto file) { calls << QStringLiteral("reindex ") + file->id; };
    a.onUploadFiles = [this] { calls << QStringLiteral("upload"); };
    // An empty path list is recorded as "dropped " with its trailing space, so it still counts as
    // a call.
    a.onFilesDropped = [this](QStringList paths) { calls << QStringLiteral("dropped ") + paths.join(QLatin1Char(',')); };
    a.onRegenerateSummary = [this] { calls << QStringLiteral("regenerate"); };
    a.onAppendFromFiles = [this] { calls << QStringLiteral("files"); };
    a.onAppendFromRecords = [this] { calls << QStringLiteral("records"); };
    return a;
  }
  // The width is set before showing, and the pending events are run so that the layout is final
  // when tests ask for positions or visibility.
  void show(OverviewTab& tab, int width) {
    tab.resize(width, 700);
    tab.show();
    QApplication::processEvents();
  }
  // Shared by all tabs of one test and kept in call order.
  QStringList calls;
};

// The two widths lie on either side of the limit: 768 gives the desktop layout and 767 the narrow
// one. The wide header shows the "from files" button, the narrow one the add-files button in its
// place.
TEST_F(OverviewTabTest, ChoosesTheLayoutAtSevenHundredSixtyEight) {
  for (const auto& [width, desktop] : {std::pair{768, true}, std::pair{767, false}}) {
    OverviewTab tab;
    tab.setContent({overviewFile("f1")}, QStringLiteral("Text"), false, actions(true));
    show(tab, width);
    EXPECT_EQ(tab.isDesktopLayout(), desktop) << width;
    EXPECT_FALSE(tab.showsEmptyState());
    ASSERT_EQ(tab.tiles().size(), 1);
    EXPECT_TRUE(tab.tiles()[0]->isVisible()) << width;
    EXPECT_EQ(tab.fromFilesButton()->isVisibleTo(&tab), desktop) << width;
    EXPECT_EQ(tab.addFilesButton()->isVisibleTo(&tab), !desktop) << width;
  }
}

// A summary is passed in on purpose: with no files it must not bring up the summary card's
// regenerate button, in either layout.
TEST_F(OverviewTabTest, WithoutFilesTheEmptyStateFillsTheTabEvenWithASummary) {
  for (int width : {1280, 600}) {
    OverviewTab tab;
    tab.setContent({}, QStringLiteral("# An old summary"), false, actions(true));
    show(tab, width);
    EXPECT_TRUE(tab.showsEmptyState()) << width;
    ASSERT_TRUE(tab.emptyState());
    EXPECT_TRUE(tab.emptyState()->isVisibleTo(&tab));
    EXPECT_FALSE(tab.regenerateButton()->isVisibleTo(&tab));
    // The empty state's zone uploads and takes drops.
    QTest::mouseClick(tab.emptyState()->dropZone(), Qt::LeftButton);
    DesktopDrag(&tab, centreIn(&tab, tab.emptyState()->dropZone()), kTwoFiles).drop();
    EXPECT_EQ(calls, (QStringList{"upload", "dropped /tmp/b plan.pdf,/tmp/a.xlsx"})) << width;
    calls.clear();
  }
}

// Regenerating wins over any text, then comes a summary with visible text, then "none". A summary
// of two spaces falls through to "none". Only regenerating hides the button.
TEST_F(OverviewTabTest, TheSummaryCardShowsTheFirstCaseThatHolds) {
  struct Case {
    std::optional<QString> summary;
    bool regenerating;
    QString shown;
    bool regenerate;
  };
  const QList<Case> cases{{QStringLiteral("Old text"), true, QStringLiteral("regenerating"), false},
                          {std::nullopt, true, QStringLiteral("regenerating"), false},
                          {QStringLiteral("Old text"), false, QStringLiteral("summary"), true},
                          {QStringLiteral("  "), false, QStringLiteral("none"), true},
                          {std::nullopt, false, QStringLiteral("none"), true}};
  // One tab takes all the cases in turn, so each setContent() must also replace what the case
  // before it left on screen.
  OverviewTab tab;
  show(tab, 1280);
  for (const Case& c : cases) {
    tab.setContent({overviewFile("f1")}, c.summary, c.regenerating, actions(true));
    EXPECT_EQ(tab.summaryCase(), c.shown);
    EXPECT_EQ(tab.regenerateButton()->isVisibleTo(&tab), c.regenerate);
  }
  // The last case is not regenerating, so the button is visible here. Nothing else was clicked,
  // which leaves a single call.
  tab.regenerateButton()->click();
  EXPECT_EQ(calls, QStringList{"regenerate"});
}

// With only the open and download handlers set, no upload strip is created and the editing buttons
// stay hidden at both widths.
TEST_F(OverviewTabTest, AReaderSeesNoEditingControlsAndTilesOfferOnlyDownload) {
  for (int width : {1280, 600}) {
    OverviewTab tab;
    tab.setContent({overviewFile("f1"), overviewFile("f2")}, QStringLiteral("Text"), false, actions(false));
    show(tab, width);
    EXPECT_FALSE(tab.uploadStrip());
    EXPECT_FALSE(tab.fromFilesButton()->isVisibleTo(&tab));
    EXPECT_FALSE(tab.fromRecordsButton()->isVisibleTo(&tab));
    EXPECT_FALSE(tab.addFilesButton()->isVisibleTo(&tab));
    EXPECT_FALSE(tab.uploadMoreButton()->isVisibleTo(&tab));
    EXPECT_FALSE(tab.regenerateButton()->isVisibleTo(&tab));
    // The drag climbs from the tile up to the tab and finds nobody to accept it, so there is no
    // target and no highlight.
    DesktopDrag drag(&tab, centreIn(&tab, tab.tiles()[0]), kTwoFiles);
    EXPECT_FALSE(drag.target());
    EXPECT_FALSE(tab.fileDropArea()->isDragging());
    ASSERT_EQ(tab.tiles().size(), 2);
    EXPECT_EQ(tab.tiles()[0]->menuEntries(), QStringList{"Download"});
    tab.tiles()[1]->choose(QStringLiteral("Download"));
    QTest::mouseClick(tab.tiles()[0], Qt::LeftButton);
    // The menu choice on the second tile comes first, then the click on the first tile, which
    // opens its file.
    EXPECT_EQ(calls, (QStringList{"download f2", "open f1"})) << width;
    calls.clear();
  }
}

// Two files are needed to show that a menu acts on the file of its own tile: "Reindex" is chosen
// on f1, "Delete" and "Download" on f2.
TEST_F(OverviewTabTest, AnEditorsTileMenuCallsTheFileHandlers) {
  OverviewTab tab;
  tab.setContent({overviewFile("f1"), overviewFile("f2")}, std::nullopt, false, actions(true));
  show(tab, 1280);
  ASSERT_EQ(tab.tiles().size(), 2);
  EXPECT_EQ(tab.tiles()[0]->menuEntries(), (QStringList{"Reindex", "Download", "Delete"}));
  tab.tiles()[0]->choose(QStringLiteral("Reindex"));
  tab.tiles()[1]->choose(QStringLiteral("Delete"));
  tab.tiles()[1]->choose(QStringLiteral("Download"));
  EXPECT_EQ(calls, (QStringList{"reindex f1", "delete f2", "download f2"}));
}

// Each item's data is the same word that its handler records, so one expected list serves both the
// menu order and the calls made when the items are triggered in turn.
TEST_F(OverviewTabTest, TheNarrowAddFilesMenuListsUploadFirst) {
  struct Case {
    bool files;
    bool records;
    QStringList values;
  };
  for (const Case& c : {Case{true, true, {"upload", "files", "records"}}, Case{true, false, {"upload", "files"}},
                        Case{false, true, {"upload", "records"}}}) {
    OverviewTab tab;
    OverviewTabActions a = actions(true);
    // Taking a handler away must remove its menu item and leave the others in their order.
    if (!c.files) a.onAppendFromFiles = {};
    if (!c.records) a.onAppendFromRecords = {};
    tab.setContent({overviewFile("f1")}, std::nullopt, false, a);
    show(tab, 600);
    ASSERT_TRUE(tab.addFilesButton()->isVisibleTo(&tab));
    EXPECT_EQ(tab.addFilesButton()->toolTip(), QStringLiteral("Add files"));
    EXPECT_FALSE(tab.uploadMoreButton()->isVisibleTo(&tab));
    QStringList values;
    QList<QAction*> items = tab.addFilesButton()->menu()->actions();
    for (QAction* item : items) values << item->data().toString();
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Upload Files"));
    for (QAction* item : items) item->trigger();
    EXPECT_EQ(calls, c.values);
    calls.clear();
  }
  // With the upload alone the header has "Upload More Files".
  OverviewTab tab;
  OverviewTabActions a = actions(true);
  a.onAppendFromFiles = {};
  a.onAppendFromRecords = {};
  tab.setContent({overviewFile("f1")}, std::nullopt, false, a);
  show(tab, 600);
  EXPECT_FALSE(tab.addFilesButton()->isVisibleTo(&tab));
  ASSERT_TRUE(tab.uploadMoreButton()->isVisibleTo(&tab));
  tab.uploadMoreButton()->click();
  EXPECT_EQ(calls, QStringList{"upload"});
}

TEST_F(OverviewTabTest, DropsOnTheFileAreaAreHandledOnceAndTheHighlightFollowsTheDrag) {
  for (int width : {1280, 600}) {
    OverviewTab tab;
    tab.setContent({overviewFile("f1")}, std::nullopt, false, actions(true));
    show(tab, width);
    ASSERT_TRUE(tab.uploadStrip());
    // The strip refuses drops here because the area around it takes them. If both did, one drop
    // could be handled twice.
    EXPECT_FALSE(tab.uploadStrip()->acceptDrops());
    // On the strip: the area takes the drop.
    DesktopDrag onStrip(&tab, centreIn(&tab, tab.uploadStrip()), kTwoFiles);
    EXPECT_EQ(onStrip.target(), tab.fileDropArea());
    EXPECT_TRUE(tab.fileDropArea()->isDragging());
    EXPECT_FALSE(tab.uploadStrip()->isDragging());
    onStrip.drop();
    EXPECT_FALSE(tab.fileDropArea()->isDragging());
    // Over a tile, leaving without a drop.
    DesktopDrag away(&tab, centreIn(&tab, tab.tiles()[0]), kTwoFiles);
    EXPECT_TRUE(tab.fileDropArea()->isDragging());
    away.leave();
    EXPECT_FALSE(tab.fileDropArea()->isDragging());
    // An empty drop reaches the callback too.
    DesktopDrag(&tab, centreIn(&tab, tab.tiles()[0]), kNoLocalFile).drop();
    // Leaving recorded nothing, so only the two drops are listed.
    EXPECT_EQ(calls, (QStringList{"dropped /tmp/b plan.pdf,/tmp/a.xlsx", "dropped "})) << width;
    calls.clear();
  }
  // Without a drop callback the strip is the drop target and opens the picker.
  OverviewTab tab;
  OverviewTabActions a = actions(true);
  // Now the roles swap: the area refuses drops and the strip accepts them, and since it has no
  // drop callback it opens the picker, recorded as "upload".
  a.onFilesDropped = {};
  tab.setContent({overviewFile("f1")}, std::nullopt, false, a);
  show(tab, 1280);
  EXPECT_FALSE(tab.fileDropArea()->acceptDrops());
  DesktopDrag onStrip(&tab, centreIn(&tab, tab.uploadStrip()), kTwoFiles);
  EXPECT_EQ(onStrip.target(), tab.uploadStrip());
  onStrip.drop();
  EXPECT_EQ(calls, QStringList{"upload"});
}

// The file pane starts with 0.4 of the width. A divider the user has moved must survive new
// content and a trip through the narrow layout, but must not carry over to another tab.
TEST_F(OverviewTabTest, TheSplitStartsAtFortySixtyAndKeepsAMovedDivider) {
  auto fileShare = [](OverviewTab& tab) {
    const QList<int> sizes = tab.splitter()->sizes();
    return double(sizes[0]) / (sizes[0] + sizes[1]);
  };
  OverviewTab tab;
  tab.setContent({overviewFile("f1")}, std::nullopt, false, actions(true));
  show(tab, 1280);
  EXPECT_NEAR(fileShare(tab), 0.4, 0.01);
  // The panes' minimums are a fifth and a quarter of the width.
  EXPECT_EQ(tab.fileDropArea()->minimumWidth(), 256);
  EXPECT_EQ(tab.splitter()->widget(1)->minimumWidth(), 320);
  // The user drags the divider 200 px to the right (the handle follows, so it is released at
  // its own grip).
  QWidget* handle = tab.splitter()->handle(1);
  // In a QSplitter handle(1) is the one between the first two panes; handle(0) is always hidden.
  const QPoint grip(handle->width() / 2, 100);
  QTest::mousePress(handle, Qt::LeftButton, {}, grip);
  QTest::mouseMove(handle, grip + QPoint(200, 0));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, grip);
  const QList<int> moved = tab.splitter()->sizes();
  // The start is 0.4 of 1280, which is 512, and the drag adds 200. The tolerance leaves room for
  // the handle and rounding.
  EXPECT_NEAR(moved[0], 512 + 200, 8);
  tab.setContent({overviewFile("f1"), overviewFile("f2")}, QStringLiteral("New"), false, actions(true));
  QApplication::processEvents();
  EXPECT_EQ(tab.splitter()->sizes(), moved);
  // 600 is below the 768 limit, so this switches to the narrow layout; going back to 1280 must
  // restore the moved divider.
  tab.resize(600, 700);
  QApplication::processEvents();
  EXPECT_FALSE(tab.isDesktopLayout());
  tab.resize(1280, 700);
  QApplication::processEvents();
  EXPECT_NEAR(tab.splitter()->sizes()[0], moved[0], 2);

  // A second tab at the same width starts at 0.4 again while the first one still holds its moved
  // divider.
  OverviewTab fresh;
  fresh.setContent({overviewFile("f1")}, std::nullopt, false, actions(true));
  show(fresh, 1280);
  EXPECT_NEAR(fileShare(fresh), 0.4, 0.01);
}

}  // namespace
