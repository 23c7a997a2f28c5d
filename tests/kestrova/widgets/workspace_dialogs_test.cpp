/*
 * Checks the compliance, damage details and image authenticity dialogs together with the plain
 * functions behind them that group, format and band values. Small builders make records holding
 * just the fields under test, which go either straight to the grouping functions or into a dialog.
 * Dialog contents are found by object name and read back, and a picture is then taken of most
 * forms. Tests that build dialogs run on a fixture that applies the light theme first, since the
 * theme is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/code_compliance_dialog.h"
#include "kestrova/widgets/damage_details_dialog.h"
#include "kestrova/widgets/image_authenticity_dialog.h"
#include "kestrova/widgets/markdown_text_view.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using brenk::ComplianceCategory;
using brenk::ComplianceStatus;

namespace {

// Category and status may be left out, and the grouping treats the two differently: an entry
// without a status counts as required, while one without a category appears in neither the general
// nor the specific groups.
brenk::CodeCompliance entry(const QString& code, std::optional<ComplianceCategory> category,
                            std::optional<ComplianceStatus> status, std::optional<QString> description = {}) {
  brenk::CodeCompliance c;
  c.code = code;
  c.category = category;
  c.status = status;
  c.description = std::move(description);
  return c;
}

// Works for a type that is built from an id and has a codeCompliances field. Passing nullopt
// leaves the item without a list, which is not the same as giving it an empty one.
template <typename T>
std::shared_ptr<T> dialogItem(const QString& id, std::optional<QList<brenk::CodeCompliance>> entries) {
  auto out = std::make_shared<T>(id);
  out->codeCompliances = std::move(entries);
  return out;
}

// Reduces groups to their keys, a code and a status joined by a bar, so that one comparison covers
// both the grouping and the order.
QStringList keys(const std::vector<ComplianceGroup>& groups) {
  QStringList out;
  for (const auto& g : groups) out << g.key;
  return out;
}

// Gives an empty string when the variable is not set, and saveShot then writes no file.
QString shotDir() { return qEnvironmentVariable("KESTROVA_SHOT_DIR"); }

// Lets events run for 30 ms first so that pending layout is done. The widget is drawn whether or
// not a folder is set, so the null check holds on runs that save nothing.
void saveShot(QWidget& w, const QString& name) {
  testsupport::processEventsFor(std::chrono::milliseconds(30));
  const QImage shot = w.grab().toImage();
  if (!shotDir().isEmpty()) shot.save(shotDir() + "/" + name);
  EXPECT_FALSE(shot.isNull());
}

class WorkspaceDialogsTest : public ::testing::Test {
 protected:
  // Runs before the dialogs are built, so they do not start from a theme left by another test.
  void SetUp() override {
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
  }
};

const auto kGeneral = ComplianceCategory::general;
const auto kSpecific = ComplianceCategory::specific;

}  // namespace

TEST(CodeComplianceGroups, GroupsByCodeAndStatusInTheTabsOrder) {
  const QList<std::shared_ptr<brenk::LineItem>> lineItems = {
      dialogItem<brenk::LineItem>("l1", QList{entry("NCC 3.5", kGeneral, ComplianceStatus::compliant, "Roof drainage"),
                                        entry("AS 1684", kSpecific, ComplianceStatus::required)}),
      dialogItem<brenk::LineItem>("l2", QList{entry("NCC 3.5", kGeneral, ComplianceStatus::compliant, "Roof drainage"),
                                        entry("NCC 3.5", kGeneral, ComplianceStatus::nonCompliant, "Gutter size")}),
      dialogItem<brenk::LineItem>("l3", std::nullopt),
  };
  const QList<std::shared_ptr<brenk::DamageItem>> damageItems = {
      dialogItem<brenk::DamageItem>("d1", QList{entry("b-code", kGeneral, std::nullopt, "No status given"),
                                          entry("Uncategorised", std::nullopt, ComplianceStatus::compliant),
                                          entry("AS 3740", kSpecific, ComplianceStatus::compliant, "Wet areas"),
                                          entry("AS 3740", kSpecific, ComplianceStatus::compliant, "Wet areas"),
                                          entry("AS 3740", kSpecific, ComplianceStatus::compliant, "Membrane")}),
  };
  // Merges both kinds of item into one list. The entry without a category is missing from it, and
  // "b-code", which has no status, comes out as required.
  const auto general = generalCompliancesGrouped(damageItems, lineItems);
  // Code-unit order puts upper case before lower case; within a code, non-compliant first.
  EXPECT_EQ(keys(general), (QStringList{"NCC 3.5|non_compliant", "NCC 3.5|compliant", "b-code|required"}));
  // The two entries come from l1 and l2. The group keeps both, but their equal descriptions are
  // listed once.
  EXPECT_EQ(general[1].entries.size(), 2);
  EXPECT_EQ(general[1].descriptions(), QStringList{"Roof drainage"});
  EXPECT_EQ(general[2].status(), "required");

  const auto damage = damageItemSpecificCompliancesGrouped(damageItems);
  EXPECT_EQ(keys(damage), QStringList{"AS 3740|compliant"});
  // Three entries fall into this one group; the repeated "Wet areas" collapses and the rest keep
  // the order in which they were first seen.
  EXPECT_EQ(damage[0].descriptions(), (QStringList{"Wet areas", "Membrane"}));
  // Item l3 has no list at all and simply adds nothing.
  const auto scope = lineItemSpecificCompliancesGrouped(lineItems);
  EXPECT_EQ(keys(scope), QStringList{"AS 1684|required"});

  // The same code under every status.
  const auto ordered = groupCompliances({entry("X", kGeneral, ComplianceStatus::compliant), entry("X", kGeneral, ComplianceStatus::required),
                                         entry("X", kGeneral, ComplianceStatus::nonCompliant), entry("A", kGeneral, ComplianceStatus::compliant)});
  // The code is compared before the status, so "A|compliant" comes ahead of "X|non_compliant".
  // Within X the order is non-compliant, required, compliant, whatever order the entries came in.
  EXPECT_EQ(keys(ordered), (QStringList{"A|compliant", "X|non_compliant", "X|required", "X|compliant"}));
}

TEST_F(WorkspaceDialogsTest, ComplianceTabsCountGroupsAndCardsShowStatusAndInstances) {
  QList<brenk::CodeCompliance> five;
  for (int i = 0; i < 5; ++i) five << entry("NCC 3.5", kGeneral, ComplianceStatus::compliant, "Roof drainage");
  // Seven entries in all, falling into three groups: five compliant, one non-compliant and one
  // without a status.
  five << entry("NCC 3.5", kGeneral, ComplianceStatus::nonCompliant, "Gutter too small") << entry("AS 4200", kGeneral, std::nullopt);
  const QList<std::shared_ptr<brenk::LineItem>> lineItems = {dialogItem<brenk::LineItem>("l1", five)};
  QWidget host;
  host.resize(1400, 1000);
  host.show();
  CodeComplianceDialog dialog({}, lineItems, &host);
  EXPECT_FALSE(dialog.isFullScreenForm());
  EXPECT_EQ(dialog.size(), QSize(900, 700));
  QTabBar* bar = dialog.tabs()->tabBar();
  // The tab counts groups, not entries: 3 here for seven entries.
  EXPECT_EQ(bar->tabText(0), "General (3)");
  EXPECT_EQ(bar->tabText(1), "Damage Items (0)");
  EXPECT_EQ(bar->tabText(2), "Scope Items (0)");

  const QList<brenk::AppCard*> cards = dialog.tabs()->widget(0)->findChildren<brenk::AppCard*>("complianceGroupCard");
  ASSERT_EQ(cards.size(), 3);
  // "AS" sorts before "NCC", and within NCC 3.5 the non-compliant group comes first, which fixes
  // the three positions checked below.
  EXPECT_EQ(cards[0]->property("groupKey").toString(), "AS 4200|required");
  EXPECT_EQ(cards[0]->findChild<QWidget*>("statusPill")->property("text").toString(), "Required");
  EXPECT_EQ(cards[1]->findChild<QWidget*>("statusPill")->property("text").toString(), "Non-Compliant");
  // A group with a single entry has no instances pill; the group of five has one.
  EXPECT_EQ(cards[1]->findChild<QWidget*>("instancesPill"), nullptr);
  EXPECT_EQ(cards[2]->findChild<QWidget*>("statusPill")->property("text").toString(), "Compliant");
  EXPECT_EQ(cards[2]->findChild<QWidget*>("instancesPill")->property("text").toString(), "5 instances");
  // Five entries with the same description give one description label.
  EXPECT_EQ(cards[2]->findChildren<QLabel*>("complianceDescription").size(), 1);

  auto* empty = dialog.tabs()->widget(1)->findChild<QLabel*>("emptyText");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), "No specific code compliances found for damage items in this assessment image.");
  EXPECT_EQ(dialog.tabs()->widget(2)->findChild<QLabel*>("emptyText")->text(),
            "No specific code compliances found for scope items in this assessment image.");
  // Shown only now: the checks above rely on the tabs and cards being built along with the dialog,
  // before it is visible.
  dialog.show();
  saveShot(dialog, "code-compliance-dialog.png");
}

TEST_F(WorkspaceDialogsTest, ComplianceDialogSizeFollowsTheWindowItOpensOver) {
  struct Case {
    QSize host;
    bool fullScreen;
    QSize size;
  };
  // The first two cases fit four fifths of the window held to 900 by 700: 1000 by 800 gives 800 by
  // 640, while 1400 by 1000 would give 1120 by 800 and is cut to the limit. The narrow window is
  // filled completely.
  const Case cases[] = {{{1000, 800}, false, {800, 640}}, {{1400, 1000}, false, {900, 700}}, {{600, 900}, true, {600, 900}}};
  for (const Case& c : cases) {
    QWidget host;
    // Declared before the dialog so that it is destroyed after it; the dialog is opened over this
    // window and must not outlive it.
    host.resize(c.host);
    host.show();
    CodeComplianceDialog dialog({}, {}, &host);
    EXPECT_EQ(dialog.isFullScreenForm(), c.fullScreen);
    EXPECT_EQ(dialog.size(), c.size);
    EXPECT_EQ(dialog.tabs()->tabBar()->tabText(0), "General (0)");
    EXPECT_EQ(dialog.tabs()->widget(0)->findChild<QLabel*>("emptyText")->text(),
              "No general code compliances found for this assessment image.");
  }
}

TEST_F(WorkspaceDialogsTest, DamageDetailsShowTheFiguresDescriptionAndRelatedItems) {
  // A fraction becomes a percentage with one decimal: 0.8567 is 85.67 percent and rounds to 85.7.
  EXPECT_EQ(DamageDetailsDialog::confidenceText(0.85), "85.0%");
  EXPECT_EQ(DamageDetailsDialog::confidenceText(0.8567), "85.7%");
  // Amounts have two decimals and no thousands separator.
  EXPECT_EQ(DamageDetailsDialog::amountText(1234.5), "$1234.50");
  EXPECT_EQ(DamageDetailsDialog::amountText(0), "$0.00");

  {
    DamageDetailsDialog dialog("Cracked tile", "Impact", "High", 0.9, "", {});
    EXPECT_EQ(dialog.findChild<MarkdownTextView*>(), nullptr);
    // With no related items the heading is left out too, instead of standing over an empty list.
    EXPECT_EQ(dialog.findChild<QLabel*>("relatedHeading"), nullptr);
    EXPECT_LE(dialog.width(), 450);
  }
  DamageDetailsDialog dialog(
      "Hail bruising on the north slope", "Hail", "Moderate", 0.85,
      "Granule loss across **twelve** shingles, with *soft spots* underfoot.\n\n- ridge cap split\n- flashing lifted",
      {{3, "Replace damaged shingles", 1234.5}, {7, "Reseal roof flashing", 180}});
  const QList<QLabel*> values = dialog.findChildren<QLabel*>("factValue");
  ASSERT_EQ(values.size(), 3);
  // The third fact is the confidence, given as 0.85 and formatted as above.
  EXPECT_EQ(values[2]->property("fullText").toString(), "85.0%");
  auto* text = dialog.findChild<MarkdownTextView*>("damageDescription");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->toPlainText().contains("twelve"));
  EXPECT_NE(dialog.findChild<QLabel*>("relatedHeading"), nullptr);
  // Amounts appear in the order the items were given, and 180 gets its two decimals as well.
  const QList<QLabel*> amounts = dialog.findChildren<QLabel*>("lineItemAmount");
  ASSERT_EQ(amounts.size(), 2);
  EXPECT_EQ(amounts[0]->text(), "$1234.50");
  EXPECT_EQ(amounts[1]->text(), "$180.00");
  dialog.show();
  // Checked after showing, when the width has settled at the full 450; the dialog above, which is
  // never shown, is only held to that as an upper limit.
  EXPECT_EQ(dialog.width(), 450);
  saveShot(dialog, "damage-details-dialog.png");
}

TEST(ImageAuthenticity, ScoreBands) {
  struct Case {
    // No score is a state of its own and not a zero: 0 falls in the lowest band, nullopt in
    // notAnalysed.
    std::optional<double> score;
    AuthenticityBand band;
    const char* text;
  };
  // The limits 90 and 70 belong to the band below them: 90 is possibly altered and 90.5 likely
  // genuine. Both read "90%", so the text alone does not tell the band.
  const Case cases[] = {
      {100, AuthenticityBand::likelyGenuine, "100%"},   {90.5, AuthenticityBand::likelyGenuine, "90%"},
      {90, AuthenticityBand::possiblyAltered, "90%"},   {70.5, AuthenticityBand::possiblyAltered, "70%"},
      {70, AuthenticityBand::likelyGenerated, "70%"},   {0, AuthenticityBand::likelyGenerated, "0%"},
      {std::nullopt, AuthenticityBand::notAnalysed, "Not analysed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(authenticityBand(c.score), c.band);
    EXPECT_EQ(authenticityScoreText(c.score), c.text);
  }
  EXPECT_EQ(authenticityVerdict(AuthenticityBand::possiblyAltered), "Possibly Altered");
  EXPECT_EQ(authenticityRecommendations(AuthenticityBand::likelyGenerated).size(), 4);
  EXPECT_EQ(authenticityRecommendations(AuthenticityBand::likelyGenuine).first(), "Consider this image as reliable evidence");
  // Both sides of the comparisons below come from this one theme, so they hold whichever theme is
  // current; this test has no fixture to set one.
  const brenk::ThemeData& t = brenk::currentTheme();
  EXPECT_EQ(authenticityColor(t, AuthenticityBand::likelyGenuine), brenk::semanticColors(t).success);
  EXPECT_EQ(authenticityColor(t, AuthenticityBand::likelyGenerated), t.colorScheme.error);
}

TEST_F(WorkspaceDialogsTest, AuthenticityActionsStartTheirCallbackAndCloseAtOnce) {
  // Shared by the blocks below and never reset, so the totals at the end also show that no later
  // dialog ran a callback again.
  int verified = 0, flagged = 0;
  {
    // 82 lies above 70 and not above 90, hence the verdict "Possibly Altered".
    ImageAuthenticityDialog dialog(82, false, "Sam Reyes", "12 Mar 2026", [&] { ++verified; }, [&] { ++flagged; });
    dialog.show();
    EXPECT_EQ(dialog.findChild<QLabel*>("verdict")->text(), "Possibly Altered");
    EXPECT_EQ(dialog.findChild<QWidget*>("verifiedBadge"), nullptr);
    saveShot(dialog, "image-authenticity-dialog.png");
    // The click is delivered before this call returns, so the counter and the closed dialog can be
    // checked without running the event loop.
    QTest::mouseClick(dialog.findChild<QPushButton*>("flagButton"), Qt::LeftButton);
    EXPECT_EQ(flagged, 1);
    EXPECT_FALSE(dialog.isVisible());
  }
  {
    ImageAuthenticityDialog dialog(40, false, "Sam Reyes", "12 Mar 2026", [&] { ++verified; }, [&] { ++flagged; });
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("verifyButton"), Qt::LeftButton);
    EXPECT_EQ(verified, 1);
    EXPECT_FALSE(dialog.isVisible());
  }
  {
    ImageAuthenticityDialog dialog(100, true, "Sam Reyes", "12 Mar 2026", [&] { ++verified; }, [&] { ++flagged; });
    dialog.show();
    // An image already verified offers neither verifying nor flagging. Collecting the text of all
    // buttons proves that, where a search for one name would not.
    QStringList buttons;
    for (auto* b : dialog.findChildren<QPushButton*>()) buttons << b->text();
    EXPECT_EQ(buttons, QStringList{"Close"});
    EXPECT_NE(dialog.findChild<QWidget*>("verifiedBadge"), nullptr);
    QStringList values;
    for (auto* l : dialog.findChildren<QLabel*>("detailValue")) values << l->text();
    EXPECT_EQ(values, (QStringList{"Sam Reyes", "12 Mar 2026", "Verified", "100%"}));
    saveShot(dialog, "image-authenticity-verified.png");
  }
  {
    // Without a score there is a verdict but no recommendations. The callbacks are left empty, and
    // neither action is clicked here.
    ImageAuthenticityDialog dialog(std::nullopt, false, "Sam Reyes", "12 Mar 2026", {}, {});
    dialog.show();
    EXPECT_EQ(dialog.findChild<QLabel*>("verdict")->text(), "Not analysed");
    EXPECT_TRUE(dialog.findChildren<QLabel*>("recommendation").isEmpty());
    saveShot(dialog, "image-authenticity-not-analysed.png");
  }
  // One verify and one flag across all four dialogs: showing or destroying a dialog must not start
  // its callbacks.
  EXPECT_EQ(verified, 1);
  EXPECT_EQ(flagged, 1);
}
