#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/text/markdown_rich_editor_controller.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/handlers/damage_item_handler.h"
#include "kestrova/screens/assessments/handlers/data_converter.h"
#include "kestrova/screens/assessments/handlers/dialog_handler.h"
#include "kestrova/screens/assessments/widgets/damage_item_input_dialog.h"
#include "kestrova/screens/assessments/widgets/damage_item_details_view.h"
#include "kestrova/screens/assessments/widgets/damage_tags.h"
#include "kestrova/screens/assessments/widgets/delete_damage_item_dialog.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/providers/assessment_detail_test_support.h"
#include "tests/support/instant_animations.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// Keys come back in iteration order. The lists expected by the tests are not alphabetical, so they
// match only while Json keeps insertion order.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Returns the first visible top-level widget of type T, or null. Hidden dialogs are skipped, so
// one that has closed but still exists counts as gone. The order of topLevelWidgets() is not
// defined, so the result is clear only while at most one matching dialog is visible; with T =
// QDialog every dialog matches.
template <typename T>
T* openDialog() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

}  // namespace

class DamageItemDialogsTest : public testsupport::WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    // The theme manager is a process-wide singleton and the picture test leaves it on dark, so
    // each test starts by putting the light theme back.
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    // ToastCenter is shared by the whole process, while the lambda holds this fixture. Using
    // receiver_ as the context object ends the connection when the fixture is destroyed, so later
    // toasts cannot reach a dead test.
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &receiver_,
                     [this](ToastKind, const QString& text) { toasts_ << text; });
    // A width of 1200 gives the input dialog its wide layout; InputDialogFormRules uses a host 700
    // wide to get the narrow one.
    host_ = std::make_unique<QWidget>();
    host_->resize(1200, 800);
    host_->show();
  }
  void TearDown() override {
    // All dialogs are collected first and deleted afterwards, because deleting while walking could
    // remove widgets still to be visited. When a dialog takes an owned one with it, that QPointer
    // turns null and the later delete does nothing. The host and the base fixture go last, so no
    // dialog outlives what it was opened with.
    QList<QPointer<QDialog>> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QDialog*>(w)) dialogs << d;
    }
    for (const QPointer<QDialog>& d : dialogs) delete d.data();  // a dialog may own another
    host_.reset();
    WorkspaceTest::TearDown();
  }

  // Builds a new handler for photo assessment "a-1" on each call. In handler().showX(...) the
  // temporary dies at the end of the statement while the dialog stays open, so the dialog's
  // callbacks must not refer back to the handler object.
  DialogHandler handler() { return DialogHandler(host_.get(), container(), QStringLiteral("a-1"), 0); }

  void putItem(const std::string& id, const std::string& image, Json fields) {
    Json item{{"id", id}, {"assessment", {{"id", "a-1"}}}, {"assessmentImage", {{"id", image}}}};
    for (auto it = fields.begin(); it != fields.end(); ++it) item[it.key()] = it.value();
    standin().store().put("damage-items", id, item);
  }

  // Fills the open input dialog's name and description and confirms it.
  static void fillAndConfirm(DamageItemInputDialog* dialog, const QString& name, const QString& description) {
    dialog->nameField()->setText(name);
    dialog->descriptionController()->setMarkdown(description);
    // click() does nothing on a disabled button, so the dialog must not be locked by a rewrite at
    // this point.
    dialog->confirmButton()->click();
  }

  QObject receiver_;
  // Texts of the toasts in the order shown, whatever their kind. Checks on the exact size need a
  // clear() first if earlier steps have already shown some.
  QStringList toasts_;
  std::unique_ptr<QWidget> host_;
};

// The photo is handed over when the dialog opens, so a change of selection before the confirm must
// not move the item to the other photo. Afterwards the handler selects the original photo again.
TEST_F(DamageItemDialogsTest, ConfirmedBoxIsCreatedForItsPhotoWithTheTenKeysInOrder) {
  putAssessment("a-1");
  putImage("a-1", "img-1");
  putImage("a-1", "img-2");
  AssessmentDetailController& controller = loaded("a-1");
  ASSERT_EQ(controller.state().selectedImage->id, "img-1");
  const ImagePtr first = controller.state().selectedImage;
  int created = 0;
  handler().showDamageItemInputDialog({10, 20, 35, 60}, [&] { ++created; }, first);
  auto* dialog = openDialog<DamageItemInputDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->isEditMode());
  run(controller.selectImage(controller.state().images[1]));  // another photo meanwhile
  // Cleared after the switch to img-2 and before the confirm. Otherwise the first load of img-1
  // could satisfy the later search for the same GET, and the reload would go unproven.
  standin().clearRequests();
  fillAndConfirm(dialog, QStringLiteral("  Roof dent "), QStringLiteral("Dent near the **ridge**"));
  // The checks on state and toasts below do not wait any more, so the handler has to call back
  // only after the reload and the success toast.
  ASSERT_TRUE(waitUntil([&] { return created == 1; }));
  EXPECT_EQ(openDialog<DamageItemInputDialog>(), nullptr);

  const auto posts = standin().requests("POST", "/go-api/damage-items");
  ASSERT_EQ(posts.size(), 1u);
  const Json body = posts[0].jsonBody();
  // Choices left open are still sent, as null, so the body has ten keys even for a barely filled
  // form. IMPACT and Medium are the form's defaults, and "  Roof dent " arrives trimmed.
  EXPECT_EQ(keysOf(body), (std::vector<std::string>{"assessmentImage", "boundingBox", "damageType", "damageCause", "name",
                                                    "description", "severity", "materials", "policyPayoutType", "isChecked"}));
  EXPECT_EQ(body["assessmentImage"], Json({{"id", "img-1"}}));
  EXPECT_EQ(body["boundingBox"], Json::array({10, 20, 35, 60}));
  EXPECT_EQ(body["damageType"], "IMPACT");
  EXPECT_TRUE(body["damageCause"].is_null());
  EXPECT_EQ(body["name"], "Roof dent");
  EXPECT_EQ(body["description"], "Dent near the **ridge**");
  EXPECT_EQ(body["severity"], "Medium");
  EXPECT_TRUE(body["materials"].is_null());
  EXPECT_TRUE(body["policyPayoutType"].is_null());
  EXPECT_EQ(body["isChecked"], true);
  // The photo the box was drawn on is shown again, with the new item.
  const auto calls = workspaceCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "GET /go-api/assessments/a-1/damage-items?imageId=img-1"), calls.end());
  EXPECT_EQ(controller.state().selectedImage->id, "img-1");
  ASSERT_EQ(controller.state().damageItems.size(), 1);
  EXPECT_EQ(*controller.state().damageItems[0]->name, "Roof dent");
  EXPECT_TRUE(toasts_.contains("Damage item \"Roof dent\" created successfully"));

  standin().injectStatus("POST", "/go-api/damage-items", 500, R"({"message":"store is down"})");
  toasts_.clear();
  DamageItemData data;
  data.name = QStringLiteral("Second");
  data.description = QStringLiteral("x");
  data.damageType = brenk::DamageType::fire;
  data.severity = QStringLiteral("Low");
  // Calls the handler without the form, to reach the failing POST directly. A failure must skip
  // the callback, so created stays at 1, and show one toast with some detail after the fixed
  // prefix.
  run(handler().createDamageItem({1, 2, 30, 40}, data, first, [&] { ++created; }));
  EXPECT_EQ(created, 1);
  ASSERT_EQ(toasts_.size(), 1);
  EXPECT_TRUE(toasts_[0].startsWith("Error creating issue: ")) << toasts_[0].toStdString();
  EXPECT_GT(toasts_[0].size(), QStringLiteral("Error creating issue: ").size());
}

// The two items are chosen so that list order and tag order differ: the controller holds d-1, d-2,
// while the tags put the SUDDEN d-2 first. Code that took the position in the tag strip for the
// position in the item list would edit or delete the wrong item.
TEST_F(DamageItemDialogsTest, EditSendsSevenKeysWithClearedFieldsAsNullAndDeleteHitsTheTagsItem) {
  putAssessment("a-1");
  putImage("a-1", "img-1");
  putItem("d-1", "img-1", {{"name", "Stain"}, {"damageCause", "ACCIDENTAL"}, {"materials", "Paint"},
                           {"policyPayoutType", "GRADUAL"}, {"severity", "High"}, {"damageType", "MOISTURE_WATER"}});
  putItem("d-2", "img-1", {{"name", "Crack"}, {"policyPayoutType", "SUDDEN"}});
  AssessmentDetailController& controller = loaded("a-1");
  const QList<DamageItemPtr> items = controller.state().damageItems;
  ASSERT_EQ(idsOf(items), (std::vector<std::string>{"d-1", "d-2"}));
  const QList<DamageTag> tags = DataConverter::convertToDamageTagList(items);
  ASSERT_EQ(tags[0].id, "d-2");  // SUDDEN first

  int updated = 0;
  handler().showEditDamageItemDialog(items, [&] { ++updated; }, tags[1]);
  auto* dialog = openDialog<DamageItemInputDialog>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->isEditMode());
  // Index 0 of both boxes is the placeholder, which reads back as no value. Blank materials end up
  // the same way, so all three stored values have to be cleared.
  dialog->causeBox()->setCurrentIndex(0);   // "Select cause"
  dialog->payoutBox()->setCurrentIndex(0);  // "Select payout type"
  dialog->materialsField()->setText(QStringLiteral("   "));
  // The stored item has no description, and the form refuses to confirm without one, so the edit
  // must supply it.
  dialog->descriptionController()->setMarkdown(QStringLiteral("Water stain"));
  standin().clearRequests();
  dialog->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return updated == 1; }));
  const auto patches = standin().requests("PATCH", "/go-api/damage-items/d-1");
  ASSERT_EQ(patches.size(), 1u);
  const Json patch = patches[0].jsonBody();
  // An edit leaves out the box, the photo link and isChecked, which only the create request
  // carries.
  EXPECT_EQ(keysOf(patch), (std::vector<std::string>{"name", "description", "damageType", "damageCause", "severity",
                                                     "materials", "policyPayoutType"}));
  // Cleared fields must appear as explicit nulls: a key missing from a PATCH would leave the
  // stored value as it was.
  EXPECT_EQ(patch, Json({{"name", "Stain"}, {"description", "Water stain"}, {"damageType", "MOISTURE_WATER"},
                         {"damageCause", nullptr}, {"severity", "High"}, {"materials", nullptr},
                         {"policyPayoutType", nullptr}}));
  EXPECT_TRUE(toasts_.contains("Damage item \"Stain\" updated successfully"));

  // An unknown tag id opens nothing.
  DamageTag stranger = tags[0];
  // The index still points at a real item, so this shows that a valid index alone is not enough to
  // open the editor.
  stranger.id = QStringLiteral("d-404");
  handler().showEditDamageItemDialog(items, {}, stranger);
  EXPECT_EQ(openDialog<DamageItemInputDialog>(), nullptr);

  int deleted = 0;
  // List and tags are taken afresh from the controller, since the edit has changed d-1. It now has
  // no payout type, so d-2 still sorts first and is the one deleted.
  handler().showDeleteDamageItemDialog(controller.state().damageItems, [&] { ++deleted; },
                                       DataConverter::convertToDamageTagList(controller.state().damageItems)[0]);
  auto* confirm = openDialog<DeleteDamageItemDialog>();
  ASSERT_NE(confirm, nullptr);
  QTest::keyClick(confirm, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return deleted == 1; }));
  EXPECT_EQ(standin().requests("DELETE", "/go-api/damage-items/d-2").size(), 1u);
  EXPECT_TRUE(standin().requests("DELETE", "/go-api/damage-items/d-1").empty());
  EXPECT_EQ(idsOf(controller.state().damageItems), (std::vector<std::string>{"d-1"}));
  EXPECT_TRUE(toasts_.contains("Issue deleted successfully"));

  // A tag whose index lies outside the list deletes nothing.
  DamageTag outside = tags[0];
  outside.index = 5;
  // run() returns when the handler has finished, so the unchanged counter can be checked at once
  // without a wait.
  run(handler().deleteDamageItem(controller.state().damageItems, outside, [&] { ++deleted; }));
  EXPECT_EQ(deleted, 1);
}

TEST_F(DamageItemDialogsTest, WithoutASelectedPhotoAnEditReloadsTheWholeAssessment) {
  putAssessment("a-1");
  // The item hangs on a photo the assessment does not have, so loading selects no photo, yet the
  // store still holds d-9 for the update to hit.
  putItem("d-9", "img-gone", {{"name", "Loose tile"}});
  AssessmentDetailController& controller = loaded("a-1");
  ASSERT_EQ(controller.state().selectedImage, nullptr);
  // Built by hand because the id is what ties it to the stored item; there is no selected photo
  // whose list could supply it.
  auto item = std::make_shared<brenk::DamageItem>(QStringLiteral("d-9"));
  DamageItemData data;
  data.name = QStringLiteral("Loose tile");
  data.description = QStringLiteral("Ridge tile");
  data.damageType = brenk::DamageType::impact;
  data.severity = QStringLiteral("Low");
  standin().clearRequests();
  int updated = 0;
  run(handler().updateDamageItem(item, data, [&] { ++updated; }));
  EXPECT_EQ(updated, 1);
  // The whole list is compared, so a request for one photo's damage items would fail the test.
  // With no photo to select again, the handler fetches the assessment and its files instead.
  EXPECT_EQ(workspaceCalls(), (std::vector<std::string>{"GET /go-api/assessments/a-1", "GET /go-api/assessments/a-1/files"}));
  handler().showCodeComplianceDialog();  // no photo: nothing opens
  EXPECT_TRUE(host_->findChildren<brenk::OverlayDialogHost*>().isEmpty());
}

// A missing score must stay distinct from a real one: an image without authenticity is labelled
// "Not analysed" and never "Likely Genuine". Verifying then writes 100.0 with isChecked true, and
// flagging writes 0.0 with isChecked false.
TEST_F(DamageItemDialogsTest, VerifyAndFlagSendTheScoresAsDecimalsAndAnUnscoredPhotoIsNotAnalysed) {
  putAssessment("a-1");
  putImage("a-1", "img-1");
  AssessmentDetailController& controller = loaded("a-1");
  const ImagePtr image = controller.state().selectedImage;
  ASSERT_FALSE(image->authenticity);
  handler().showImageAuthenticityDialog(DataConverter::convertToImageData(*image), image);
  // The overlay is a child widget of the host and not a window of its own, so it is looked up here
  // and not through openDialog().
  const auto overlays = host_->findChildren<brenk::OverlayDialogHost*>();
  ASSERT_EQ(overlays.size(), 1);
  bool notAnalysed = false;
  bool genuine = false;
  for (QLabel* label : overlays[0]->findChildren<QLabel*>()) {
    notAnalysed = notAnalysed || label->text().contains("Not analysed");
    genuine = genuine || label->text().contains("Likely Genuine");
  }
  EXPECT_TRUE(notAnalysed);
  EXPECT_FALSE(genuine);
  QTest::mouseClick(overlays[0], Qt::LeftButton, {}, QPoint(2, 2));  // a click outside closes it
  // Either outcome is accepted, an overlay that is gone or one that is merely hidden, because the
  // object may live on for a while after it closes.
  ASSERT_TRUE(waitUntil([&] {
    const auto open = host_->findChildren<brenk::OverlayDialogHost*>();
    return std::none_of(open.begin(), open.end(), [](QWidget* w) { return w->isVisible(); });
  }));

  standin().clearRequests();
  run(handler().setImageAuthenticity(image, true));
  run(handler().setImageAuthenticity(image, false));
  const auto patches = standin().requests("PATCH", "/go-api/assessment-images/img-1");
  ASSERT_EQ(patches.size(), 2u);
  // The raw text is compared because the decimal form counts: once parsed, 100 and 100.0 could
  // compare as equal.
  EXPECT_EQ(patches[0].body, R"({"authenticity":100.0,"isChecked":true})");
  EXPECT_EQ(patches[1].body, R"({"authenticity":0.0,"isChecked":false})");
  EXPECT_TRUE(toasts_.contains("Image verified as authentic"));
  EXPECT_TRUE(toasts_.contains("Image flagged as suspicious"));

  standin().injectStatus("PATCH", "/go-api/assessment-images/img-1", 500, R"({"message":"nope"})");
  toasts_.clear();
  run(handler().setImageAuthenticity(image, true));
  ASSERT_EQ(toasts_.size(), 1);
  EXPECT_TRUE(toasts_[0].startsWith("Error verifying image: "));
}

// Covers the path that saves a partial change behind a progress dialog. On success the photo's
// items are reloaded and the same id is selected again; on failure the progress dialog must close
// too, leaving a single error toast.
TEST_F(DamageItemDialogsTest, UpdateWithFeedbackSavesBehindAProgressDialogAndReselectsTheFreshItem) {
  putAssessment("a-1");
  putImage("a-1", "img-1");
  putItem("d-1", "img-1", {{"name", "Stain"}});
  AssessmentDetailController& controller = loaded("a-1");
  const DamageItemPtr old = controller.state().damageItems[0];
  controller.selectDamageItem(old);
  // A named handler, because spawn() returns while the update is still running and the object has
  // to outlive it.
  const DamageItemHandler damage(handler());
  standin().clearRequests();
  const Json renamed{{"name", "Renamed"}};
  brenk::spawn(damage.updateDamageItemWithFeedback(old, renamed));
  const auto done = [&] { return toasts_.contains("Damage item updated successfully"); };
  // There is no wait here, so the progress dialog must already be showing when spawn() returns,
  // before the PATCH is answered.
  QDialog* progress = openDialog<QDialog>();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->objectName(), "workspace_loading_dialog");
  EXPECT_EQ(progress->windowTitle(), "Updating Damage Item");
  // A plain QDialog rejects itself on Escape, so this one has to swallow the key.
  QTest::keyClick(progress, Qt::Key_Escape);  // the user cannot dismiss it
  EXPECT_TRUE(progress->isVisible());
  ASSERT_TRUE(waitUntil(done));
  EXPECT_EQ(openDialog<QDialog>(), nullptr);
  const auto patches = standin().requests("PATCH", "/go-api/damage-items/d-1");
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0].jsonBody(), Json({{"name", "Renamed"}}));
  const auto calls = workspaceCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "GET /go-api/assessments/a-1/damage-items?imageId=img-1"), calls.end());
  ASSERT_NE(controller.state().selectedDamageItem, nullptr);
  EXPECT_EQ(controller.state().selectedDamageItem->id, "d-1");
  EXPECT_EQ(*controller.state().selectedDamageItem->name, "Renamed");
  // The id is the same but the object is not: the selection must point at the reloaded item, since
  // the old one still carries the name "Stain".
  EXPECT_NE(controller.state().selectedDamageItem, old);

  standin().injectStatus("PATCH", "/go-api/damage-items/d-1", 500, R"({"message":"nope"})");
  toasts_.clear();
  run(damage.updateDamageItemWithFeedback(old, Json{{"name", "Again"}}));
  EXPECT_EQ(openDialog<QDialog>(), nullptr);
  ASSERT_EQ(toasts_.size(), 1);
  EXPECT_TRUE(toasts_[0].startsWith("Error updating damage item: ")) << toasts_[0].toStdString();

  // This lookup goes by index alone; the tag has no id set. With one item in the list, index 1 is
  // just past the end and gives null, while index 0 finds d-1.
  DamageTag tag;
  tag.index = 1;
  EXPECT_EQ(DamageItemHandler::findDamageItemByTag(tag, controller.state().damageItems), nullptr);
  tag.index = 0;
  EXPECT_EQ(DamageItemHandler::findDamageItemByTag(tag, controller.state().damageItems)->id, "d-1");
}

TEST_F(DamageItemDialogsTest, InputDialogFormRules) {
  // The closing animation runs in real time: the answer waits for its end.
  testsupport::RealTimeAnimations realTime;
  std::vector<DamageItemData> confirmed;
  // Runs parallel to confirmed: both grow in the same callback, so back() describes the latest
  // answer. The state is sampled inside the callback because by the time waitUntil returns the
  // animation could have ended anyway.
  std::vector<bool> confirmedWhileAnimating;  // whether the dialog still moved when each answer came
  int cancelled = 0;
  QPointer<DamageItemInputDialog> current;
  // Opens a dialog and makes it the one the confirm callback inspects. A null item means create
  // mode, the empty argument before the duration leaves out the text rewriter, and a duration of 0
  // lets answers arrive within the key press.
  const auto open = [&](std::optional<QList<double>> box, DamageItemPtr item, QWidget* parent, int animation = 0) {
    auto* dialog = new DamageItemInputDialog(
        box, item, [&] { ++cancelled; },
        [&](DamageItemData data) {
          confirmed.push_back(data);
          confirmedWhileAnimating.push_back(current && current->isAnimating());
        },
        {}, animation, parent);
    current = dialog;
    dialog->show();
    return dialog;
  };

  DamageItemInputDialog* create = open(QList<double>{10, 20, 35, 60}, nullptr, host_.get());
  EXPECT_EQ(create->nameField()->text(), "New Damage Item");
  EXPECT_EQ(create->typeBox()->currentText(), "Impact");
  EXPECT_EQ(create->severityBox()->currentText(), "Medium");
  EXPECT_FALSE(create->formData().damageCause);
  EXPECT_FALSE(create->formData().policyPayoutType);
  ASSERT_NE(create->areaBadge(), nullptr);
  // The box holds two corners in percent of the photo, so the size is the difference: 35 - 10 = 25
  // wide and 60 - 20 = 40 high.
  EXPECT_EQ(create->areaBadge()->text(), "Area: 25.0% × 40.0%");
  // The default name is valid but the description is empty, so the confirm stops with a toast and
  // the dialog stays open.
  QTest::keyClick(create, Qt::Key_Return);
  EXPECT_TRUE(confirmed.empty());
  EXPECT_EQ(toasts_, QStringList({"Please enter a description"}));
  QTest::keyClick(create, Qt::Key_Enter);  // the keypad's Enter is not the dialog's
  EXPECT_TRUE(confirmed.empty());
  EXPECT_EQ(toasts_.size(), 1);

  auto item = std::make_shared<brenk::DamageItem>(QStringLiteral("d-1"));
  item->name = QStringLiteral("Stain");
  // Lower case on purpose: it does not match the option "High", so the box falls back to Medium,
  // and Medium is also what the confirm hands over.
  item->severity = QStringLiteral("high");
  item->description = QStringLiteral("Brown ring");
  item->materials = QStringLiteral("Paint");
  item->damageCause = brenk::DamageCause::gradual;
  DamageItemInputDialog* edit = open(std::nullopt, item, host_.get());
  // Without a box there is no badge at all, so callers must check for null before using it.
  EXPECT_EQ(edit->areaBadge(), nullptr);
  EXPECT_EQ(edit->severityBox()->currentText(), "Medium");
  EXPECT_EQ(edit->causeBox()->currentText(), "gradual");
  edit->materialsField()->setText(QStringLiteral("   "));
  // A name of spaces counts as empty. Unlike the missing description it is reported by a label
  // inside the form, not by a toast.
  edit->nameField()->setText(QStringLiteral("   "));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(confirmed.empty());
  EXPECT_FALSE(edit->nameError()->isHidden());
  EXPECT_EQ(edit->nameError()->text(), "Please enter an issue name");
  edit->nameField()->setText(QStringLiteral("  Water stain "));
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0].name, "Water stain");
  EXPECT_EQ(confirmed[0].severity, "Medium");
  EXPECT_EQ(confirmed[0].materials, std::nullopt);
  EXPECT_EQ(confirmed[0].damageCause, brenk::DamageCause::gradual);
  EXPECT_EQ(confirmed[0].description, "Brown ring");
  QTest::keyClick(edit, Qt::Key_Escape);  // the dialog is closing: nothing more
  EXPECT_EQ(cancelled, 0);
  edit->dismiss();

  // Wide: the callback waits for the closing animation; narrow: at once.
  DamageItemInputDialog* wide = open(QList<double>{0, 0, 50, 50}, nullptr, host_.get(), 120);
  wide->descriptionController()->setMarkdown(QStringLiteral("Hole"));
  // The opening animation must be over first, or the isAnimating() check after Return could not
  // tell opening from closing.
  ASSERT_TRUE(waitUntil([&] { return !wide->isAnimating(); }));  // opened
  QTest::keyClick(wide, Qt::Key_Return);
  EXPECT_EQ(confirmed.size(), 1u);
  EXPECT_TRUE(wide->isAnimating());
  ASSERT_TRUE(waitUntil([&] { return confirmed.size() == 2; }));
  EXPECT_FALSE(confirmedWhileAnimating.back()) << "the answer came before the closing animation ended";
  QWidget narrowHost;
  narrowHost.resize(700, 800);
  narrowHost.show();
  DamageItemInputDialog* narrow = open(QList<double>{0, 0, 50, 50}, nullptr, &narrowHost, 120);
  EXPECT_TRUE(narrow->isNarrow());
  narrow->descriptionController()->setMarkdown(QStringLiteral("Hole"));
  // The counter is checked right after the key with no wait, although the duration is 120: in the
  // narrow layout the answer does not wait for an animation.
  QTest::keyClick(narrow, Qt::Key_Escape);
  EXPECT_EQ(cancelled, 1);
  // Deleted before its parent narrowHost goes out of scope. A deleted QObject leaves its parent's
  // child list, so it is not deleted a second time.
  delete narrow;
}

TEST_F(DamageItemDialogsTest, RewritesLockTheDialogAndAFailureChangesNothing) {
  std::vector<DamageItemData> confirmed;
  int cancelled = 0;
  // Lives on the stack, declared after the variables its callbacks refer to, so it is destroyed
  // before them and before TearDown removes the host that is its parent.
  DamageItemInputDialog dialog(
      std::nullopt, nullptr, [&] { ++cancelled; }, [&](DamageItemData data) { confirmed.push_back(data); },
      lineitems::textRewriterFor(container()), 0, host_.get());
  dialog.show();
  dialog.nameField()->setText(QStringLiteral("roof dent"));
  dialog.descriptionController()->setMarkdown(QStringLiteral("a dent"));
  dialog.rewriteName();
  ASSERT_TRUE(dialog.isRewriting());
  EXPECT_FALSE(dialog.confirmButton()->isEnabled());
  EXPECT_FALSE(dialog.nameField()->isEnabled());
  EXPECT_FALSE(dialog.descriptionRewriteButton()->isEnabled());
  // Disabled buttons do not stop keys sent to the dialog itself, so the key handling has to check
  // for a running rewrite as well. Neither key may confirm, cancel or close.
  QTest::keyClick(&dialog, Qt::Key_Return);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !dialog.isRewriting(); }));
  EXPECT_TRUE(confirmed.empty());
  EXPECT_EQ(cancelled, 0);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.nameField()->text(), "Roof dent.");
  EXPECT_EQ(standin().requests("POST", "/v1/chat/completions").size(), 1u);

  // A failed rewrite must unlock the form again and keep the old text. It does so silently, as the
  // empty toast list below shows.
  standin().injectStatus("POST", "/v1/chat/completions", 500, R"({"error":{"message":"down"}})");
  toasts_.clear();
  dialog.rewriteDescription();
  ASSERT_TRUE(dialog.isRewriting());
  ASSERT_TRUE(waitUntil([&] { return !dialog.isRewriting(); }));
  EXPECT_EQ(dialog.descriptionController()->markdown(), "a dent");
  EXPECT_TRUE(dialog.confirmButton()->isEnabled());
  EXPECT_TRUE(dialog.cancelButton()->isEnabled());
  EXPECT_TRUE(dialog.nameRewriteButton()->isEnabled());
  EXPECT_TRUE(toasts_.isEmpty());

  // Text made only of spaces is turned away before any request starts, so the dialog never enters
  // its rewriting state.
  dialog.nameField()->setText(QStringLiteral("  "));
  dialog.rewriteName();
  EXPECT_FALSE(dialog.isRewriting());
  EXPECT_EQ(toasts_, QStringList({"Please enter some text before using AI rewrite"}));
}

// The two answers differ in timing: confirming hides the dialog and calls back within the key
// press despite the 120 duration, while cancelling keeps it visible until the animation ends and
// calls back then.
TEST_F(DamageItemDialogsTest, DeleteDialogConfirmsAtOnceAndCancelsAfterItsAnimation) {
  DamageTag tag;
  tag.name = QStringLiteral("Damage 3");
  tag.type = QStringLiteral("Unknown");
  tag.severity = QStringLiteral("Unknown");
  tag.color = Qt::red;
  int confirmed = 0;
  int cancelled = 0;
  DeleteDamageItemDialog first(tag, [&] { ++cancelled; }, [&] { ++confirmed; }, 120, host_.get());
  first.show();
  QTest::keyClick(&first, Qt::Key_Return);
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(first.isVisible());
  // An answer is final: once confirmed, neither a second confirm nor a late cancel may reach the
  // callbacks, or an item could be deleted twice.
  first.handleConfirm();
  first.handleCancel();
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(cancelled, 0);

  DeleteDamageItemDialog second(tag, [&] { ++cancelled; }, [&] { ++confirmed; }, 120, host_.get());
  second.show();
  bool factsShown = false;
  for (QLabel* label : second.findChildren<QLabel*>()) factsShown = factsShown || label->text() == "Type: Unknown • Severity: Unknown";
  EXPECT_TRUE(factsShown);
  QTest::keyClick(&second, Qt::Key_Escape);
  EXPECT_EQ(cancelled, 0);
  EXPECT_TRUE(second.isVisible());
  ASSERT_TRUE(waitUntil([&] { return cancelled == 1; }));
  EXPECT_FALSE(second.isVisible());
  EXPECT_EQ(confirmed, 1);
}

// Renders each dialog and view in light and dark. Only the first grab is checked for an image; the
// others just have to get through construction, layout and painting.
TEST_F(DamageItemDialogsTest, PicturesOfTheDamageItemDialogsAndViews) {
  for (const auto brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    const QString suffix = brightness == brenk::Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
    auto item = std::make_shared<brenk::DamageItem>(QStringLiteral("d-7f3a9c21"));
    item->name = QStringLiteral("Water stain on ceiling");
    item->description = QStringLiteral("Brown ring about **40 cm** across near the downlight.");
    item->explanation = QStringLiteral("Likely a slow leak from the bathroom above.");
    item->damageType = brenk::DamageType::moistureWater;
    item->severity = QStringLiteral("High");
    item->policyPayoutType = brenk::PolicyPayoutType::gradual;
    item->materials = QStringLiteral("Plasterboard, paint");
    // The two widths cover the wide and the narrow layout of the input dialog.
    for (int width : {1200, 700}) {
      // Declared before the dialogs that have it as parent, so they are destroyed first and the
      // window never deletes objects living on the stack.
      QWidget window;
      window.resize(width, 900);
      window.show();
      const QString size = QString::number(width);
      DamageItemInputDialog create(QList<double>{10, 20, 35, 60}, nullptr, {}, {}, {}, 0, &window);
      create.show();
      // Lets pending layout and paint events run, so that the grab shows the finished widget.
      QApplication::processEvents();
      EXPECT_FALSE(widgettest::grab(create, QStringLiteral("damage_input_create_%1_%2").arg(size, suffix)).isNull());
      DamageItemInputDialog edit(std::nullopt, item, {}, {}, {}, 0, &window);
      edit.show();
      QApplication::processEvents();
      widgettest::grab(edit, QStringLiteral("damage_input_edit_%1_%2").arg(size, suffix));
    }
    DamageTag tag = DataConverter::convertToDamageTag(*item, 0);
    DeleteDamageItemDialog remove(tag, {}, {}, 0, host_.get());
    remove.show();
    QApplication::processEvents();
    widgettest::grab(remove, QStringLiteral("delete_damage_item_") + suffix);

    // The third item has nothing but an id, so the strip is also drawn with every optional field
    // missing.
    QList<DamageItemPtr> items{item, std::make_shared<brenk::DamageItem>(QStringLiteral("d-2")),
                               std::make_shared<brenk::DamageItem>(QStringLiteral("d-3"))};
    items[1]->name = QStringLiteral("Cracked tile");
    items[1]->damageType = brenk::DamageType::impact;
    items[1]->severity = QStringLiteral("Low");
    items[1]->policyPayoutType = brenk::PolicyPayoutType::sudden;
    QWidget stripHost;
    auto* column = new QVBoxLayout(&stripHost);
    const QList<DamageTag> tags = DataConverter::convertToDamageTagList(items);
    // The layout belongs to stripHost, so addWidget() makes stripHost the parent and the bare new
    // is freed along with it.
    column->addWidget(new DamageTags(tags, tags[1], [](const DamageTag&) {}, [](const DamageTag&) {},
                                     [](const DamageTag&) {}, [](const DamageTag&) {}));
    stripHost.resize(760, 200);
    stripHost.show();
    QApplication::processEvents();
    widgettest::grab(stripHost, QStringLiteral("damage_tags_") + suffix);

    // A copy, so that adding the compliance entries does not change the item that the tag list
    // above shares. The second entry sets no category or description, which also exercises those
    // gaps in the view.
    auto detailed = std::make_shared<brenk::DamageItem>(*item);
    brenk::CodeCompliance a(QStringLiteral("c-1"));
    a.code = QStringLiteral("NCC 3.8.1 Wet areas");
    a.category = brenk::ComplianceCategory::specific;
    a.status = brenk::ComplianceStatus::required;
    a.description = QStringLiteral("Waterproofing of wet areas to AS 3740 before the ceiling is repaired");
    brenk::CodeCompliance b(QStringLiteral("c-2"));
    b.code = QStringLiteral("AS 2589 Gypsum linings");
    b.status = brenk::ComplianceStatus::compliant;
    detailed->codeCompliances = QList<brenk::CodeCompliance>{a, b};
    DamageItemDetailsOptions options;
    DamageItemDetailsView view(detailed, options);
    view.resize(380, 760);
    view.show();
    QApplication::processEvents();
    widgettest::grab(view, QStringLiteral("damage_item_details_") + suffix);

    lineitems::EditTextDialog text(QStringLiteral("Edit Description"), *item->description, {},
                                   lineitems::textRewriterFor(container()), host_.get());
    text.show();
    // Started just before the grab, so the picture shows the dialog in its locked state.
    text.rewriteWithAI();
    QApplication::processEvents();
    widgettest::grab(text, QStringLiteral("damage_edit_text_rewriting_") + suffix);
    // Waits for the rewrite to end before the dialog goes out of scope and the next theme is
    // applied, so no answer arrives for a dialog already destroyed.
    ASSERT_TRUE(waitUntil([&] { return !text.isRewriting(); }));
  }
}
