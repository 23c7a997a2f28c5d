#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "brenk_common/models/user.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/utils/unit_system.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/add_line_item_dialog.h"
#include "kestrova/screens/assessments/line_items/edit_line_item_dialog.h"
#include "kestrova/screens/assessments/line_items/line_item_details_dialog.h"
#include "kestrova/screens/assessments/line_items/line_item_handler.h"
#include "kestrova/screens/assessments/line_items/line_item_views.h"
#include "kestrova/screens/assessments/line_items/link_annotation_dialog.h"
#include "kestrova/screens/assessments/line_items/line_item_tree_view.h"
#include "kestrova/screens/assessments/line_items/measurement_links_dialog.h"
#include "kestrova/services/line_items/line_item_save.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"
#include "tools/standin/demo_seed.h"

using namespace kestrova::lineitems;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// Toasts and recorded requests add up over a whole test, so value(0) and last() pick out different
// moments, and a count includes what earlier steps sent.
class LineItemDialogsTest : public testsupport::CreationSessionTest {
 protected:
  void SetUp() override {
    CreationSessionTest::SetUp();
    theme(brenk::Brightness::light);
    signInAnn();
    const Json assessment{{"id", "a-1"}, {"name", "Hail damage - north roof"}};
    // The same JSON is stored and then used for seeding, so the assessment and its scope share the
    // id a-1. The seeded line items carry it as the prefix of their own ids.
    standin().store().put("assessments", "a-1", assessment);
    standin::seedDemoScope(standin().store(), assessment);
    // 1200 px is above the 768 px border, so the edit dialog opens in its wide form unless a test
    // narrows the window.
    window_.resize(1200, 900);
    window_.show();
    // The toast center is one instance that outlives the fixture, and the lambda writes into
    // toasts_. The connection is kept so that TearDown can cut it; otherwise a toast in a later
    // test would reach a destroyed fixture.
    toastHold_ = QObject::connect(&kestrova::ToastCenter::instance(), &kestrova::ToastCenter::toastShown,
                                  [this](kestrova::ToastKind, const QString& text) { toasts_ << text; });
  }
  void TearDown() override {
    QObject::disconnect(toastHold_);
    CreationSessionTest::TearDown();
  }
  static void theme(brenk::Brightness brightness) {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
  }
  // Parses the recorded requests anew on each call. An empty result means that no batch edit has
  // been sent since the test began.
  std::vector<Json> batchEdits() {
    std::vector<Json> out;
    for (const auto& r : standin().requests("PUT", "/go-api/line-items/batch-edit")) out.push_back(Json::parse(r.body));
    return out;
  }
  static std::shared_ptr<brenk::LineItem> gutterItem() {
    auto item = std::make_shared<brenk::LineItem>(QStringLiteral("a-1-scope-gutter"));
    item->name = QStringLiteral("Replace dented gutter section");
    item->description = QStringLiteral("Quad profile gutter, colour matched to the fascia");
    item->lineItemType = QStringLiteral("MATERIAL");
    item->quantity = 6.0;
    item->unit = QStringLiteral("m");
    item->unitPrice = 38.5;
    item->margin = 0.2;
    item->discount = 0.0;
    item->storedCost = 288.75;
    return item;
  }
  // Selecting everything first makes the typed keys replace the old text. Key presses also raise
  // textEdited, which setText does not.
  static void type(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
  }

  QWidget window_;
  QStringList toasts_;
  QMetaObject::Connection toastHold_;
};

}  // namespace

TEST_F(LineItemDialogsTest, EditDialogSavesOnlyTheChangedFieldsAndCopiesTheCostBack) {
  auto item = gutterItem();
  std::vector<Json> saved;
  EditLineItemDialog dialog(container(), item, [&](const Json& changes) { saved.push_back(changes); }, std::nullopt, &window_);
  dialog.show();
  LineItemForm* form = dialog.form();
  EXPECT_FALSE(dialog.isFullScreenForm());
  EXPECT_EQ(form->nameField()->text(), QStringLiteral("Replace dented gutter section"));
  EXPECT_EQ(form->quantityField()->text(), QStringLiteral("6.0"));
  // The margin of 0.2 is shown as 20 percent of the price. The markup on cost follows from it: 0.2
  // ÷ 0.8 = 25 percent.
  EXPECT_EQ(form->marginField()->text(), QStringLiteral("20.0"));
  EXPECT_EQ(form->markupField()->text(), QStringLiteral("25"));
  EXPECT_EQ(form->unitField()->text(), QStringLiteral("m"));
  EXPECT_EQ(form->typeBox()->currentText(), QStringLiteral("Material"));

  // Markup and margin follow each other both ways; a margin from 100 leaves the markup.
  type(form->markupField(), QStringLiteral("100"));
  EXPECT_EQ(form->marginField()->text(), QStringLiteral("50"));
  form->marginField()->setText(QStringLiteral("100"));
  EXPECT_EQ(form->markupField()->text(), QStringLiteral("100"));
  EXPECT_TRUE(form->marginError()->isVisible());
  EXPECT_EQ(form->marginError()->text(), QStringLiteral("Must be 0–<100"));
  // A refused save must send nothing and keep the dialog open, so the input can be corrected.
  dialog.save();
  EXPECT_EQ(toasts_.value(0), QStringLiteral("Margin must be below 100%"));
  EXPECT_TRUE(batchEdits().empty());
  EXPECT_TRUE(dialog.isVisible());

  // Labour asks for an hourly rate.
  form->typeBox()->setCurrentIndex(form->typeBox()->findText(QStringLiteral("Labour")));
  EXPECT_EQ(form->unitPriceLabel()->text(), QStringLiteral("Hourly Rate"));
  // Goes back to the type the item started with, so the type doesn't count as a change in the save
  // below.
  form->typeBox()->setCurrentIndex(form->typeBox()->findText(QStringLiteral("Material")));
  type(form->marginField(), QStringLiteral("40"));
  type(form->quantityField(), QStringLiteral("8"));
  type(form->discountField(), QStringLiteral("ten"));  // no number: no change
  dialog.save();
  // The request is still running when save() returns; the callback marks its success.
  ASSERT_TRUE(waitUntil([&] { return !saved.empty(); }));
  ASSERT_EQ(batchEdits().size(), 1u);
  // Untouched fields such as name, unit and price are left out. The margin typed as 40 is sent as
  // 0.4, the discount is absent because "ten" gave no number, and the markup is not sent, as the
  // margin already expresses it.
  EXPECT_EQ(batchEdits()[0], (Json{{"items", Json::array({Json{{"uid", "a-1-scope-gutter"}, {"quantity", 8.0}, {"margin", 0.4}}})}}));
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], (Json{{"quantity", 8.0}, {"margin", 0.4}}));
  // The service prices the item with the margin as a share of the price: 38.5 × 8 ÷ 0.6.
  ASSERT_TRUE(item->cost());
  // 308 ÷ 0.6 is about 513.33, a figure with no exact binary form, hence the small tolerance.
  EXPECT_NEAR(*item->cost(), 38.5 * 8 / 0.6, 1e-9);
  EXPECT_EQ(item->margin, 0.4);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LineItemDialogsTest, EditDialogWithoutChangesClosesAndARefusedSaveKeepsTheInput) {
  auto item = gutterItem();
  int calls = 0;
  {
    EditLineItemDialog dialog(container(), item, [&](const Json&) { ++calls; }, std::nullopt, &window_);
    dialog.show();
    // Nothing has been edited, so save() closes the dialog at once, with neither a request nor a
    // callback.
    dialog.save();
    EXPECT_FALSE(dialog.isVisible());
  }
  EXPECT_TRUE(batchEdits().empty());
  EXPECT_EQ(calls, 0);

  auto gone = gutterItem();
  gone->id = QStringLiteral("li-missing");
  EditLineItemDialog dialog(container(), gone, [&](const Json&) { ++calls; }, std::nullopt, &window_);
  dialog.show();
  type(dialog.form()->quantityField(), QStringLiteral("9"));
  dialog.save();
  ASSERT_TRUE(waitUntil([&] { return !toasts_.isEmpty(); }));
  EXPECT_TRUE(toasts_.last().startsWith(QStringLiteral("Error updating line item: "))) << toasts_.last().toStdString();
  EXPECT_FALSE(toasts_.last().contains(QStringLiteral("Exception")));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.isSaving());
  EXPECT_TRUE(dialog.saveButton()->isEnabled());
  EXPECT_EQ(dialog.form()->quantityField()->text(), QStringLiteral("9"));
  // The item must keep its 6 after a refusal, although the field still holds the typed 9. Values
  // are copied into the item only once the server has accepted them.
  EXPECT_EQ(gone->quantity, 6.0);
  EXPECT_EQ(calls, 0);
}

TEST_F(LineItemDialogsTest, EditDialogIsFullScreenBelow768AndLooksRight) {
  for (auto brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    theme(brightness);
    const QString suffix = brightness == brenk::Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
    window_.resize(1200, 900);
    {
      EditLineItemDialog wide(container(), gutterItem(), {}, std::nullopt, &window_);
      wide.show();
      QCoreApplication::processEvents();
      EXPECT_FALSE(wide.isFullScreenForm());
      widgettest::grab(wide, "edit_line_item_wide_" + suffix);
      // Return presses a dialog's default button, so if Cancel were the default, Return would
      // throw the input away.
      EXPECT_FALSE(wide.cancelButton()->isDefault());
    }
    // 700 is below the 768 px border. The window is narrowed before the dialog is built, and the
    // dialog then takes its full width.
    window_.resize(700, 900);
    EditLineItemDialog narrow(container(), gutterItem(), {}, std::nullopt, &window_);
    narrow.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(narrow.isFullScreenForm());
    EXPECT_EQ(narrow.width(), 700);
    widgettest::grab(narrow, "edit_line_item_700_" + suffix);
    AddLineItemDialog add({}, std::nullopt, {}, &window_);
    window_.resize(1200, 900);
    add.show();
    QCoreApplication::processEvents();
    widgettest::grab(add, "add_line_item_" + suffix);
  }
}

TEST_F(LineItemDialogsTest, AddDialogStartsPlainCouplesMarkupAndSubmitsFractions) {
  std::shared_ptr<brenk::LineItem> submitted;
  AddLineItemDialog dialog([&](std::shared_ptr<brenk::LineItem> item) { submitted = item; }, QStringLiteral("metric"), {}, &window_);
  dialog.show();
  LineItemForm* form = dialog.form();
  const LineItemEditTexts start = form->texts();
  EXPECT_EQ(start.quantity, QStringLiteral("1"));
  EXPECT_EQ(start.unitPrice, QStringLiteral("0"));
  // Joined so that one comparison covers three fields, each of which has to read "0".
  EXPECT_EQ(start.margin + start.markup + start.discount, QStringLiteral("000"));
  EXPECT_EQ(start.unit, QStringLiteral("each"));
  EXPECT_EQ(form->typeBox()->currentText(), QStringLiteral("Material"));
  // Suggestions ignore case, and an empty text offers as many units as the metric system has.
  EXPECT_EQ(form->unitSuggestions(QStringLiteral("M")).size(), form->unitSuggestions(QStringLiteral("m")).size());
  EXPECT_EQ(form->unitSuggestions(QString()).size(), brenk::units::lineItemUnitOptionsForSystem(QStringLiteral("metric")).size());

  // A markup of 25 gives a margin of 25 ÷ 125 = 20 percent, the same pair as in the edit dialog,
  // reached from the other side.
  type(form->markupField(), QStringLiteral("25"));
  EXPECT_EQ(form->marginField()->text(), QStringLiteral("20"));
  type(form->quantityField(), QStringLiteral("x"));
  EXPECT_FALSE(dialog.submit());  // a quantity must be a number
  EXPECT_FALSE(submitted);
  type(form->nameField(), QStringLiteral("Fascia board"));
  type(form->quantityField(), QStringLiteral("4"));
  type(form->unitPriceField(), QStringLiteral("50"));
  type(form->discountField(), QStringLiteral("10"));
  EXPECT_EQ(form->totalCostLabel()->text(), QStringLiteral("$225.00"));  // 50 × 4 × 0.9 ÷ 0.8
  // The new item's id is a time in milliseconds, so it can't be lower than the clock read just
  // before submitting. An id that is not a number would convert to 0 and fail the check.
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(dialog.submit());
  ASSERT_TRUE(submitted);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_GE(submitted->id.toLongLong(), before);
  EXPECT_EQ(submitted->name, QStringLiteral("Fascia board"));
  EXPECT_EQ(submitted->lineItemType, QStringLiteral("MATERIAL"));
  EXPECT_EQ(submitted->unit, QStringLiteral("each"));
  EXPECT_DOUBLE_EQ(*submitted->margin, 0.2);
  EXPECT_DOUBLE_EQ(*submitted->discount, 0.1);
  EXPECT_EQ(submitted->quantity, 4.0);
}

// With the unit's suggestions open, a click on another field closes them and puts the cursor in
// that field: the typing that follows goes there, not into the unit.
TEST_F(LineItemDialogsTest, AClickPastTheUnitSuggestionsReachesTheFieldClicked) {
  AddLineItemDialog dialog([](std::shared_ptr<brenk::LineItem>) {}, QStringLiteral("metric"), {}, &window_);
  dialog.show();
  dialog.activateWindow();
  // A widget gets the keyboard focus only in the active window, so the focus checks below depend
  // on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  LineItemForm* form = dialog.form();
  form->unitField()->setFocus();
  form->unitField()->clear();
  QTest::keyClicks(form->unitField(), QStringLiteral("m"));
  QWidget* popup = form->unitField()->completer()->popup();
  ASSERT_TRUE(testsupport::waitUntil([&] { return popup->isVisible(); })) << "the suggestions open";
  QLineEdit* name = form->nameField();
  const QRect nameOnScreen(name->mapToGlobal(QPoint()), name->size());
  // If the list covered the name field, the click would pick a suggestion instead, and the test
  // would prove nothing about clicks past it.
  ASSERT_FALSE(popup->geometry().intersects(nameOnScreen)) << "the suggestions leave the name field free";
  // The open list has the pointer: the press over the name field arrives at the list.
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->mapFromGlobal(nameOnScreen.center()));
  ASSERT_TRUE(testsupport::waitUntil([&] { return !popup->isVisible(); }));
  EXPECT_TRUE(testsupport::waitUntil([&] { return name->hasFocus(); })) << "the click reached the name field";
  name->selectAll();
  // The keys go to whichever widget has the focus, not straight to the name field, so the two
  // texts below show where typing really lands.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Gutter"));
  EXPECT_EQ(name->text(), QStringLiteral("Gutter"));
  EXPECT_EQ(form->unitField()->text(), QStringLiteral("m"));
}

TEST(LineItemCreateData, BodyWithDefaultsAndTheUsersEntry) {
  brenk::LineItem item(QStringLiteral("1"));
  item.name = QStringLiteral("Labour");
  item.lineItemType = QStringLiteral("LABOUR");
  // The time is passed in rather than read from the clock, which lets the timestamps below be
  // compared exactly.
  const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00.000Z"), Qt::ISODateWithMs);
  // Without a user there is no modifiedBy entry. For this labour item a missing unit becomes hours
  // and a missing quantity 0, while the other unset fields go out as explicit nulls.
  Json body = buildLineItemCreateData(item, nullptr, now);
  EXPECT_EQ(body, (Json{{"name", "Labour"}, {"lineItemType", "LABOUR"}, {"description", nullptr}, {"quantity", 0.0},
                        {"unit", "hours"}, {"unitPrice", nullptr}, {"margin", nullptr}, {"discount", nullptr}, {"isChecked", true}}));
  auto user = std::make_shared<brenk::User>(QStringLiteral("u-ann"));
  item.unit = QStringLiteral("day");
  body = buildLineItemCreateData(item, user, now);
  EXPECT_EQ(body["unit"], "day");
  EXPECT_EQ(body["modifiedBy"], Json::array({Json{{"user", {{"id", "u-ann"}}},
                                                  {"createdAt", "2026-03-01T10:00:00.000Z"},
                                                  {"updatedAt", "2026-03-01T10:00:00.000Z"}}}));
}

namespace {

// The workspace as the handler sees it, with what happened recorded.
class FakeLineItemWorkspace : public LineItemWorkspace {
 public:
  // The coroutines here finish without waiting and just add a line to events, so a test can
  // compare the order of the handler's steps as well as the steps themselves.
  explicit FakeLineItemWorkspace(QWidget* context) : context_(context) {}
  QWidget* context() const override { return context_; }
  // Null until a test sets image, which stands for no image being selected.
  std::shared_ptr<brenk::AssessmentImage> selectedImage() const override { return image; }
  QCoro::Task<> reloadSelectedImage() override {
    events << QStringLiteral("reload image");
    co_return;
  }
  QCoro::Task<> refresh() override {
    events << QStringLiteral("refresh");
    co_return;
  }
  // Only the message is recorded. The reply is whatever answer holds when the handler asks, so a
  // test sets it before starting the delete.
  QCoro::Task<bool> confirm(QString, QString message, QString) override {
    events << QStringLiteral("confirm ") + message;
    co_return answer;
  }
  // Returns the function that closes the loading notice, which the handler has to call after a
  // failure too. It holds a plain pointer to this object, so it must not run once the workspace is
  // gone.
  std::function<void()> showLoading(QString title, QString message) override {
    events << QStringLiteral("loading ") + title + QStringLiteral(" / ") + message;
    return [this] { events << QStringLiteral("loading closed"); };
  }

  QWidget* context_;
  std::shared_ptr<brenk::AssessmentImage> image;
  bool answer = true;
  QStringList events;
};

}  // namespace

TEST_F(LineItemDialogsTest, HandlerCreatesUpdatesAndDeletesWithItsDialogsAndToasts) {
  standin().store().put("assessment-images", "img-1", {{"id", "img-1"}, {"assessment", {{"id", "a-1"}}}});
  auto workspace = std::make_shared<FakeLineItemWorkspace>(&window_);
  LineItemHandler handler(container(), workspace, QStringLiteral("a-1"));
  auto item = std::make_shared<brenk::LineItem>(QStringLiteral("123"));
  item->name = QStringLiteral("Fascia");
  item->description = QStringLiteral("New fascia board");
  item->quantity = 2.0;
  item->unitPrice = 10.0;

  // runSync returns when the coroutine has finished. With no image selected, creation stops before
  // a request is made, yet the loading notice that was already open still gets closed.
  testsupport::runSync(handler.addLineItem(item));
  EXPECT_EQ(toasts_.value(0), QStringLiteral("Error creating line item: No image selected"));
  EXPECT_TRUE(standin().requests("POST", "/go-api/line-items").empty());
  EXPECT_EQ(workspace->events, QStringList({"loading Creating Scope of Work / Creating line item...", "loading closed"}));

  workspace->image = std::make_shared<brenk::AssessmentImage>(QStringLiteral("img-1"));
  workspace->events.clear();
  testsupport::runSync(handler.addLineItem(item));
  auto parent = std::make_shared<brenk::LineItem>(QStringLiteral("a-1-scope-roof"));
  testsupport::runSync(handler.addChildLineItem(item, parent));
  const auto posts = standin().requests("POST", "/go-api/line-items");
  ASSERT_EQ(posts.size(), 2u);
  const Json first = Json::parse(posts[0].body);
  EXPECT_EQ(first["assessmentImage"], (Json{{"id", "img-1"}}));
  EXPECT_EQ(first["assessment"], (Json{{"id", "a-1"}}));
  EXPECT_EQ(first["isChecked"], true);
  EXPECT_EQ(first["modifiedBy"][0]["user"]["id"], "u-ann");
  EXPECT_FALSE(first.contains("parentLineItem"));
  EXPECT_EQ(Json::parse(posts[1].body)["parentLineItem"], (Json{{"id", "a-1-scope-roof"}}));
  // The toast names the item by its description, not by its name "Fascia".
  EXPECT_EQ(toasts_.value(1), QStringLiteral("Scope of work \"New fascia board\" created successfully"));
  // The image is reloaded while the notice is still up, so the new data is in place when it
  // closes. One create leaves three events, which puts the child's own notice at index 3.
  EXPECT_EQ(workspace->events.mid(0, 3), QStringList({"loading Creating Scope of Work / Creating line item...", "reload image", "loading closed"}));
  EXPECT_EQ(workspace->events[3], QStringLiteral("loading Creating Scope of Work / Creating child line item..."));
  // An item without a description is not named by an empty one.
  for (const QString& blank : {QString(), QStringLiteral("  ")}) {
    auto unnamed = std::make_shared<brenk::LineItem>(QStringLiteral("124"));
    unnamed->name = QStringLiteral("Nails");
    if (!blank.isNull()) unnamed->description = blank;
    testsupport::runSync(handler.addLineItem(unnamed));
    EXPECT_EQ(toasts_.last(), QStringLiteral("Scope of work created successfully"));
  }

  // Update: one batch edit, the cost copied back.
  auto gutter = gutterItem();
  testsupport::runSync(handler.updateLineItem(gutter, Json{{"quantity", 10.0}}));
  ASSERT_EQ(batchEdits().size(), 1u);
  EXPECT_EQ(batchEdits()[0], (Json{{"items", Json::array({Json{{"uid", "a-1-scope-gutter"}, {"quantity", 10.0}}})}}));
  // 385 ÷ 0.8 = 481.25. The margin was not part of the change, so the price comes from the stored
  // 0.2, and the new figure replaces the old 288.75.
  EXPECT_NEAR(*gutter->cost(), 38.5 * 10 / 0.8, 1e-9);
  EXPECT_EQ(toasts_.last(), QStringLiteral("Line item updated successfully"));
  gutter->id = QStringLiteral("li-missing");
  testsupport::runSync(handler.updateLineItem(gutter, Json{{"quantity", 1.0}}));
  EXPECT_TRUE(toasts_.last().startsWith(QStringLiteral("Error updating line item: ")));

  // Delete: only after confirmation.
  auto cleanup = std::make_shared<brenk::LineItem>(QStringLiteral("a-1-scope-cleanup"));
  workspace->answer = false;
  workspace->events.clear();
  testsupport::runSync(handler.deleteLineItem(cleanup));
  // After a refusal the question is the only event: no loading notice opens and no request goes
  // out.
  EXPECT_EQ(workspace->events, QStringList({"confirm Are you sure you want to delete \"this item\"?"}));
  EXPECT_TRUE(standin().requests("DELETE", "/go-api/line-items/a-1-scope-cleanup").empty());
  workspace->answer = true;
  testsupport::runSync(handler.deleteLineItem(cleanup));
  EXPECT_EQ(standin().requests("DELETE", "/go-api/line-items/a-1-scope-cleanup").size(), 1u);
  EXPECT_FALSE(standin().store().get("line-items", "a-1-scope-cleanup"));
  EXPECT_EQ(toasts_.last(), QStringLiteral("Line item deleted successfully"));
  EXPECT_TRUE(workspace->events.contains(QStringLiteral("loading Deleting Scope of Work / Deleting line item...")));
  // The record is already gone, so deleting it again fails at the server and ends in the error
  // toast.
  testsupport::runSync(handler.deleteLineItem(cleanup));
  EXPECT_TRUE(toasts_.last().startsWith(QStringLiteral("Error deleting line item: ")));
}

namespace {

// The name is optional because the link dialog shows the id of an item without one. Children are
// passed in complete, so a tree is built from its leaves up.
LineItemPtr namedItem(const QString& id, std::optional<QString> name, QList<LineItemPtr> children = {}) {
  auto item = std::make_shared<brenk::LineItem>(id);
  item->name = std::move(name);
  item->childLineItems = std::move(children);
  return item;
}

}  // namespace

TEST_F(LineItemDialogsTest, LinkDialogListsTheTreeFiltersByNameAndOffersTheLinkedChips) {
  const auto grandchild = namedItem("gc", QStringLiteral("Grout"));
  const auto child1 = namedItem("c1", QStringLiteral("Floor Tiles"), {grandchild});
  const auto child2 = namedItem("c2", QStringLiteral("Wall tiling"));
  const auto group = namedItem("g", QStringLiteral("Bathroom"), {child1, child2});
  const auto unnamed = namedItem("n1", std::nullopt);
  LinkAnnotationDialog dialog({group, unnamed}, {child2}, &window_);
  dialog.show();
  // The order is depth first, with each parent ahead of its children: Bathroom, Floor Tiles and
  // the Grout below it, Wall tiling, then the unnamed item.
  EXPECT_EQ(dialog.listedIds(), QStringList({"g", "c1", "gc", "c2", "n1"}));
  EXPECT_EQ(dialog.list()->item(4)->text(), QStringLiteral("n1"));
  // Each item is matched by its own name, ignoring case. Bathroom drops out although both its
  // children match, and so does Grout although its parent does.
  dialog.searchField()->setText(QStringLiteral("TIL"));
  EXPECT_EQ(dialog.listedIds(), QStringList({"c1", "c2"}));
  // A linked row is inert; its chip unlinks.
  QListWidgetItem* linkedRow = dialog.list()->item(1);
  EXPECT_FALSE(linkedRow->flags() & Qt::ItemIsSelectable);
  // Raising the signal by hand gets past the row's flags, so the dialog itself has to ignore a
  // click on a linked item.
  emit dialog.list()->itemClicked(linkedRow);
  EXPECT_FALSE(dialog.result());
  widgettest::grab(dialog, "link_annotation_dialog");
  const auto chips = dialog.findChildren<QPushButton*>(QStringLiteral("link_annotation_chip"));
  ASSERT_EQ(chips.size(), 1);
  chips[0]->click();
  ASSERT_TRUE(dialog.result());
  EXPECT_EQ(dialog.result()->lineItemId, QStringLiteral("c2"));
  EXPECT_FALSE(dialog.result()->link);

  LinkAnnotationDialog none({group}, {}, &window_);
  EXPECT_FALSE(none.findChild<QLabel*>(QStringLiteral("link_annotation_linked_caption")));
  // Nothing is filtered here, so row 1 is the first child of the group. With no linked items it
  // can be chosen, and the result asks for a link.
  emit none.list()->itemClicked(none.list()->item(1));
  EXPECT_EQ(none.result()->lineItemId, QStringLiteral("c1"));
  EXPECT_TRUE(none.result()->link);
}

TEST_F(LineItemDialogsTest, LinkingAndUnlinkingGoToTheServiceWithTheirToasts) {
  standin().store().put("annotations", "ann-ridge", {{"id", "ann-ridge"}});
  standin().store().put("annotations", "ann-new", {{"id", "ann-new"}});
  int done = 0;
  // Link the cleanup item to a new annotation.
  const auto answer = [&](const QString& pick, bool chip) {
    QTimer::singleShot(0, [&, pick, chip] {
      ASSERT_TRUE(waitUntil([&] { return window_.findChild<LinkAnnotationDialog*>() != nullptr; }));
      auto* dialog = window_.findChild<LinkAnnotationDialog*>();
      dialog->choose({pick, !chip});
    });
  };
  answer(QStringLiteral("a-1-scope-cleanup"), false);
  testsupport::runSync(showLinkAnnotationDialog(container(), QStringLiteral("ann-new"), QStringLiteral("a-1"), &window_, [&] { ++done; }));
  EXPECT_EQ(standin().requests("POST", "/go-api/line-items/a-1-scope-cleanup/annotations/ann-new").size(), 1u);
  EXPECT_EQ(toasts_.last(), QStringLiteral("Annotation linked to line item"));
  EXPECT_EQ(done, 1);
  // The ridge is linked to its annotation: the dialog offers it as a chip, and removing unlinks.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(waitUntil([&] { return window_.findChild<LinkAnnotationDialog*>() != nullptr; }));
    auto* dialog = window_.findChild<LinkAnnotationDialog*>();
    const auto chips = dialog->findChildren<QPushButton*>(QStringLiteral("link_annotation_chip"));
    ASSERT_EQ(chips.size(), 1);
    EXPECT_EQ(chips[0]->text(), QStringLiteral("Re-point ridge capping  ✕"));
    chips[0]->click();
  });
  testsupport::runSync(showLinkAnnotationDialog(container(), QStringLiteral("ann-ridge"), QStringLiteral("a-1"), &window_, [&] { ++done; }));
  EXPECT_EQ(standin().requests("DELETE", "/go-api/line-items/a-1-scope-ridge/annotations/ann-ridge").size(), 1u);
  EXPECT_EQ(toasts_.last(), QStringLiteral("Annotation unlinked"));
  EXPECT_EQ(done, 2);
  // The unlink has to reach the stored record as well; this was its only reference, so none are
  // left.
  EXPECT_EQ(standin().store().get("line-items", "a-1-scope-ridge")->value("measurementRefs", Json::array()).size(), 0u);
  // A refused link says so.
  answer(QStringLiteral("a-1-scope-cleanup"), false);
  testsupport::runSync(showLinkAnnotationDialog(container(), QStringLiteral("ann-gone"), QStringLiteral("a-1"), &window_));
  EXPECT_TRUE(toasts_.last().startsWith(QStringLiteral("Link operation failed: "))) << toasts_.last().toStdString();
}

TEST_F(LineItemDialogsTest, EditorWithoutADetailsPanelOpensTheReadOnlyDetailsDialog) {
  HierarchicalLineItemsListOptions options;
  options.assessmentId = QStringLiteral("a-1");
  HierarchicalLineItemsList list(container(), options, &window_);
  list.watchAssessmentLineItems();
  // The list loads from the server after the call returns; eight items is the size of the seeded
  // scope.
  ASSERT_TRUE(waitUntil([&] { return list.model()->tree().size() == 8; }));
  ASSERT_TRUE(list.treeView()->onDetails);
  list.treeView()->onDetails(list.model()->tree().find(QStringLiteral("a-1-scope-ridge")));
  auto* dialog = list.findChild<LineItemDetailsDialog*>();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->view()->findChild<QLabel*>(QStringLiteral("details_name"))->text(), QStringLiteral("Re-point ridge capping"));
  EXPECT_TRUE(dialog->view()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^details_edit_"))).isEmpty());
  QPushButton* close = nullptr;
  for (auto* b : dialog->view()->findChildren<QPushButton*>()) {
    if (b->text() == QLatin1String("Close")) close = b;
  }
  ASSERT_TRUE(close);
  QPointer<LineItemDetailsDialog> guard(dialog);
  close->click();
  // The closed dialog is deleted through a deferred event, which is delivered by hand here since
  // the test runs no event loop of its own. The QPointer turns null once the dialog is destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(guard);
}

TEST_F(LineItemDialogsTest, LinkedRowsCarryTheLinkMarkAtTheirEnd) {
  const auto floor = namedItem("c1", QStringLiteral("Floor Tiles"));
  const auto wall = namedItem("c2", QStringLiteral("Wall tiling"));
  LinkAnnotationDialog dialog({floor, wall}, {wall}, &window_);
  dialog.show();
  QApplication::processEvents();
  const QImage shown = dialog.list()->viewport()->grab().toImage();
  const QColor primary = brenk::currentTheme().colorScheme.primary;
  // Pixels of the primary colour in each row: none in the unlinked one, in the linked one only
  // past the name, at the right end.
  const auto markColumns = [&](int row) {
    const QRect rect = dialog.list()->visualItemRect(dialog.list()->item(row));
    // Row positions are in logical pixels and the picture in device pixels: at a ratio of 2, x =
    // 100 is read from column 200.
    const qreal ratio = shown.devicePixelRatio();
    QList<int> columns;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      for (int x = rect.left(); x <= rect.right(); ++x) {
        const QColor c = shown.pixelColor(int(x * ratio), int(y * ratio));
        // The differences of the three channels are summed, so slightly blended pixels at the edge
        // of the mark still count. A column can be listed several times, which does no harm, as
        // only the smallest and largest are used.
        if (std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green()) + std::abs(c.blue() - primary.blue()) < 40) columns << x;
      }
    }
    return columns;
  };
  EXPECT_TRUE(markColumns(0).isEmpty());
  const QList<int> linked = markColumns(1);
  ASSERT_FALSE(linked.isEmpty());
  // The extra 40 px allow for the space to the left of the name.
  const int nameEnd = dialog.fontMetrics().horizontalAdvance(QStringLiteral("Wall tiling")) + 40;
  EXPECT_GT(*std::min_element(linked.begin(), linked.end()), nameEnd);
  EXPECT_GT(*std::max_element(linked.begin(), linked.end()), dialog.list()->viewport()->width() - 40);
}

TEST_F(LineItemDialogsTest, MeasurementLinksDialogUnlinksOneLinkAtATime) {
  // Adds a second link to the seeded record and then builds the item from the same JSON, so the
  // store and the item in memory both start with ann-ridge and ann-eaves.
  Json stored = *standin().store().get("line-items", "a-1-scope-ridge");
  stored["measurementRefs"].push_back(
      Json{{"annotationId", "ann-eaves"}, {"label", "Eaves run"}, {"fileId", "file-roof-plan"}, {"pageNumber", 2}});
  standin().store().put("line-items", "a-1-scope-ridge", stored);
  auto item = std::make_shared<brenk::LineItem>(brenk::LineItem::fromJson(stored));
  for (const auto brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    theme(brightness);
    LineItemMeasurementLinksDialog look(container(), QStringLiteral("a-1"), item, &window_);
    look.show();
    widgettest::grab(look, brightness == brenk::Brightness::dark ? "measurement_links_dialog_dark" : "measurement_links_dialog_light");
  }
  theme(brenk::Brightness::light);
  LineItemMeasurementLinksDialog dialog(container(), QStringLiteral("a-1"), item, &window_);
  dialog.show();
  EXPECT_FALSE(dialog.busy());
  EXPECT_EQ(dialog.shownAnnotationIds(), QStringList({"ann-ridge", "ann-eaves"}));
  QStringList texts;
  for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("12.00 m · Photo"))) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Page 2")));

  // A refused unlink keeps the link, says so and gives the buttons back.
  standin().injectStatus("DELETE", "/go-api/line-items/a-1-scope-ridge/annotations/ann-ridge", 400, "refused");
  // The spy is in place before the click, so the end of the request can't be missed. It reaches 1
  // with the refused unlink and 2 with the successful one.
  QSignalSpy finished(&dialog, &LineItemMeasurementLinksDialog::unlinkFinished);
  dialog.unlinkButtonFor(QStringLiteral("ann-ridge"))->click();
  EXPECT_TRUE(dialog.busy());
  // While one unlink is running, the buttons of the other rows are off too.
  EXPECT_FALSE(dialog.unlinkButtonFor(QStringLiteral("ann-eaves"))->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
  EXPECT_FALSE(dialog.busy());
  EXPECT_TRUE(toasts_.last().startsWith(QStringLiteral("Link operation failed: "))) << toasts_.last().toStdString();
  EXPECT_EQ(dialog.shownAnnotationIds().size(), 2);
  EXPECT_TRUE(dialog.unlinkButtonFor(QStringLiteral("ann-eaves"))->isEnabled());
  EXPECT_EQ(item->measurementRefs.size(), 2);

  // Unlinking: the DELETE, its toast, and the row and the record's reference go.
  dialog.unlinkButtonFor(QStringLiteral("ann-ridge"))->click();
  ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }));
  // Two in all: the refused request and the one that went through.
  EXPECT_EQ(standin().requests("DELETE", "/go-api/line-items/a-1-scope-ridge/annotations/ann-ridge").size(), 2u);
  EXPECT_EQ(toasts_.last(), QStringLiteral("Annotation unlinked"));
  EXPECT_EQ(dialog.shownAnnotationIds(), QStringList{"ann-eaves"});
  // The dialog changes the shared item itself, so whoever else holds it sees the link gone without
  // a reload.
  ASSERT_EQ(item->measurementRefs.size(), 1);
  EXPECT_EQ(item->measurementRefs[0].annotationId, QStringLiteral("ann-eaves"));
  EXPECT_EQ(standin().store().get("line-items", "a-1-scope-ridge")->value("measurementRefs", Json::array()).size(), 1u);
}

TEST_F(LineItemDialogsTest, AMeasurementChipOpensTheItemsLinksWhenTheHostHasNoCitationAction) {
  struct Case {
    bool hostTap;
    bool readOnly;
    bool opensLinks;
  };
  // The links dialog opens in just one of these cases, where the list can be edited and the host
  // takes no citation taps. With a host callback the tap goes there instead, and in read-only mode
  // it does nothing.
  for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
    HierarchicalLineItemsListOptions options;
    options.assessmentId = QStringLiteral("a-1");
    options.readOnly = c.readOnly;
    QStringList tapped;
    if (c.hostTap) options.onCitationTap = [&](const brenk::LineItemCitation& citation) { tapped << citation.annotationId.value_or(QString()); };
    auto list = std::make_unique<HierarchicalLineItemsList>(container(), options, &window_);
    list->resize(1000, 800);
    list->show();
    list->watchAssessmentLineItems();
    ASSERT_TRUE(waitUntil([&] { return list->model()->tree().size() == 8; }));
    QApplication::processEvents();
    LineItemTreeView* tree = list->treeView();
    const int row = list->model()->rowOf(QStringLiteral("a-1-scope-ridge"));
    ASSERT_GE(row, 0);
    const RowPiece* chip = nullptr;
    for (const RowPiece& piece : tree->layoutForRow(row).pieces) {
      if (piece.name.startsWith(QStringLiteral("line_item_citation_measurement_"))) chip = &piece;
    }
    ASSERT_NE(chip, nullptr);
    // The chip's rectangle is relative to its row, so adding the row's top-left corner turns it
    // into viewport coordinates.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, chip->rect.center().toPoint() + tree->rowRect(row).topLeft());
    QApplication::processEvents();
    auto* links = window_.findChild<LineItemMeasurementLinksDialog*>();
    EXPECT_EQ(links != nullptr, c.opensLinks) << c.hostTap << c.readOnly;
    EXPECT_EQ(tapped, c.hostTap ? QStringList{"ann-ridge"} : QStringList{});
    if (links) {
      EXPECT_EQ(links->shownAnnotationIds(), QStringList{"ann-ridge"});
      // The next round searches window_ again and must not find this dialog, or its check for none
      // would fail.
      delete links;
    }
  }
}
