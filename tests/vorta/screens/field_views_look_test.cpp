/*
 * Builds the issue page, its field type pickers, the dialog for a new field and an issue card from
 * sample data, and saves pictures of them in the light and the dark theme. SetUp applies the
 * theme, fills the store with six fields and one issue, signs in and loads the project and its
 * fields. The one test then walks through the views in order, resizing the window to switch
 * between wide and narrow layouts. Along the way it checks where the fields sit, which picker
 * opens and how many tiles, options and chips there are.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "brenk_common/utils/spawn_for.h"
#include "tests/vorta/widgets/fake_navigation.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/custom_field_providers.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/project_providers.h"
#include "vorta/screens/issue_detail/add_custom_field_flow.h"
#include "vorta/screens/issue_detail/attachment_section.h"
#include "vorta/screens/issue_detail/comment_thread.h"
#include "vorta/screens/issue_detail/custom_field_section.h"
#include "vorta/screens/issue_detail/issue_detail_body.h"
#include "vorta/widgets/bottom_sheet.h"
#include "vorta/widgets/custom_field_chips.h"
#include "vorta/widgets/issue_card.h"
#include "vorta/widgets/popover.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

const char* kLookChoices = R"([{"id":"o1","label":"Strip out"},{"id":"o2","label":"Repair"},{"id":"o3","label":"Finish"}])";

// The issue views of custom fields, comments and attachments in both brightnesses, saved as
// pictures (KESTROVA_SCREENSHOT_DIR) to be looked at.
class FieldViewsLookTest : public vortatest::TaskViewTest, public ::testing::WithParamInterface<brenk::Brightness> {
 protected:
  void SetUp() override {
    TaskViewTest::SetUp();
    // Applied before the test creates its widgets, so that they are built in the brightness of the
    // parameter.
    vortatest::applyTheme(GetParam());
    const struct {
      const char* id;
      const char* name;
      const char* type;
      const char* options;
    } fields[] = {{"text", "Site contact", "TEXT", nullptr},       {"num", "Material cost", "NUMBER", nullptr},
                  {"date", "Site visit", "DATE", nullptr},         {"single", "Stage", "SINGLE_SELECT", kLookChoices},
                  {"multi", "Trades", "MULTI_SELECT", kLookChoices},   {"people", "Crew", "PEOPLE", nullptr}};
    // Gives the fields the order keys 0 to 5, following the table above.
    int key = 0;
    for (const auto& f : fields) {
      Json doc{{"id", f.id}, {"name", f.name}, {"fieldType", f.type}, {"orderKey", key++}, {"assessment", {{"id", "p1"}}}};
      if (f.options) doc["options"] = f.options;
      standin().store().put("pm-custom-fields", f.id, doc);
    }
    // The issue has a value for each of the six fields, two messages and three attachments; the
    // tile and chip counts in the test depend on these numbers. The third attachment has no
    // content type, just a key ending in .xlsx. The file ids o1 to o3 have nothing to do with the
    // choice ids of the same spelling.
    putIssue("p1", "t",
             {{"customFieldValues",
               R"({"v":1,"fields":{"text":"Dana at Terracotta Supplies","num":1840.5,"date":"2025-03-06T11:00:00.000Z","single":"o2","multi":["o1","o3"],"people":["ann"]}})"},
              {"messages",
               {{{"id", "c1"}, {"content", "Supplier has 400 in stock; pick-up Thursday."}, {"sender", "Priya Shah"}},
                {{"id", "c2"}, {"content", "Thanks.\nScaffold is up Wednesday."}, {"sender", "Demo Assessor"}}}},
              {"attachments",
               {{{"id", "a1"}, {"name", "Roof report.pdf"}, {"file", {{"id", "o1"}, {"bucket", "b"}, {"key", "k/r.pdf"}, {"contentType", "application/pdf"}}}},
                {{"id", "a2"}, {"name", "Roof photo.png"}, {"file", {{"id", "o2"}, {"bucket", "b"}, {"key", "k/p.png"}, {"contentType", "image/png"}}}},
                {{"id", "a3"}, {"name", "Budget"}, {"file", {{"id", "o3"}, {"bucket", "b"}, {"key", "k/budget.xlsx"}}}}}}});
    signIn(kAnn);
    watch(projectProvider);
    dataOf(projectProvider);
    watch(customFieldsProvider(QStringLiteral("p1")));
    dataOf(customFieldsProvider(QStringLiteral("p1")));
  }
  // The brightness at the end keeps the two runs of the test from writing to the same name.
  QString shot(const char* name) { return QString::fromLatin1(name) + QLatin1Char('_') + vortatest::brightnessName(GetParam()); }
};

TEST_P(FieldViewsLookTest, SidebarCardsChipsPickerAndDialog) {
  showWindow(1280, 860);
  watch(issueDetailProvider(QStringLiteral("t")));
  const auto issue = dataOf(issueDetailProvider(QStringLiteral("t")));
  ASSERT_TRUE(issue);
  vortatest::FakeNavigation navigation;
  auto* body = new IssueDetailBody(container(), navigation.navigation(), issue, QStringLiteral("t"), QStringLiteral("p1"), true,
                                   window_.get());
  body->setGeometry(0, 0, 1280, 860);
  body->show();
  // The comment and attachment tiles may appear after show() returns, so the wait processes events
  // itself until both lists are full.
  ASSERT_TRUE(waitUntil([&] {
    QApplication::processEvents();
    return body->findChildren<CommentTile*>().size() == 2 && body->findChildren<AttachmentTile*>().size() == 3;
  }));
  ASSERT_TRUE(body->isWide());
  CustomFieldSection* section = body->customFields();
  ASSERT_TRUE(section);
  EXPECT_TRUE(body->sidebar()->isAncestorOf(section)) << "the fields sit in the wide sidebar";
  for (const char* id : {"text", "num", "date", "single", "multi", "people"}) EXPECT_TRUE(section->editorOf(id)) << id;
  vortatest::saveShot(body->sidebar(), shot("issue_sidebar_fields"));
  vortatest::saveShot(body->findChild<AttachmentSection*>(), shot("attachment_card"));
  vortatest::saveShot(body->findChild<CommentThread*>(), shot("comment_card"));
  vortatest::saveShot(window_.get(), shot("issue_body_wide"));

  // Raised on an answer and on an error alike: it tells that the pick has ended, not what was
  // chosen.
  bool picked = false;
  brenk::spawnFor(section, pickFieldType(section->addButton()), [&](auto) { picked = true; }, [&](std::exception_ptr) { picked = true; });
  ASSERT_TRUE(find<PopoverHost>());
  vortatest::saveShot(window_.get(), shot("field_type_popover"));
  // Closes the popover without a choice. The task must end even so, before the narrow layout opens
  // its own picker.
  find<PopoverHost>()->dismissed();
  ASSERT_TRUE(waitUntil([&] { return picked; }));

  // The body was placed with setGeometry, so it is resized by hand together with the window. The
  // section pointer remains in use: the same widget moves from the sidebar to the main column.
  body->resize(600, 860);
  window_->resize(600, 860);
  QApplication::processEvents();
  EXPECT_FALSE(body->isWide());
  EXPECT_FALSE(body->sidebar()->isAncestorOf(section)) << "narrow: the fields sit in the main column";
  picked = false;
  brenk::spawnFor(section, pickFieldType(section->addButton()), [&](auto) { picked = true; }, [&](std::exception_ptr) { picked = true; });
  ASSERT_TRUE(find<BottomSheetSurface>());
  vortatest::saveShot(window_.get(), shot("field_type_sheet"));
  QTest::mouseClick(find<QPushButton>(QStringLiteral("field_type_cancel")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return picked; }));
  window_->resize(1000, 760);

  auto* dialog = new CreateFieldDialog(container(), QStringLiteral("p1"), brenk::CustomFieldType::MULTI_SELECT, [](auto) {},
                                       window_.get());
  QTest::keyClicks(dialog->nameInput(), QStringLiteral("Trades"));
  for (const char* label : {"Roofer", "Plasterer"}) {
    dialog->optionInput()->setText(QString::fromLatin1(label));
    dialog->addOption();
  }
  dialog->adjustSize();
  dialog->show();
  EXPECT_EQ(dialog->options().size(), 2);
  vortatest::saveShot(dialog, shot("create_field_dialog_multi"));
  delete dialog;

  // The card gets the issue as the project's list holds it, not the one loaded for the detail
  // page. The lambda is called on the spot.
  const auto listed = [&] {
    watch(issueProvider(QStringLiteral("p1")));
    return dataOf(issueProvider(QStringLiteral("p1"))).front();
  }();
  auto* card = new IssueCard(TaskViewEnv{&container(), {}}, listed, QStringLiteral("p1"), 0, false, false, {}, window_.get());
  // The height is computed for the same width, 980, that the card is given; the two must change
  // together.
  card->setGeometry(0, 0, 980, IssueCard::heightOf(container(), QStringLiteral("p1"), *listed, 980, 0, window_.get()));
  card->show();
  QApplication::processEvents();
  ASSERT_TRUE(card->findChild<CustomFieldChipRow*>());
  // One chip for each of the six fields, since SetUp gives them all a value.
  EXPECT_EQ(card->findChild<CustomFieldChipRow*>()->chips().size(), 6);
  vortatest::saveShot(card, shot("issue_card_chip_row"));
}

INSTANTIATE_TEST_SUITE_P(Brightness, FieldViewsLookTest, ::testing::Values(brenk::Brightness::light, brenk::Brightness::dark),
                         [](const auto& info) { return std::string(vortatest::brightnessName(info.param)); });

}  // namespace
