/*
 * Checks how an edited assessment turns into a PATCH body and how the edit dialog behaves around
 * that request. The first two tests call the plain functions: a record becomes
 * AssessmentEditValues, is edited, and is compared with the record again. The rest run a real
 * dialog in a signed-in window against standin(), where one record, a-1, is stored before sign-in.
 * They watch four things: the requests received, the toasts shown, the count of update callbacks,
 * and whether the dialog has been deleted.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QDir>
#include <QToolButton>

#include "kestrova/screens/dashboard/edit_assessment_dialog.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/shell/shell_test_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// Takes the JSON by value so the id can be added to a copy, which leaves the table rows with just
// the fields under test.
brenk::Assessment stored(Json json) {
  json["id"] = "a-1";
  return brenk::Assessment::fromJson(json);
}

}  // namespace

TEST(AssessmentEditChanges, OnlyChangedKeysAreSent) {
  const brenk::DateTime march5 = inspectionDate(QDate(2025, 3, 5));
  struct Case {
    const char* record;
    // A std::function rather than a plain function pointer, because two of the edits below capture
    // march5 or could capture other values.
    std::function<void(AssessmentEditValues&)> edit;
    const char* expected;
  };
  // The comparison is with the record as stored, so a row without any edit can still send
  // something: "Roof " is trimmed to "Roof" and a missing description goes out as null. A missing
  // category, weather or date sends nothing.
  const Case cases[] = {
      {R"({"name": "Roof", "description": "Leak"})", [](AssessmentEditValues&) {}, "{}"},
      {R"({"name": "Roof ", "description": "Leak"})", [](AssessmentEditValues&) {}, R"({"name":"Roof"})"},
      {R"({"name": "Roof"})", [](AssessmentEditValues&) {}, R"({"description":null})"},
      {R"({"name": "Roof", "description": "Leak"})", [](AssessmentEditValues& v) { v.description = "  "; },
       R"({"description":null})"},
      {R"({"name": "Roof", "description": "Leak", "category": "DAMAGEASSESSMENT"})",
       [](AssessmentEditValues& v) {
         // Changing a value and changing it back leaves no key: the final value counts, not the
         // steps to it.
         v.category = "TENDERASSESSMENT";
         v.category = "DAMAGEASSESSMENT";
       },
       "{}"},
      {R"({"name": "Roof", "description": "Leak", "weather": "Sunny"})",
       [](AssessmentEditValues& v) {
         // The name is sent trimmed. Category comes before weather in the expected text although
         // it is set last, so the key order doesn't follow the order of the edits.
         v.name = " New roof ";
         v.weather = "Stormy";
         v.category = "GENERALWORKASSESSMENT";
       },
       R"({"name":"New roof","category":"GENERALWORKASSESSMENT","weather":"Stormy"})"},
      {R"({"name": "Roof", "description": "Leak"})",
       [march5](AssessmentEditValues& v) { v.dateInspected = march5; }, R"({"dateInspected":"2025-03-05T00:00:00.000"})"},
      {R"({"name": "Roof", "description": "Leak", "dateInspected": "2025-03-05T00:00:00.000"})",
       [](AssessmentEditValues& v) { v.dateInspected.reset(); }, R"({"dateInspected":null})"},
  };
  for (const Case& c : cases) {
    const brenk::Assessment record = stored(Json::parse(c.record));
    AssessmentEditValues values = AssessmentEditValues::of(record);
    c.edit(values);
    // Compares the dumped text, so key order and the difference between null and an absent key
    // both count. The record is printed to tell which row failed.
    EXPECT_EQ(assessmentEditChanges(record, values).dump(), c.expected) << c.record;
  }
}

// A value outside the known list is appended at the end: 5 categories become 6 and 10 weathers
// become 11. A known value adds no entry.
TEST(AssessmentEditChanges, OptionsKeepAnUnknownValueAndThePickerStaysInRange) {
  const auto categories = editCategoryOptions(QStringLiteral("Free text"));
  ASSERT_EQ(categories.size(), 6);
  EXPECT_EQ(categories[3].label, QStringLiteral("Tender Assessment"));
  EXPECT_EQ(categories[5].label, QStringLiteral("Free text"));
  EXPECT_EQ(editCategoryOptions(QStringLiteral("TENDERASSESSMENT")).size(), 5);
  EXPECT_EQ(editWeatherOptions(QStringLiteral("Hail")).size(), 11);
  EXPECT_EQ(editWeatherOptions(QStringLiteral("Sunny")).size(), 10);
  const QDate today(2026, 6, 1);
  // An early date is moved up to 2020-01-01, and one too late is moved back to a year from today,
  // here 2027-06-01. Without a date the picker starts today.
  EXPECT_EQ(datePickerRange(QDate(2019, 5, 1), today).start, QDate(2020, 1, 1));
  EXPECT_EQ(datePickerRange(QDate(2030, 1, 1), today).start, today.addDays(365));
  EXPECT_EQ(datePickerRange(std::nullopt, today).start, today);
}

namespace {

// Holds the signed-in window, the toast texts in the order shown, and how often the dialog
// reported an update.
class EditAssessmentDialogTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // "Hail" is not among the known weathers and there is no inspection date, so the dialog has to
    // cope with an unknown option and an empty date.
    standin().store().put("assessments", "a-1",
                          Json{{"id", "a-1"}, {"name", "Hail damage"}, {"description", "Dented gutter"},
                               {"category", "TENDERASSESSMENT"}, {"weather", "Hail"}, {"status", "DRAFT"}});
    signInToDashboard();
    connect();
  }
  // Inside this class a bare connect means this method, hence the QObject:: prefix. With the
  // window as context object, the connection ends when the window is destroyed.
  void connect() {
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &window(),
                     [this](ToastKind, const QString& message) { toasts << message; });
  }
  // Reads a-1 from the store on each call, so the record must exist there. Callers keep the result
  // in a QPointer because the dialog is deleted when it closes.
  EditAssessmentDialog* open() {
    auto record = std::make_shared<brenk::Assessment>(brenk::Assessment::fromJson(*standin().store().get("assessments", "a-1")));
    auto* dialog = EditAssessmentDialog::open(container(), record, [this] { ++updates; }, &window());
    settle();
    return dialog;
  }
  static void picture(QWidget* dialog, const QString& name) {
    const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    // Without KESTROVA_SCREENSHOT_DIR no picture is written and the call has no effect.
    if (!dir.isEmpty()) dialog->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
  }
  QStringList toasts;
  int updates = 0;
};

}  // namespace

TEST_F(EditAssessmentDialogTest, SavesTheChangedFieldsInOneRequest) {
  QPointer<EditAssessmentDialog> dialog = open();
  EXPECT_FALSE(dialog->isFullScreenPage());
  EXPECT_EQ(dialog->categoryBox()->currentText(), QStringLiteral("Tender Assessment"));
  EXPECT_EQ(dialog->weatherBox()->currentText(), QStringLiteral("Hail"));
  EXPECT_EQ(dialog->weatherBox()->count(), 11);
  EXPECT_EQ(dialog->dateText(), QStringLiteral("Select inspection date"));
  picture(dialog, QStringLiteral("edit_dialog_box"));
  dialog->nameField()->setText(QStringLiteral("Hail damage - north roof"));
  dialog->weatherBox()->setCurrentText(QStringLiteral("Stormy"));
  dialog->saveButton()->click();
  // The QPointer turns null when the dialog is deleted, which is how the test learns that the save
  // has finished and closed it.
  ASSERT_TRUE(waitUntil([&] { return !dialog; }));
  const auto sent = requests("PATCH", "/go-api/assessments/a-1");
  ASSERT_EQ(sent.size(), 1u);
  // Description and category were left alone, so they must be absent from the body.
  EXPECT_EQ(sent[0].body, R"({"name":"Hail damage - north roof","weather":"Stormy"})");
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(toasts.contains(QStringLiteral("Assessment updated successfully")));
}

TEST_F(EditAssessmentDialogTest, UnchangedFormSendsNothingAndStillCloses) {
  QPointer<EditAssessmentDialog> dialog = open();
  dialog->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !dialog; }));
  EXPECT_TRUE(requests("PATCH", "/go-api/assessments/a-1").empty());
  // The callback and the success toast come even though no request was made, so callers can't take
  // an update as proof of a PATCH.
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(toasts.contains(QStringLiteral("Assessment updated successfully")));
}

// Covers two refusals: a blank name is stopped in the dialog, and a 403 comes back from the
// server. Both must leave the dialog open.
TEST_F(EditAssessmentDialogTest, RefusedSaveKeepsTheInputAndAnEmptyNameIsRefused) {
  QPointer<EditAssessmentDialog> dialog = open();
  dialog->nameField()->setText(QStringLiteral("   "));
  dialog->saveButton()->click();
  settle();
  EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("editNameError"))->isVisibleTo(dialog));
  EXPECT_TRUE(requests("PATCH", "/go-api/assessments/a-1").empty());

  standin().injectStatus("PATCH", "/go-api/assessments/a-1", 403, R"({"error":"not allowed"})");
  dialog->nameField()->setText(QStringLiteral("Renamed"));
  dialog->saveButton()->click();
  // The blank name is reported in a label and not in a toast, so the first toast seen here belongs
  // to the 403.
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(toasts.front().startsWith(QStringLiteral("Error updating assessment: "))) << toasts.front().toStdString();
  EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Renamed"));
  EXPECT_FALSE(dialog->isBusy());
  EXPECT_TRUE(dialog->saveButton()->isEnabled());
  EXPECT_EQ(updates, 0);
}

TEST_F(EditAssessmentDialogTest, RewriteReplacesTheWholeNameAndABlankFieldIsRefused) {
  standin().store().put("prompts", "pr-1",
                        Json::parse(R"({"id":"pr-1","name":"rewrite_prompt","content":"Make it clear.",)"
                                    R"("modelSetting":{"id":"m","name":"writer","modelName":"w-1","modelType":"CHAT"}})"));
  // The 200 ms delay keeps the dialog busy long enough for the disabled fields to be observed.
  standin().gateway().enqueue(standin::GatewayReply::withContent("North roof hail damage", std::chrono::milliseconds(200)));
  QPointer<EditAssessmentDialog> dialog = open();
  dialog->rewriteNameButton()->click();
  // Waits for busy first; otherwise the later wait for not busy could succeed before the rewrite
  // had begun.
  ASSERT_TRUE(waitUntil([&] { return dialog->isBusy(); }));
  EXPECT_FALSE(dialog->descriptionField()->isEnabled());
  EXPECT_FALSE(dialog->saveButton()->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
  EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("North roof hail damage"));
  EXPECT_TRUE(dialog->descriptionField()->isEnabled());

  dialog->descriptionField()->setPlainText(QStringLiteral("  "));
  dialog->rewriteDescriptionButton()->click();
  settle();
  EXPECT_TRUE(toasts.contains(QStringLiteral("Please enter some text before using AI rewrite")));
}

TEST_F(EditAssessmentDialogTest, NarrowWindowsGetTheFullScreenPage) {
  // The window is narrowed before open(), so the dialog is created for the small width.
  resizeTo(600, 800);
  QPointer<EditAssessmentDialog> dialog = open();
  EXPECT_TRUE(dialog->isFullScreenPage());
  EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("editAppBar")));
  EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("editHeader")));
  picture(dialog, QStringLiteral("edit_dialog_full_screen"));
  dialog->reject();
}
