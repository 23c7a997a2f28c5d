#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "brenk_common/utils/spawn_for.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/custom_field_providers.h"
#include "vorta/providers/custom_field_value_writes.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/widgets/custom_field_chips.h"
#include "vorta/widgets/custom_field_popovers.h"
#include "vorta/widgets/date_range_editor.h"
#include "vorta/widgets/issue_card.h"
#include "vorta/widgets/issue_tree_view.h"
#include "vorta/widgets/selectable_issue_tile.h"
#include "vorta/widgets/popover.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// The options are stored as JSON text inside the field document, so this stays a string and is not
// parsed here.
const char* kChipStages = R"([{"id":"s1","label":"Strip out"},{"id":"s2","label":"Repair"},{"id":"s3","label":"Finish"}])";

class CustomFieldChipTest : public vortatest::TaskViewTest {
 protected:
  void SetUp() override {
    TaskViewTest::SetUp();
    putField("cost", "Cost", "NUMBER", 0);
    putField("due", "Site visit", "DATE", 1);
    putField("stage", "Stage", "SINGLE_SELECT", 2, kChipStages);
  }
  void putField(const char* id, const char* name, const char* type, int key, const char* options = nullptr) {
    Json doc{{"id", id}, {"name", name}, {"fieldType", type}, {"orderKey", key}, {"assessment", {{"id", "p1"}}}};
    // Assigning the character pointer makes a JSON string, not an array. Fields without options
    // leave the key out.
    if (options) doc["options"] = options;
    standin().store().put("pm-custom-fields", id, doc);
  }
  std::shared_ptr<brenk::LineItem> loaded(const char* id) {
    // Both providers are watched before their data is awaited, and the field definitions are
    // loaded before an issue is handed out for chips. The issue is the shared object from the
    // loaded list, or null when the id is not in it.
    watch(issueProvider(QStringLiteral("p1")));
    watch(customFieldsProvider(QStringLiteral("p1")));
    dataOf(customFieldsProvider(QStringLiteral("p1")));
    for (const auto& issue : dataOf(issueProvider(QStringLiteral("p1")))) {
      if (issue->id == QLatin1String(id)) return issue;
    }
    return nullptr;
  }
  CustomFieldChip* chipFor(const std::shared_ptr<brenk::LineItem>& issue, const char* field) {
    // The row belongs to the window, so the returned chip lives as long as that parent keeps it. A
    // field without a chip gives null.
    auto* row = new CustomFieldChipRow(container(), QStringLiteral("p1"), issue, window_.get());
    row->setGeometry(0, 0, 900, CustomFieldChip::kHeight);
    row->show();
    QApplication::processEvents();
    return row->findChild<CustomFieldChip*>(QStringLiteral("custom_field_chip_") + field);
  }
  // Starts the chip's editor; `done` turns true once the editor and its save ended.
  void open(CustomFieldChip* chip, bool& done) {
    done = false;
    // The flag is captured by reference and has to outlive the task. It turns true on failure as
    // well, so a failed save shows up in the checks that follow and not as an endless wait.
    brenk::spawnFor(chip, chip->openEditor(), [&done] { done = true; }, [&done](std::exception_ptr) { done = true; });
  }
  std::vector<Json> updates(const char* id) { return bodies("PUT", std::string("/go-api/pm/projects/p1/issues/") + id); }
  Json storedValues(const char* id) {
    const auto doc = standin().store().get("line-items", id);
    // An issue without stored values reads as an empty object. The issue itself must exist in the
    // store.
    return Json::parse(doc->value("customFieldValues", std::string("{}")));
  }
};

TEST_F(CustomFieldChipTest, ANumberIsSentAsADecimalAndATypoSavesNothing) {
  putIssue("p1", "t");
  signIn(kAnn);
  showWindow();
  CustomFieldChip* chip = chipFor(loaded("t"), "cost");
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->valueText(), QStringLiteral("\u2014"));
  bool done = false;
  open(chip, done);
  auto* content = find<TextValueContent>();
  ASSERT_TRUE(content);
  QTest::keyClicks(content->input(), QStringLiteral("7a"));
  EXPECT_EQ(content->input()->text(), QStringLiteral("7")) << "letters cannot be typed";
  QTest::keyClick(content->input(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  ASSERT_EQ(updates("t").size(), 1u);
  // The typed 7 becomes 7.0, and the complete values object is sent as a string nested in the
  // update, not as a JSON object.
  EXPECT_EQ(updates("t")[0], (Json{{"set", {{"customFieldValues", R"({"v":1,"fields":{"cost":7.0}})"}}}}));
  EXPECT_EQ(chip->valueText(), QStringLiteral("7.0"));

  open(chip, done);
  content = find<TextValueContent>();
  ASSERT_TRUE(content);
  EXPECT_EQ(content->input()->text(), QStringLiteral("7.0"));
  // A minus can begin a number but is not one. The update count therefore stays at the one from
  // the first save, and the chip keeps 7.0.
  content->input()->setText(QStringLiteral("-"));
  QTest::mouseClick(content->findChild<QPushButton*>(QStringLiteral("custom_field_text_save")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(updates("t").size(), 1u) << "a lone minus saves nothing";
  EXPECT_EQ(chip->valueText(), QStringLiteral("7.0"));
}

TEST_F(CustomFieldChipTest, AStaleOptionShowsItsIdUntickedAndClearingTheLastValueLeavesNoFields) {
  putIssue("p1", "t", {{"customFieldValues", R"({"v":1,"fields":{"stage":"removed-option"}})"}});
  signIn(kAnn);
  showWindow();
  CustomFieldChip* chip = chipFor(loaded("t"), "stage");
  ASSERT_TRUE(chip);
  // The stored id matches none of the stage options, so there is no label to show and the chip
  // falls back to the id itself.
  EXPECT_EQ(chip->valueText(), QStringLiteral("removed-option"));
  bool done = false;
  open(chip, done);
  auto* content = find<SingleOptionContent>();
  ASSERT_TRUE(content);
  // Three options and the row that clears the value make four; the clearing row comes first, which
  // is why the click below goes to the front row.
  ASSERT_EQ(content->rowsShown().size(), 4);
  for (PickerRow* row : content->rowsShown()) EXPECT_FALSE(row->isSelected()) << row->text().toStdString();
  QTest::mouseClick(content->rowsShown().front(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  ASSERT_EQ(updates("t").size(), 1u);
  // Removing the last value leaves an empty fields object with its version number, not an empty
  // string or a missing key.
  EXPECT_EQ(updates("t")[0]["set"]["customFieldValues"], R"({"v":1,"fields":{}})");
  EXPECT_EQ(chip->valueText(), QStringLiteral("\u2014"));
}

TEST_F(CustomFieldChipTest, APickedDayIsStoredAsItsUtcInstantAndAStartOnlyChangeStoresNothing) {
  // Set before the window and the chip exist and held until the test ends, so dates are shown and
  // converted in one zone throughout.
  const testsupport::ScopedTimeZone zone("Pacific/Auckland");  // UTC+13 in March
  putIssue("p1", "t");
  signIn(kAnn);
  showWindow(1000, 760);
  CustomFieldChip* chip = chipFor(loaded("t"), "due");
  ASSERT_TRUE(chip);
  const auto pick = [&](DateRow* row, QDate day) {
    QTest::mouseClick(row->field(), Qt::LeftButton);
    auto* picker = find<DayPickerCard>();
    ASSERT_TRUE(picker);
    picker->calendar()->setSelectedDate(day);
    // The text is read before confirming so that the wait can notice a change. Picking the day the
    // row already shows would never end the wait.
    const QString before = row->fieldText();
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return row->fieldText() != before; }));
  };
  bool done = false;
  open(chip, done);
  auto* dialog = find<DateRangeEditorDialog>();
  ASSERT_TRUE(dialog);
  pick(dialog->startRow(), QDate(2025, 3, 2));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("date_range_save")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  // The field holds a single date, taken from the due row, so a changed start alone sends no
  // request.
  EXPECT_TRUE(updates("t").empty()) << "only the due row counts";

  open(chip, done);
  dialog = find<DateRangeEditorDialog>();
  ASSERT_TRUE(dialog);
  pick(dialog->endRow(), QDate(2025, 3, 7));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("date_range_save")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  ASSERT_EQ(updates("t").size(), 1u);
  // Midnight on 7 March in Auckland, less 13 hours, is 11:00 UTC on 6 March. The stored day is one
  // earlier than the day on the chip, which converts back to local time.
  EXPECT_EQ(storedValues("t"), (Json{{"v", 1}, {"fields", {{"due", "2025-03-06T11:00:00.000Z"}}}}));
  EXPECT_EQ(chip->valueText(), QStringLiteral("Mar 7, 2025"));
}

// Two quick edits of different fields of one issue: the second waits for the first and is
// computed from the issue as the first left it, so both values reach the service.
TEST_F(CustomFieldChipTest, TwoQuickEditsOfOneIssueBothReachTheService) {
  // One issue is saved through the project list and the other through its detail, as each way has
  // its own function and its own request path.
  putIssue("p1", "t");
  putIssue("p1", "d");
  signIn(kAnn);
  const auto listed = loaded("t");
  watch(issueDetailProvider(QStringLiteral("d")));
  // The detail save receives only an id, so the issue is loaded beforehand.
  ASSERT_TRUE(dataOf(issueDetailProvider(QStringLiteral("d"))));
  // The table gives both ways of saving one signature, so the loop below runs the same sequence on
  // each.
  const struct {
    const char* id;
    const char* path;
    std::function<QCoro::Task<>(const char* field, Json value)> save;
  } paths[] = {
      {"t", "/go-api/pm/projects/p1/issues/t",
       [&](const char* field, Json value) {
         return saveIssueListFieldValue(container(), QStringLiteral("p1"), listed, QString::fromLatin1(field), value);
       }},
      {"d", "/go-api/pm/issues/d",
       [&](const char* field, Json value) {
         return saveIssueDetailFieldValue(container(), QStringLiteral("d"), QString::fromLatin1(field), value);
       }},
  };
  for (const auto& path : paths) {
    // The first PUT is held so that the second edit certainly starts while the first is
    // unfinished.
    standin().injectFault(standin::FaultKind::Hold, "PUT", path.path, 1);
    int ended = 0;
    // Success and failure both count as ended, so a failed save cannot block the wait; the stored
    // values decide the outcome.
    brenk::spawnFor(window_.get(), path.save("cost", Json(12.5)), [&] { ++ended; }, [&](std::exception_ptr) { ++ended; });
    ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; })) << path.id;
    brenk::spawnFor(window_.get(), path.save("stage", Json("s2")), [&] { ++ended; }, [&](std::exception_ptr) { ++ended; });
    standin().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return ended == 2; })) << path.id;
    // A second save computed from the issue as first loaded would send only the stage and wipe out
    // the cost of 12.5.
    EXPECT_EQ(storedValues(path.id), (Json{{"v", 1}, {"fields", {{"cost", 12.5}, {"stage", "s2"}}}})) << path.id;
  }
}

TEST_F(CustomFieldChipTest, CardsOfAProjectWithFieldsShowTheChipLine) {
  putIssue("p1", "t", {{"customFieldValues", R"({"v":1,"fields":{"cost":1840.5,"stage":"s2"}})"}});
  signIn(kAnn);
  showWindow(1000, 400);
  const auto issue = loaded("t");
  // heightOf looks at the project's fields and leaves room for the chip line, which heightFor,
  // given only numbers, does not.
  EXPECT_GT(IssueCard::heightOf(container(), QStringLiteral("p1"), *issue, 900, 0, window_.get()), IssueCard::heightFor(900, 0));
  for (const int width : {900, 500}) {
    auto* card = new IssueCard(TaskViewEnv{&container(), {}}, issue, QStringLiteral("p1"), 0, false, false, {}, window_.get());
    card->setGeometry(0, 0, width, IssueCard::heightOf(container(), QStringLiteral("p1"), *issue, width, 0, window_.get()));
    card->show();
    QApplication::processEvents();
    auto* row = card->findChild<CustomFieldChipRow*>();
    ASSERT_TRUE(row) << width;
    // The site visit has no value here but still gets a chip, so all three fields are counted.
    EXPECT_EQ(row->chips().size(), 3);
    EXPECT_TRUE(row->isVisible());
    vortatest::saveShot(card, QStringLiteral("issue_card_chips_%1").arg(width));
    // Removed at once so that the card of the next width does not share the window with this one.
    delete card;
  }
}

// Whether the widget is whole inside every ancestor up to `top` (nothing of it clipped away).
bool wholeInside(const QWidget* widget, const QWidget* top) {
  // The rectangle starts in the widget's own coordinates, and each step moves it into those of the
  // parent and compares it with the parent's size. A chip 24 high at y 30 in a parent 50 high
  // would end at 54 and fail. The walk needs top to be an ancestor of the widget, or it runs past
  // the last parent.
  QRect rect(QPoint(0, 0), widget->size());
  for (const QWidget* w = widget; w != top; w = w->parentWidget()) {
    rect.translate(w->pos());
    if (!QRect(QPoint(0, 0), w->parentWidget()->size()).contains(rect)) return false;
  }
  return true;
}

// The tree's row of the issue's chips, each chip checked to be shown whole at its own width and
// apart from the others; gives the number of chip lines (0 when the row is missing).
int checkedChipLines(IssueTreeView* tree, const char* id, int expectedChips) {
  DraggableIssueRow* row = tree->rowWidget(QString::fromLatin1(id));
  if (!row || !row->tile()) return 0;
  auto* chipRow = row->tile()->findChild<CustomFieldChipRow*>();
  if (!chipRow) return 0;
  const QList<CustomFieldChip*> chips = chipRow->chips();
  // Fatal assertions need a void function, so this one uses EXPECT and goes on measuring.
  EXPECT_EQ(chips.size(), expectedChips);
  QSet<int> lineTops;
  for (int i = 0; i < chips.size(); ++i) {
    CustomFieldChip* chip = chips[i];
    const std::string name = chip->objectName().toStdString();
    EXPECT_TRUE(chip->isVisible()) << name;
    // A chip at its hinted width has not been squeezed to fit the line.
    EXPECT_EQ(chip->width(), chip->sizeHint().width()) << name;
    EXPECT_TRUE(wholeInside(chip, row)) << name << " at " << chip->mapTo(row, QPoint(0, 0)).y() << " in a row "
                                        << row->height() << " high";
    // Comparing with the earlier chips alone covers each pair once.
    for (int j = 0; j < i; ++j) EXPECT_FALSE(chip->geometry().intersects(chips[j]->geometry())) << name;
    // Chips on one line share their top edge, so the distinct values count the lines: tops of 0, 0
    // and 28 give two.
    lineTops.insert(chip->y());
  }
  return int(lineTops.size());
}

TEST_F(CustomFieldChipTest, TreeRowsWrapTheirChipsAndGrowToHoldThem) {
  // Three text fields on top of the three from SetUp give the six chips expected below, with long
  // values to force wrapping at narrow widths.
  putField("materials", "Materials", "TEXT", 3);
  putField("contact", "Site contact", "TEXT", 4);
  putField("claim", "Claim reference", "TEXT", 5);
  putIssue("p1", "t",
           {{"customFieldValues", R"({"v":1,"fields":{"cost":1840.5,"stage":"s2","materials":"Plasterboard, skim",)"
                                  R"("contact":"Dana at the front desk","claim":"CLM-2026-00417"}})"}});
  signIn(kAnn);
  const auto issue = loaded("t");
  struct Case {
    int width;
    bool oneLine;
  };
  // Wide with the updated-at label in the main row; wide with it beside the chips; compact.
  for (const Case c : {Case{1500, true}, Case{900, false}, Case{520, false}}) {
    showWindow(c.width, 400);
    auto* tree = new IssueTreeView(TaskViewEnv{&container(), {}}, window_.get());
    tree->setGeometry(0, 0, c.width, 400);
    IssueTreeView::Inputs inputs;
    inputs.issues = {issue};
    inputs.projectIdOf = [](const brenk::LineItem&) { return QStringLiteral("p1"); };
    tree->setInputs(inputs);
    tree->show();
    QApplication::processEvents();
    const int lines = checkedChipLines(tree, "t", 6);
    // Zero means that the row or its chips are missing, which must not pass as merely \"not one
    // line\" in the next check.
    ASSERT_GT(lines, 0) << c.width;
    EXPECT_EQ(lines == 1, c.oneLine) << c.width << ": " << lines << " lines";
    vortatest::saveShot(tree, QStringLiteral("tree_row_chips_%1").arg(c.width));
    delete tree;
  }
}

TEST_F(CustomFieldChipTest, ASavedLongerValueMakesTheTreeRowTaller) {
  putField("contact", "Site contact", "TEXT", 3);
  putIssue("p1", "t");
  signIn(kAnn);
  const auto issue = loaded("t");
  showWindow(680, 400);
  auto* tree = new IssueTreeView(TaskViewEnv{&container(), {}}, window_.get());
  tree->setGeometry(0, 0, 680, 400);
  IssueTreeView::Inputs inputs;
  inputs.issues = {issue};
  inputs.projectIdOf = [](const brenk::LineItem&) { return QStringLiteral("p1"); };
  tree->setInputs(inputs);
  tree->show();
  QApplication::processEvents();
  // The four chips have to fit on one line at first, or the later growth would prove nothing.
  ASSERT_EQ(checkedChipLines(tree, "t", 4), 1);
  const int before = tree->rowWidget(QStringLiteral("t"))->height();
  auto* chip = tree->rowWidget(QStringLiteral("t"))->tile()->findChild<CustomFieldChip*>(QStringLiteral("custom_field_chip_contact"));
  ASSERT_TRUE(chip);
  bool done = false;
  open(chip, done);
  auto* content = find<TextValueContent>();
  ASSERT_TRUE(content);
  content->input()->setText(QStringLiteral("Dana at the front desk of the leasing office"));
  QTest::keyClick(content->input(), Qt::Key_Return);
  // The taller row may be laid out after the save has ended, so both are awaited. The row is
  // looked up again each time, in case the tree replaces it.
  ASSERT_TRUE(waitUntil([&] { return done && tree->rowWidget(QStringLiteral("t"))->height() > before; }));
  // The longer contact text no longer fits beside the other chips, so the four now take two lines.
  EXPECT_EQ(checkedChipLines(tree, "t", 4), 2);
  vortatest::saveShot(tree, QStringLiteral("tree_row_chips_after_save"));
  delete tree;
}

}  // namespace
