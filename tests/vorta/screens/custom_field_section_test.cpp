#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/custom_field_providers.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/project_providers.h"
#include "vorta/screens/issue_detail/add_custom_field_flow.h"
#include "vorta/screens/issue_detail/custom_field_editors.h"
#include "vorta/screens/issue_detail/custom_field_section.h"
#include "vorta/widgets/bottom_sheet.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/popover.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// A JSON array kept as text: the field document stores its options as a string and not as a nested
// array.
const char* kSectionChoices = R"([{"id":"o1","label":"One"},{"id":"o2","label":"Two"},{"id":"o3","label":"Three"}])";

class CustomFieldSectionTest : public vortatest::TaskViewTest {
 protected:
  void putField(const char* id, const char* name, const char* type, int key, const char* options = nullptr) {
    // The assessment id ties the field to p1, the project that section() loads fields for.
    Json doc{{"id", id}, {"name", name}, {"fieldType", type}, {"orderKey", key}, {"assessment", {{"id", "p1"}}}};
    if (options) doc["options"] = options;
    standin().store().put("pm-custom-fields", id, doc);
  }
  void putEveryType() {
    putField("text", "Contact", "TEXT", 0);
    putField("num", "Cost", "NUMBER", 1);
    putField("date", "Visit", "DATE", 4);
    putField("single", "Stage", "SINGLE_SELECT", 2, kSectionChoices);
    putField("multi", "Trades", "MULTI_SELECT", 3, kSectionChoices);
    putField("people", "Crew", "PEOPLE", 5);
  }
  // The section for issue `id`, shown at `width`, once the fields are loaded.
  CustomFieldSection* section(const char* id, int width = 300) {
    watch(issueDetailProvider(QString::fromLatin1(id)));
    watch(customFieldsProvider(QStringLiteral("p1")));
    watch(projectProvider);
    dataOf(projectProvider);
    dataOf(customFieldsProvider(QStringLiteral("p1")));
    const auto issue = dataOf(issueDetailProvider(QString::fromLatin1(id)));
    auto* shown = new CustomFieldSection(container(), QStringLiteral("p1"), issue, window_.get());
    shown->setGeometry(16, 16, width, 420);
    shown->show();
    QApplication::processEvents();
    return shown;
  }
  template <typename W>
  W* editor(CustomFieldSection* s, const char* field) {
    // Null both when the field has no row and when its editor is of another class.
    return qobject_cast<W*>(s->editorOf(QString::fromLatin1(field)));
  }
  std::vector<Json> fieldPuts(const char* id) { return bodies("PUT", std::string("/go-api/pm/projects/p1/custom-fields/") + id); }
  std::vector<Json> creates() { return bodies("POST", "/go-api/pm/projects/p1/custom-fields"); }
  // Clicks the dialog's button once it shows.
  void press(const QString& name) {
    QPushButton* button = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      button = find<QPushButton>(name);
      return button && button->isVisible();
    })) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
};


TEST_F(CustomFieldSectionTest, EveryTypeGetsItsEditorAndTheInlineNumberEditorKeepsATypo) {
  putEveryType();
  addAccount(kBob, "bob");
  standin().store().put("assessment-user-roles", "role-bob",
                        Json{{"id", "role-bob"}, {"user", {{"id", "bob"}}}, {"role", "USER"}, {"assessment", {{"id", "p1"}}}});
  // Five of the six fields have a value; "text" has none. The ids "x" and "y" match none of the
  // choices o1 to o3, and of the three people just Ann has a name to show, so the label is her
  // name alone.
  putIssue("p1", "t",
           {{"customFieldValues",
             R"({"v":1,"fields":{"num":7,"single":"o2","multi":["x","y"],"people":["ann","bob","gone"],"date":"2025-03-06T11:00:00.000Z"}})"}});
  signIn(kAnn);
  showWindow(360, 520);
  CustomFieldSection* shown = section("t");
  ASSERT_TRUE(editor<CustomFieldTextEditor>(shown, "text"));
  auto* number = editor<CustomFieldNumberEditor>(shown, "num");
  ASSERT_TRUE(number);
  EXPECT_EQ(number->valueLabel()->text(), QStringLiteral("7"));
  EXPECT_EQ(editor<CustomFieldSelectEditor>(shown, "single")->displayLabel(), QStringLiteral("Two"));
  EXPECT_EQ(editor<CustomFieldSelectEditor>(shown, "multi")->displayLabel(), QString()) << "unmatched ids: an empty label";
  EXPECT_EQ(editor<CustomFieldPeopleEditor>(shown, "people")->valueLabel()->text(), QStringLiteral("Ann Lee"));
  ASSERT_TRUE(editor<CustomFieldDateEditor>(shown, "date"));

  number->startEditing();
  number->input()->setText(QStringLiteral("-"));
  // save() refuses text that is not a number: it keeps the editor open and sends nothing, as the
  // count of exactly one PUT further down confirms. That one comes from the 7, which is sent
  // although it equals the stored value.
  number->save();
  EXPECT_TRUE(number->isEditing()) << "a lone minus stays in the input";
  EXPECT_EQ(number->input()->text(), QStringLiteral("-"));
  number->input()->setText(QStringLiteral("7"));
  QTest::keyClick(number->input(), Qt::Key_Return);
  EXPECT_FALSE(number->isEditing());
  ASSERT_TRUE(waitUntil([&] { return sent("PUT", "/go-api/pm/issues/t") == 1u; }));
  // The values travel as JSON text inside the JSON body, so they are parsed a second time.
  const Json sentText = Json::parse(bodies("PUT", "/go-api/pm/issues/t")[0]["set"]["customFieldValues"].get<std::string>());
  // dump() reveals the number's type: a double prints as 7.0, where an integer would print as 7.
  EXPECT_EQ(sentText["fields"]["num"].dump(), "7.0");
  EXPECT_EQ(sentText["fields"]["single"], "o2") << "the other values travel unchanged";
  // Saving one field sends the whole map: num replaced, the other four kept, and no entry made for
  // the empty "text".
  EXPECT_EQ(sentText["fields"].size(), 5u);
}

TEST_F(CustomFieldSectionTest, PeopleWithoutNamesShowADash) {
  putField("people", "Crew", "PEOPLE", 0);
  addAccount(kBob, "bob");
  // This record for Ann has an e-mail address but no name, so neither of the two people yields a
  // name to show.
  standin().store().put("users", "ann", Json{{"id", "ann"}, {"email", kAnn}});
  standin().store().put("assessment-user-roles", "role-bob",
                        Json{{"id", "role-bob"}, {"user", {{"id", "bob"}}}, {"role", "USER"}, {"assessment", {{"id", "p1"}}}});
  putIssue("p1", "t", {{"customFieldValues", R"({"v":1,"fields":{"people":["ann","bob"]}})"}});
  signIn(kAnn);
  showWindow();
  CustomFieldSection* shown = section("t");
  auto* people = editor<CustomFieldPeopleEditor>(shown, "people");
  ASSERT_TRUE(people);
  EXPECT_EQ(people->valueLabel()->text(), QStringLiteral("\u2014"));
}

TEST_F(CustomFieldSectionTest, RenameSendsTheTrimmedNameAndNothingForBlanks) {
  putField("f1", "Stage", "TEXT", 0);
  putIssue("p1", "t");
  signIn(kAnn);
  showWindow();
  CustomFieldSection* shown = section("t");
  const auto definition = dataOf(customFieldsProvider(QStringLiteral("p1"))).front();
  // puts is the running total of requests after each round. A blank name adds none, so the total
  // stays at 1; "Phase" is sent again although the field already has that name, which makes 2.
  const struct {
    const char* typed;
    std::size_t puts;
  } cases[] = {{"  Phase ", 1}, {"   ", 1}, {"Phase", 2}};
  for (const auto& c : cases) {
    bool done = false;
    // Both callbacks raise the flag, so a failed rename also ends the wait and is caught by the
    // count of requests instead.
    brenk::spawnFor(shown, shown->renameField(definition), [&done] { done = true; }, [&done](std::exception_ptr) { done = true; });
    auto* input = find<QLineEdit>(QStringLiteral("rename_field_input"));
    ASSERT_TRUE(input);
    input->setText(QString::fromLatin1(c.typed));
    press(QStringLiteral("rename_field_confirm"));
    ASSERT_TRUE(waitUntil([&] { return done; })) << c.typed;
    ASSERT_EQ(fieldPuts("f1").size(), c.puts) << c.typed;
    EXPECT_EQ(fieldPuts("f1").back(), (Json{{"name", "Phase"}}));
  }
  // The definition was read before the loop and shows the new name because renaming updates that
  // same object.
  EXPECT_EQ(definition->name, QStringLiteral("Phase"));
}

TEST_F(CustomFieldSectionTest, DeleteAsksFirstAndKeepsTheIssuesValues) {
  putField("f1", "Stage", "TEXT", 0);
  putField("f2", "Cost", "NUMBER", 1);
  putIssue("p1", "t", {{"customFieldValues", R"({"v":1,"fields":{"f1":"Repair"}})"}});
  signIn(kAnn);
  showWindow(800, 600);
  CustomFieldSection* shown = section("t");
  const auto definition = dataOf(customFieldsProvider(QStringLiteral("p1"))).front();
  bool done = false;
  brenk::spawnFor(shown, shown->deleteField(definition), [&done] { done = true; }, [&done](std::exception_ptr) { done = true; });
  auto* host = find<brenk::OverlayDialogHost>();
  ASSERT_TRUE(host);
  EXPECT_TRUE(host->findChild<QLabel*>() != nullptr);
  QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_TRUE(fieldPuts("f1").empty()) << "a dismissed confirmation deletes nothing";

  brenk::spawnFor(shown, shown->deleteField(definition), [&done] { done = true; }, [&done](std::exception_ptr) { done = true; });
  // The flag is still true from the dismissed round; without this the wait below would pass at
  // once.
  done = false;
  press(QStringLiteral("delete_field_confirm"));
  ASSERT_TRUE(waitUntil([&] { return done; }));
  ASSERT_EQ(fieldPuts("f1").size(), 1u);
  const Json body = fieldPuts("f1")[0];
  // Deleting is a PUT with deletedAt as its sole key, an ISO time ending in Z.
  ASSERT_EQ(body.size(), 1u);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT.*Z$"))
                  .match(QString::fromStdString(body["deletedAt"].get<std::string>()))
                  .hasMatch());
  // The row goes some time after the request is sent, hence a wait and not a direct check.
  ASSERT_TRUE(waitUntil([&] { return shown->editorOf(QStringLiteral("f1")) == nullptr; }));
  EXPECT_TRUE(shown->editorOf(QStringLiteral("f2")));
  EXPECT_EQ(standin().store().get("line-items", "t")->value("customFieldValues", std::string()),
            R"({"v":1,"fields":{"f1":"Repair"}})");
}

TEST_F(CustomFieldSectionTest, TheAddFlowCreatesASelectFieldWithFreshOptionIds) {
  // The keys 0, 1 and 4 leave a gap, so the new field's key shows the rule: the highest plus one
  // gives 5, while counting the fields would give 3.
  putField("a", "A", "TEXT", 0);
  putField("b", "B", "TEXT", 1);
  putField("c", "C", "TEXT", 4);
  putIssue("p1", "t");
  signIn(kAnn);
  showWindow(1000, 700);
  CustomFieldSection* shown = section("t");
  std::shared_ptr<brenk::CustomFieldDefinition> created;
  bool done = false;
  brenk::spawnFor(shown, showAddCustomFieldFlow(shown->addButton(), container(), QStringLiteral("p1")),
                  [&](std::shared_ptr<brenk::CustomFieldDefinition> d) {
                    created = d;
                    done = true;
                  },
                  [&](std::exception_ptr) { done = true; });
  ASSERT_TRUE(find<PopoverHost>()) << "a popover on a wide window";
  EXPECT_FALSE(find<QPushButton>(QStringLiteral("field_type_cancel")));
  auto* single = find<PickerRow>(QStringLiteral("field_type_SINGLE_SELECT"));
  ASSERT_TRUE(single);
  QTest::mouseClick(single, Qt::LeftButton);
  CreateFieldDialog* dialog = nullptr;
  // The lambda stores what it finds, so dialog is set by the time the wait succeeds.
  ASSERT_TRUE(waitUntil([&] { return (dialog = find<CreateFieldDialog>()) != nullptr; }));
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("create_field_title"))->text(), QStringLiteral("New Single select field"));
  QTest::keyClicks(dialog->nameInput(), QStringLiteral(" Phase "));
  QTest::keyClick(dialog->nameInput(), Qt::Key_Return);
  EXPECT_TRUE(creates().empty()) << "Enter in the name of a select type does not submit";
  // Enter in the option input adds an option, and a repeated label is accepted. Removing index 2
  // afterwards leaves "Rough-in" and "Fit-off".
  for (const char* label : {"Rough-in", "Fit-off", "Fit-off"}) {
    QTest::keyClicks(dialog->optionInput(), QString::fromLatin1(label));
    QTest::keyClick(dialog->optionInput(), Qt::Key_Return);
  }
  dialog->removeOption(2);
  ASSERT_EQ(dialog->options().size(), 2);
  QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  ASSERT_TRUE(created);
  ASSERT_EQ(creates().size(), 1u);
  Json body = creates()[0];
  // The option ids differ from run to run, so the options are parsed and taken out of the body;
  // the rest can then be compared exactly.
  const Json options = Json::parse(body["options"].get<std::string>());
  body.erase("options");
  EXPECT_EQ(body, (Json{{"name", "Phase"}, {"fieldType", "SINGLE_SELECT"}, {"orderKey", 5}, {"assessment", {{"id", "p1"}}}}));
  ASSERT_EQ(options.size(), 2u);
  const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(options[i].size(), 2u) << "no colour";
    EXPECT_TRUE(uuid.match(QString::fromStdString(options[i]["id"].get<std::string>())).hasMatch());
  }
  EXPECT_EQ(options[0]["label"], "Rough-in");
  EXPECT_EQ(options[1]["label"], "Fit-off");
  EXPECT_NE(options[0]["id"], options[1]["id"]);
  ASSERT_TRUE(waitUntil([&] { return shown->editorOf(created->id) != nullptr; })) << "the new field gets its row";
}

TEST_F(CustomFieldSectionTest, FieldsWithoutOptionsCarryNoOptionsAndAFailedCreateKeepsTheDialog) {
  putIssue("p1", "t");
  signIn(kAnn);
  showWindow(1000, 700);
  watch(customFieldsProvider(QStringLiteral("p1")));
  dataOf(customFieldsProvider(QStringLiteral("p1")));
  testsupport::ScopedLogBuffer log;
  // The 500 answers one create: the multi-select's first submit fails, while its second and the
  // text field's submit go through.
  standin().injectStatus("POST", "/go-api/pm/projects/p1/custom-fields", 500, R"({"message":"down"})");
  for (const auto type : {brenk::CustomFieldType::MULTI_SELECT, brenk::CustomFieldType::TEXT}) {
    // The outer optional tells whether the callback ran, the inner one whether it brought a
    // definition. A failed create must leave the outer one empty.
    std::optional<std::optional<std::shared_ptr<brenk::CustomFieldDefinition>>> answer;
    auto* dialog = new CreateFieldDialog(container(), QStringLiteral("p1"), type,
                                         [&answer](auto created) { answer = created; }, window_.get());
    dialog->show();
    QTest::keyClicks(dialog->nameInput(), QStringLiteral("Notes"));
    // The total goes from 0 to 2 in the first round (refused, then repeated) and from 2 to 3 in
    // the second, so the check below asks for more than before and not for exactly one more.
    const std::size_t before = creates().size();
    dialog->submit();
    EXPECT_TRUE(dialog->isSubmitting());
    if (type == brenk::CustomFieldType::MULTI_SELECT) {
      vortatest::saveShot(dialog, QStringLiteral("create_field_dialog_submitting"));
      // The first answer is the injected failure: logged, and everything stays usable.
      ASSERT_TRUE(waitUntil([&] { return !dialog->isSubmitting(); }));
      EXPECT_FALSE(answer);
      EXPECT_EQ(dialog->nameInput()->text(), QStringLiteral("Notes"));
      bool logged = false;
      for (const auto& record : log->bufferedRecords()) {
        // rfind with position 0 can match at the start alone, which makes this a prefix test; the
        // rest of the message may vary.
        logged = logged || record.value("message", std::string()).rfind("Failed to create custom field: ", 0) == 0;
      }
      EXPECT_TRUE(logged);
      dialog->submit();
    }
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    ASSERT_GT(creates().size(), before);
    EXPECT_FALSE(creates().back().contains("options")) << brenk::toWire(type).toStdString();
    // The callback refers to answer, a local of this round, so the dialog must go before answer
    // does.
    delete dialog;
  }
}

TEST_F(CustomFieldSectionTest, TheTypePickerIsABottomSheetWithCancelOnANarrowWindow) {
  putIssue("p1", "t");
  signIn(kAnn);
  showWindow(600, 700);
  CustomFieldSection* shown = section("t");
  // The outer optional records that the pick has ended; the inner one stays empty because Cancel
  // chooses nothing.
  std::optional<std::optional<brenk::CustomFieldType>> picked;
  brenk::spawnFor(shown, pickFieldType(shown->addButton()), [&](auto type) { picked = type; }, [](std::exception_ptr) {});
  ASSERT_TRUE(find<BottomSheetSurface>());
  EXPECT_FALSE(find<PopoverHost>());
  press(QStringLiteral("field_type_cancel"));
  ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }));
  EXPECT_FALSE(*picked);
  EXPECT_TRUE(creates().empty());
}

}  // namespace
