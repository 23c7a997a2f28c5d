#include "kestrova/screens/assessments/widgets/main_content.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/text/markdown_rich_editor_controller.h"
#include "kestrova/screens/assessments/handlers/data_converter.h"
#include "kestrova/screens/assessments/line_items/line_item_handler.h"
#include "kestrova/screens/assessments/line_items/line_item_total_bar.h"
#include "kestrova/screens/assessments/measurement/bounding_box_overlay.h"
#include "kestrova/screens/assessments/widgets/damage_item_input_dialog.h"
#include "kestrova/screens/assessments/widgets/damage_tags.h"
#include "kestrova/screens/assessments/widgets/enlarged_main_content_dialog.h"
#include "kestrova/screens/assessments/widgets/image_viewer.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/services/providers/assessment_detail_provider.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/line_items_provider.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/widgets/cached_s3_image_widget.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

// A host window that feeds a MainContent from a real workspace controller, the way the
// workspace screen does, and records what the pane reports.
class MainContentTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    standin().processing().setEnabled(false);
    container().set(assessmentDetailTimingsProvider,
                    AssessmentDetailTimings{std::chrono::milliseconds(50), std::chrono::milliseconds(40)});
    // The neighbours are one shared, changeable set of factories. They are saved before the line
    // item ones are installed, so TearDown can put back exactly what was there, even after a test
    // has swapped a factory.
    saved_ = workspaceNeighbours();
    lineitems::installLineItemNeighbours();
    signInToDashboard();
  }
  // The order matters. Open dialogs are closed first, while the pane under them still exists. The
  // subscription is dropped before the host, because its callback feeds the pane, which dies with
  // the host.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    }
    settle();
    hold_ = {};
    host_.reset();
    workspaceNeighbours() = saved_;
    ShellTest::TearDown();
  }

  // An assessment Ann owns.
  void putAssessment(const std::string& id) {
    standin().store().put("assessments", id, brenk::Json{{"id", id}, {"name", "Assessment " + id}});
    const auto user = standin().store().get("users", "u-ann");
    ASSERT_TRUE(user);
    // Ownership is a record of its own, linking the user to the assessment, and is stored under
    // the id made for it.
    const brenk::Json role = standin::routes::newRole(*user, "OWNER", "ASSESSMENT", "assessment", brenk::Json{{"id", id}});
    standin().store().put("assessment-user-roles", role["id"].get<std::string>(), role);
  }
  // The photo always belongs to "a1". Without a location the key is left out altogether, which is
  // not the same as storing an empty text.
  void putImage(const std::string& id, std::optional<std::string> location) {
    brenk::Json image{{"id", id}, {"name", "Photo " + id}, {"assessment", {{"id", "a1"}}}, {"status", "SUCCEEDED"}};
    if (location) image["location"] = *location;
    standin().store().put("assessment-images", id, image);
  }
  // A line item of "a1" with its cost; `fields` adds the photo, file or parent.
  void putLineItem(const std::string& id, double cost, brenk::Json fields = brenk::Json::object()) {
    brenk::Json item{{"id", id}, {"name", "Item " + id}, {"assessment", {{"id", "a1"}}}, {"cost", cost}};
    // The extra fields are written last, so they replace a default of the same name.
    for (auto it = fields.begin(); it != fields.end(); ++it) item[it.key()] = it.value();
    standin().store().put("line-items", id, item);
  }

  // Follows `id_`, so it means the assessment last opened with open().
  AssessmentDetailController& controller() { return container().notifier(assessmentDetailControllerProvider(id_)); }

  // Loads the assessment, selects `imageId` (the first photo when empty) and shows the pane
  // `width` wide, fed at every change of the controller.
  MainContent& open(const QString& id, int width = 1200, const QString& imageId = {}) {
    id_ = id;
    host_ = std::make_unique<QWidget>();
    host_->setObjectName(QStringLiteral("mainContentHost"));
    auto* layout = new QVBoxLayout(host_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The host owns the pane; `content_` only points to it and must not be used once the host is
    // gone.
    content_ = new MainContent(container(), host_.get());
    layout->addWidget(content_);
    // Listening starts before the load, so the pane also gets the states passed through while
    // loading. feed() skips those without a selected photo.
    hold_ = container().listen(assessmentDetailControllerProvider(id_), host_.get(),
                               [this](const AssessmentDetailState& state) { feed(state); });
    testsupport::runSync(controller().loadAssessment(brenk::Assessment(id_)));
    // An id that matches no photo selects nothing and leaves the selection the load made.
    if (!imageId.isEmpty()) {
      for (const ImagePtr& image : controller().state().images) {
        if (image->id == imageId) testsupport::runSync(controller().selectImage(image));
      }
    }
    feed(controller().state());
    host_->resize(width, 900);
    host_->show();
    // Tests read the scope right after this returns, so the line items must have arrived and the
    // pane must have had its turn to show them.
    EXPECT_TRUE(waitUntil([&] { return container().read(assessmentLineItemsProvider(id_)).hasValue(); }));
    settle();
    return *content_;
  }
  // Does the workspace's part: turns a controller state into the pane's inputs. Nothing is fed
  // without a pane or a selected photo, as the photo is dereferenced below.
  void feed(const AssessmentDetailState& state) {
    if (!content_ || !state.selectedImage) return;
    MainContentInputs in;
    in.assessmentId = id_;
    in.images = state.images;
    in.selectedImage = state.selectedImage;
    in.damageItems = state.damageItems;
    in.selectedDamageItem = state.selectedDamageItem;
    in.damageTags = DataConverter::convertToDamageTagList(state.damageItems);
    in.selectedDamageTag = DataConverter::getSelectedDamageTag(state.selectedDamageItem, state.damageItems);
    in.imageData = DataConverter::convertToImageData(*state.selectedImage);
    in.title = state.selectedImage->location ? *state.selectedImage->location + QStringLiteral(" (All items in this location)")
                                             : state.selectedImage->name;
    in.processingStatus = state.processingStatus;
    // The callbacks that matter write a short text into `events_`, so one comparison checks both
    // what was reported and in which order. The others do nothing.
    in.onDamageTagSelected = [this](DamageTag tag) { events_ << QStringLiteral("tag:%1").arg(tag.index); };
    in.onDamageTagDetails = [](DamageTag) {};
    in.onDamageTagDelete = [](DamageTag) {};
    in.onLineItemSelected = [this](LineItemPtr item) { events_ << QStringLiteral("lineItem:") + item->id; };
    in.onSelectionTypeChanged = [this](SelectionType type) {
      events_ << QStringLiteral("type:%1").arg(type == SelectionType::lineItem ? "lineItem" : "other");
    };
    in.onDeleteLineItem = [](LineItemPtr) -> QCoro::Task<> { co_return; };
    in.onAddLineItem = [](LineItemPtr) -> QCoro::Task<> { co_return; };
    in.onAddChildLineItem = [](LineItemPtr, LineItemPtr) -> QCoro::Task<> { co_return; };
    in.onNewDamageBox = [this](QList<double> box) {
      events_ << QStringLiteral("box:%1,%2,%3,%4").arg(box[0]).arg(box[1]).arg(box[2]).arg(box[3]);
    };
    // The pane and its enlarged view each hand over their own way to leave box mode, and the
    // latest one replaces the one before. The counter lets a test wait for a handover, which the
    // function alone would not show.
    in.onRegisterExitBoxMode = [this](std::function<void()> exit) {
      ++registrations_;
      exitBoxMode_ = std::move(exit);
    };
    // Only records the request. The photo is not really switched, so the pane goes on showing the
    // same one after a "switch:" event.
    in.onSwitchImage = [this](ImagePtr image) -> QCoro::Task<> {
      events_ << QStringLiteral("switch:") + image->id;
      co_return;
    };
    content_->setInputs(std::move(in));
  }
  // A drag across the overlay of `viewer`, in the overlay's coordinates.
  static void drawBox(ImageViewer* viewer, QPoint from, QPoint to) {
    BoundingBoxOverlay* overlay = viewer->overlay();
    QTest::mousePress(overlay, Qt::LeftButton, {}, from);
    QTest::mouseMove(overlay, (from + to) / 2);
    QTest::mouseMove(overlay, to);
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, to);
  }
  // Can return null if the view never opens: a fatal assertion is not possible in a function that
  // returns a value, so callers assert on the result.
  EnlargedMainContentDialog* openEnlarged() {
    content_->maximizeButton()->click();
    EXPECT_TRUE(waitUntil([&] { return content_->enlargedDialog() && content_->enlargedDialog()->isVisible(); }));
    settle();
    return content_->enlargedDialog();
  }
  // Writes nothing unless the directory is set in the environment. The screenshot test then still
  // runs its checks.
  void grab(QWidget& widget, const QString& name) {
    const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
  }
  // The demo photo assessment, its pictures read from the stand-in's object storage.
  void seedDemoPhotos() {
    const auto user = standin().store().get("users", "u-ann");
    ASSERT_TRUE(user);
    standin::seedDemoWorkspace(standin(), *user);
    // Set again after the seeding, so processing is off from here on whatever the seeding did.
    standin().processing().setEnabled(false);
    useStandinStorage();
  }

  QString id_;
  std::unique_ptr<QWidget> host_;
  // Owned by the host, or by the application's window in the workspace test. Null makes feed() do
  // nothing.
  MainContent* content_ = nullptr;
  brenk::ProviderSubscription hold_;
  WorkspaceNeighbours saved_;
  QStringList events_;
  int registrations_ = 0;
  std::function<void()> exitBoxMode_;
};

QStringList lineItemIds(const QList<LineItemPtr>& items) {
  QStringList ids;
  for (const LineItemPtr& item : items) ids << item->id;
  return ids;
}

}  // namespace

TEST_F(MainContentTest, TheScopeCountsTopLevelItemsWhileTheBarCountsNestedOnesAndNarrowWindowsHaveNoBar) {
  putAssessment("a1");
  putImage("i1", " Kitchen ");
  putImage("i2", "Kitchen");
  putImage("i3", "kitchen");
  // The group costs as much as its two children together, 10 + 20 = 30. A bar that added parents
  // and children up would show 60 and not 30.
  putLineItem("group", 30, {{"assessmentImage", {{"id", "i2"}}}, {"orderKey", 1}});
  putLineItem("child-1", 10, {{"assessmentImage", {{"id", "i2"}}}, {"parentLineItem", {{"id", "group"}}}});
  putLineItem("child-2", 20, {{"assessmentImage", {{"id", "i2"}}}, {"parentLineItem", {{"id", "group"}}}});
  putLineItem("other-case", 5, {{"assessmentImage", {{"id", "i3"}}}});
  putLineItem("on-file", 7, {{"assessmentFile", {{"id", "f1"}}}});
  MainContent& pane = open(QStringLiteral("a1"), 1200, QStringLiteral("i1"));

  ASSERT_TRUE(waitUntil([&] { return !pane.shownLineItems().isEmpty(); }));
  EXPECT_EQ(lineItemIds(pane.shownLineItems()), QStringList{"group"});
  EXPECT_EQ(pane.scopeHeader()->text(), "Scope of Works (1)");
  auto* bar = qobject_cast<lineitems::LineItemTotalBar*>(pane.stickyTotalBar());
  ASSERT_TRUE(bar);
  // Three items are the group and its two children, while the header above counts the group alone.
  // Neither the photo in lower case nor the file adds its 5 or 7 dollars.
  EXPECT_TRUE(bar->summaryText().startsWith("3 items • $30.00 total")) << bar->summaryText().toStdString();

  // An assessment-level item joins after the location's; the bar follows the reload.
  putLineItem("general", 4, {{"orderKey", 2}});
  notifyLineItemsChanged(container(), QStringLiteral("a1"));
  ASSERT_TRUE(waitUntil([&] { return pane.shownLineItems().size() == 2; }));
  EXPECT_EQ(lineItemIds(pane.shownLineItems()), (QStringList{"group", "general"}));
  EXPECT_EQ(pane.scopeHeader()->text(), "Scope of Works (2)");
  // Looked up again, because the reload may have put a new bar in place of the old one.
  bar = qobject_cast<lineitems::LineItemTotalBar*>(pane.stickyTotalBar());
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->summaryText().startsWith("4 items • $34.00 total")) << bar->summaryText().toStdString();

  // The bar is missing at 700 and back at 800, while the header keeps its count. The bar depends
  // on the width, the list does not.
  host_->resize(700, 900);
  settle();
  EXPECT_EQ(pane.stickyTotalBar(), nullptr);
  EXPECT_EQ(pane.scopeHeader()->text(), "Scope of Works (2)");
  host_->resize(800, 900);
  settle();
  EXPECT_NE(pane.stickyTotalBar(), nullptr);
}

TEST_F(MainContentTest, AnEmptyOrFailedScopeShowsNoItemsAndNoBar) {
  putAssessment("a1");
  putImage("i1", std::nullopt);
  // This item hangs on a photo other than the shown one, so it is neither in the location nor at
  // assessment level.
  putLineItem("elsewhere", 5, {{"assessmentImage", {{"id", "i9"}}}});
  MainContent& pane = open(QStringLiteral("a1"));
  EXPECT_EQ(pane.scopeHeader()->text(), "Scope of Works (0)");
  EXPECT_EQ(pane.stickyTotalBar(), nullptr);
  standin().injectStatus("GET", "/go-api/assessments/a1/line-items-tree", 500, R"({"detail":"down"})", -1);
  // A reload that worked would show this assessment-level item and count 1. The header staying at
  // 0 therefore shows that the failed load was taken as an empty scope.
  putLineItem("general", 4);
  notifyLineItemsChanged(container(), QStringLiteral("a1"));
  ASSERT_TRUE(waitUntil([&] { return container().read(assessmentLineItemsProvider(QStringLiteral("a1"))).hasError(); }));
  settle();
  EXPECT_EQ(pane.scopeHeader()->text(), "Scope of Works (0)");
  EXPECT_EQ(pane.stickyTotalBar(), nullptr);
}

TEST_F(MainContentTest, TheListGetsTheSelectionsHighlightAndATapSelectsOnlyAfterThatFrame) {
  putAssessment("a1");
  putImage("i1", std::string("Kitchen"));
  putImage("i2", std::string("Kitchen"));
  putLineItem("li-1", 10, {{"assessmentImage", {{"id", "i1"}}}});
  putLineItem("li-2", 10, {{"assessmentImage", {{"id", "i2"}}}});
  standin().store().put("damage-items", "d2",
                        brenk::Json{{"id", "d2"},
                                    {"name", "Damage d2"},
                                    {"assessment", {{"id", "a1"}}},
                                    {"assessmentImage", {{"id", "i2"}}},
                                    {"boundingBox", {10, 10, 40, 40}},
                                    {"lineItems", {{{"id", "li-2"}}}}});
  QList<LineItemListInputs> lists;
  // Replaces the list's factory with one that keeps the inputs and returns an empty widget. It has
  // to be in place before open() builds the pane; the last entry is what the current list was
  // given.
  workspaceNeighbours().lineItemList = [&lists](brenk::ProviderContainer&, LineItemListInputs inputs, QWidget* parent) {
    lists << inputs;
    return new QWidget(parent);
  };
  MainContent& pane = open(QStringLiteral("a1"), 1200, QStringLiteral("i1"));
  ASSERT_TRUE(waitUntil([&] { return !controller().state().damageItems.isEmpty(); }));
  ASSERT_FALSE(lists.isEmpty());
  // Both items are listed although only the first is on the shown photo, as the two photos share
  // the location "Kitchen".
  EXPECT_EQ(lineItemIds(lists.last().items), (QStringList{"li-1", "li-2"}));
  EXPECT_TRUE(lists.last().highlightedIds.isEmpty());
  EXPECT_TRUE(lists.last().onAddChild);

  // The selected item lies on the other photo of the location: its box is not drawn here,
  // but its line items are highlighted in its colour.
  const DamageItemPtr d2 = controller().state().damageItems.first();
  controller().selectDamageItem(d2);
  settle();
  EXPECT_EQ(lists.last().highlightedIds, QSet<QString>{"li-2"});
  ASSERT_TRUE(lists.last().highlightColor);
  EXPECT_EQ(*lists.last().highlightColor, d2->color());
  // The box filter goes by photo and the highlight by location. The damage item lies on "i2" while
  // "i1" is shown, so the viewer gets neither the selection nor a box.
  EXPECT_EQ(pane.imageViewer()->inputs().selectedDamageItem, nullptr);
  EXPECT_TRUE(pane.imageViewer()->inputs().damageItems.isEmpty());

  const LineItemPtr tapped = lists.last().items.first();
  lists.last().onItemSelected(tapped);
  // Nothing is reported inside the tap itself. The item and then the selection type follow after
  // the frame, and asking for details takes the same course.
  EXPECT_TRUE(events_.isEmpty());
  settle();
  EXPECT_EQ(events_, (QStringList{"lineItem:li-1", "type:lineItem"}));
  events_.clear();
  lists.last().onDetails(tapped);
  EXPECT_TRUE(events_.isEmpty());
  settle();
  EXPECT_EQ(events_, (QStringList{"lineItem:li-1", "type:lineItem"}));
}

TEST_F(MainContentTest, ATagOfAnotherPhotoAsksForThatPhotoFirstAndAnUnknownIndexOnlySelects) {
  putAssessment("a1");
  putImage("i1", std::string("Kitchen"));
  putImage("i2", std::string("Kitchen"));
  for (const std::string image : {"i1", "i2"}) {
    standin().store().put("damage-items", "d-" + image,
                          brenk::Json{{"id", "d-" + image},
                                      {"name", "Damage " + image},
                                      {"assessment", {{"id", "a1"}}},
                                      {"assessmentImage", {{"id", image}}}});
  }
  MainContent& pane = open(QStringLiteral("a1"), 1200, QStringLiteral("i1"));
  ASSERT_TRUE(waitUntil([&] { return pane.inputs().damageItems.size() == 2; }));
  // A tag whose index lies outside the items (a host's stale tag) switches nothing.
  MainContentInputs in = pane.inputs();
  // There are two damage items, so index 7 addresses none of them. The pane must not look up a
  // photo for it, but still reports the tag.
  DamageTag stale;
  stale.index = 7;
  stale.id = QStringLiteral("gone");
  stale.name = QStringLiteral("Gone");
  in.damageTags << stale;
  // Set on the pane directly, past feed(), so it lasts until the controller's next change feeds
  // the pane again.
  pane.setInputs(in);
  // The index is read from the tags because the order in which the service returns the two items
  // is not set here.
  const auto indexOf = [&](const QString& id) {
    for (const DamageTag& tag : pane.inputs().damageTags) {
      if (tag.id == id) return tag.index;
    }
    return -1;
  };
  const struct {
    QString id;
    QStringList events;
  } cases[] = {
      {"d-i1", {QStringLiteral("tag:%1").arg(indexOf("d-i1"))}},
      {"d-i2", {"switch:i2", QStringLiteral("tag:%1").arg(indexOf("d-i2"))}},
      {"gone", {"tag:7"}},
  };
  for (const auto& c : cases) {
    events_.clear();
    auto* view = qobject_cast<DamageTags*>(pane.damageTagsView());
    ASSERT_TRUE(view);
    // The view is fetched and searched by id for each case. If no card matched, no event would be
    // recorded and the comparison would fail.
    for (DamageTagCard* card : view->cards()) {
      if (card->tag().id == c.id) QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(6, 6));
    }
    settle();
    EXPECT_EQ(events_, c.events) << c.id.toStdString();
  }
}

TEST_F(MainContentTest, BoxModesOfThePaneAndTheEnlargedViewAreIndependentAndTheExitOperationComesBack) {
  seedDemoPhotos();
  MainContent& pane = open(QStringLiteral("demo-photos"), 1200, QStringLiteral("demo-photos-kitchen-ceiling"));
  // The counter tells whose exit operation is held: 1 for the pane, 2 once the enlarged view has
  // opened, 3 when the pane has taken it back.
  ASSERT_TRUE(waitUntil([&] { return registrations_ == 1; }));
  EXPECT_FALSE(pane.boxMode());
  EXPECT_EQ(pane.boxModeToggle()->toolTip(), "Add Damage Box");
  pane.boxModeToggle()->click();
  EXPECT_TRUE(pane.boxMode());
  EXPECT_EQ(pane.boxModeToggle()->toolTip(), "Exit Box Mode");
  // The pane's mode changes with the click, but the overlay gets it later with the viewer's next
  // inputs.
  ASSERT_TRUE(waitUntil([&] { return pane.imageViewer()->overlay()->boxCreationMode(); }));

  EnlargedMainContentDialog* enlarged = openEnlarged();
  ASSERT_TRUE(enlarged);
  ASSERT_TRUE(waitUntil([&] { return registrations_ == 2; }));
  EXPECT_FALSE(enlarged->boxMode());
  enlarged->boxModeToggle()->click();
  EXPECT_TRUE(enlarged->boxMode());
  EXPECT_TRUE(pane.boxMode());
  // The host's exit operation is now the enlarged view's: it leaves the pane's mode alone.
  exitBoxMode_();
  EXPECT_FALSE(enlarged->boxMode());
  EXPECT_TRUE(pane.boxMode());
  // The enlarged view is closed with its mode on again, to show that closing it does not touch the
  // pane's mode.
  enlarged->boxModeToggle()->click();
  enlarged->closeButton()->click();
  settle();
  EXPECT_TRUE(pane.boxMode());
  // Closed, the view gives the operation back; the old one does nothing any more.
  ASSERT_TRUE(waitUntil([&] { return registrations_ == 3; }));
  ASSERT_TRUE(waitUntil([&] { return pane.enlargedDialog() == nullptr; }));
  exitBoxMode_();
  EXPECT_FALSE(pane.boxMode());
}

TEST_F(MainContentTest, TheEnlargedViewFollowsTheControllersItemsForTagsBoxesAndTheActiveItem) {
  seedDemoPhotos();
  MainContent& pane = open(QStringLiteral("demo-photos"), 1200, QStringLiteral("demo-photos-kitchen-ceiling"));
  ASSERT_TRUE(waitUntil([&] { return controller().state().damageItems.size() == 3; }));
  EnlargedMainContentDialog* enlarged = openEnlarged();
  ASSERT_TRUE(enlarged);
  // Tags and boxes have different reach: the tags cover the damage items of the whole assessment,
  // the boxes those of the shown photo.
  EXPECT_EQ(enlarged->imageViewer()->inputs().damageItems.size(), 2);  // the ceiling's two boxes
  // An item created elsewhere shows up as a tag and a box, and tags address the new list.
  standin().store().put("damage-items", "demo-photos-damage-new",
                        brenk::Json{{"id", "demo-photos-damage-new"},
                                    {"name", "New stain"},
                                    {"policyPayoutType", "SUDDEN"},
                                    {"assessment", {{"id", "demo-photos"}}},
                                    {"assessmentImage", {{"id", "demo-photos-kitchen-bench"}}},
                                    {"boundingBox", {5, 5, 20, 20}}});
  // The store was changed behind the controller's back, so it has to be told to read the items
  // again. With the new one there are four tags, but still two boxes, since it lies on another
  // photo.
  testsupport::runSync(controller().refreshDamageItems());
  settle();
  ASSERT_EQ(controller().state().damageItems.size(), 4);
  auto* tags = qobject_cast<DamageTags*>(enlarged->damageTagsView());
  ASSERT_TRUE(tags);
  ASSERT_EQ(tags->cards().size(), 4);
  EXPECT_EQ(enlarged->imageViewer()->inputs().damageItems.size(), 2);
  for (DamageTagCard* card : tags->cards()) {
    if (card->tag().id != "demo-photos-damage-new") continue;
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    EXPECT_EQ(events_, (QStringList{"switch:demo-photos-kitchen-bench", QStringLiteral("tag:%1").arg(card->tag().index)}));
  }
  // The active box follows the controller's selection, on the shown photo only.
  for (const DamageItemPtr& item : controller().state().damageItems) {
    controller().selectDamageItem(item);
    settle();
    const bool onShown = item->assessmentImage && item->assessmentImage->id == "demo-photos-kitchen-ceiling";
    // Going through the items in turn also checks that the active box is cleared again when the
    // selection moves to an item on another photo.
    EXPECT_EQ(enlarged->imageViewer()->inputs().selectedDamageItem, onShown ? item : nullptr) << item->id.toStdString();
  }
  // The pane keeps its own view of the photo meanwhile.
  EXPECT_FALSE(pane.boxMode());
}

namespace {

// Records the box mode of the enlarged view at the moment an input dialog shows.
class InputDialogWatch : public QObject {
 public:
  std::function<bool()> boxModeNow;
  QList<bool> modesAtShow;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<DamageItemInputDialog*>(watched) && boxModeNow) {
      modesAtShow << boxModeNow();
    }
    // False lets the event go on to its receiver, so watching does not change what happens.
    return false;
  }
};

// A dialog that has been closed but not yet deleted is passed over, so null means that none is
// open and can be waited for.
DamageItemInputDialog* openInputDialog() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<DamageItemInputDialog*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

}  // namespace

TEST_F(MainContentTest, InTheWorkspaceABoxDrawnEnlargedEndsThatModeBeforeTheDialogAndACreatedOneEndsThePanes) {
  putAssessment("a1");
  putImage("i1", std::nullopt);
  router().go(QStringLiteral("/assessments/a1"));
  MainContent* pane = nullptr;
  // The route builds the screen and loads the photo over several turns. The pane is searched for
  // again at each try until it is visible and has a selected photo.
  ASSERT_TRUE(waitUntil([&] {
    pane = window().findChild<MainContent*>();
    return pane && pane->isVisible() && pane->inputs().selectedImage;
  }));
  settle();
  // Lets openEnlarged() work on the workspace's pane. The fixture's host and subscription stay
  // unused, so the inputs come from the real screen.
  content_ = pane;

  EnlargedMainContentDialog* enlarged = openEnlarged();
  ASSERT_TRUE(enlarged);
  InputDialogWatch watch;
  watch.boxModeNow = [enlarged] { return enlarged->boxMode(); };
  qApp->installEventFilter(&watch);
  enlarged->boxModeToggle()->click();
  ASSERT_TRUE(waitUntil([&] { return enlarged->imageViewer()->overlay()->boxCreationMode(); }));
  drawBox(enlarged->imageViewer(), {40, 30}, {240, 200});
  ASSERT_TRUE(waitUntil([] { return openInputDialog() != nullptr; }));
  // One entry means the dialog was shown once, and false that the enlarged view had already left
  // box mode by then.
  EXPECT_EQ(watch.modesAtShow, QList<bool>{false});
  // Taken off before the enlarged view is closed, because the watch reads the mode through a plain
  // pointer to it.
  qApp->removeEventFilter(&watch);
  openInputDialog()->handleCancel();
  ASSERT_TRUE(waitUntil([] { return openInputDialog() == nullptr; }));
  EXPECT_FALSE(enlarged->boxMode());
  EXPECT_FALSE(pane->boxMode());
  enlarged->minimizeButton()->click();
  ASSERT_TRUE(waitUntil([&] { return pane->enlargedDialog() == nullptr; }));
  settle();

  // The pane's own mode stays on while its box is described, and the created item ends it.
  pane->boxModeToggle()->click();
  ASSERT_TRUE(waitUntil([&] { return pane->imageViewer()->overlay()->boxCreationMode(); }));
  drawBox(pane->imageViewer(), {40, 30}, {240, 200});
  ASSERT_TRUE(waitUntil([] { return openInputDialog() != nullptr; }));
  // In contrast to the enlarged view, the pane is still in box mode with the dialog open. It
  // leaves the mode only after the confirmed item has been sent.
  EXPECT_TRUE(pane->boxMode());
  openInputDialog()->nameField()->setText(QStringLiteral("Leak"));
  openInputDialog()->descriptionController()->setMarkdown(QStringLiteral("Water under the sink"));
  openInputDialog()->handleConfirm();
  ASSERT_TRUE(waitUntil([&] { return !standin().requests("POST", "/go-api/damage-items").empty(); }));
  EXPECT_TRUE(waitUntil([&] { return !pane->boxMode(); }));
  content_ = nullptr;
}

TEST_F(MainContentTest, ScreenshotsOfThePaneAndTheEnlargedViewInBothThemes) {
  seedDemoPhotos();
  for (const QString& tone : {QStringLiteral("light"), QStringLiteral("dark")}) {
    prefs_->setString(QStringLiteral("themeMode"), tone);
    // The stored preference is not followed by itself; refreshing the provider makes it read the
    // new theme before the pane is built.
    container().refresh(themeControllerProvider);
    settle();
    MainContent& pane = open(QStringLiteral("demo-photos"), 1200, QStringLiteral("demo-photos-kitchen-ceiling"));
    ASSERT_TRUE(waitUntil([&] { return controller().state().damageItems.size() == 3; }));
    controller().selectDamageItem(controller().state().damageItems.first());
    // Pictures arrive later than the inputs that name them, so a grab without this wait could show
    // an empty viewer.
    ASSERT_TRUE(waitUntil([&] { return !pane.imageViewer()->picture()->picture().isNull(); }));
    ASSERT_TRUE(waitUntil([&] { return pane.shownLineItems().size() == 3; }));
    settle();
    EXPECT_EQ(pane.imageViewer()->inputs().damageItems.size(), 2);
    grab(*host_, QStringLiteral("main_content_1200_") + tone);
    pane.scrollArea()->verticalScrollBar()->setValue(pane.scrollArea()->verticalScrollBar()->maximum());
    settle();
    grab(*host_, QStringLiteral("main_content_1200_scope_") + tone);
    pane.boxModeToggle()->click();
    host_->resize(700, 900);
    settle();
    EXPECT_EQ(pane.stickyTotalBar(), nullptr);
    grab(*host_, QStringLiteral("main_content_700_box_mode_") + tone);
    // The width is restored so the enlarged view opens over the wide pane, as in the other tests.
    host_->resize(1200, 900);
    settle();
    EnlargedMainContentDialog* enlarged = openEnlarged();
    ASSERT_TRUE(enlarged);
    ASSERT_TRUE(waitUntil([&] { return !enlarged->imageViewer()->picture()->picture().isNull(); }));
    settle();
    grab(*enlarged, QStringLiteral("enlarged_main_content_") + tone);
    enlarged->reject();
    settle();
    // The same order as in TearDown, since the next pass opens a new host in the other theme:
    // first the subscription, then the host, then the pointer into it.
    hold_ = {};
    host_.reset();
    content_ = nullptr;
  }
}
