#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include "brenk_common/models/line_item.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/add_code_compliance_dialog.h"
#include "kestrova/screens/assessments/line_items/edit_text_dialog.h"
#include "kestrova/screens/assessments/line_items/line_item_details_view.h"
#include "kestrova/services/line_items/line_item_texts.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova::lineitems;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// Arguments left out stay unset on the entry. The entry box then reads GENERAL for the category
// and draws no label for status or description.
brenk::CodeCompliance complianceEntry(const QString& id, const QString& code, std::optional<brenk::ComplianceCategory> category = std::nullopt,
                                      std::optional<brenk::ComplianceStatus> status = std::nullopt,
                                      std::optional<QString> description = std::nullopt) {
  brenk::CodeCompliance entry(id);
  entry.code = code;
  entry.category = category;
  entry.status = status;
  entry.description = std::move(description);
  return entry;
}

// A negative count leaves codeCompliances unset, 0 sets an empty list, and 2 gives the ids "1" and
// "2" with the codes NCC 3.5.1 and NCC 3.5.2. Exclusions stay unset, which the text dialog test
// relies on.
LineItemPtr detailsItem(int entries) {
  auto item = std::make_shared<brenk::LineItem>(QStringLiteral("li-1"));
  item->name = QStringLiteral("Replace gutter");
  item->inclusions = QStringLiteral("Brackets");
  item->warningMessage = QStringLiteral("Quantity looks high for one elevation");
  if (entries >= 0) {
    QList<brenk::CodeCompliance> list;
    for (int i = 0; i < entries; ++i) list << complianceEntry(QString::number(i + 1), QStringLiteral("NCC 3.5.%1").arg(i + 1));
    item->codeCompliances = list;
  }
  return item;
}

// GoogleTest builds a new fixture for each test, so the records below start out empty, but a test
// that loops over cases has to clear them between rounds itself.
class LineItemDetailsViewTest : public testsupport::CreationSessionTest {
 protected:
  void SetUp() override {
    CreationSessionTest::SetUp();
    // The theme manager is one shared instance, so without this reset the dark theme left by the
    // picture test would carry over to later tests in the same process.
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
  }

  // The callbacks hold this fixture, so the view must not outlive the test. hostDialog_ is read
  // once here; changing it later has no effect on a view already open.
  std::unique_ptr<LineItemDetailsView> openView(LineItemPtr item, bool readOnly = false) {
    LineItemDetailsOptions options;
    options.readOnly = readOnly;
    options.onUpdate = [this](const Json& changes) { updates_.push_back(changes); };
    if (hostDialog_) options.onShowCodeCompliance = [this] { ++hostDialogRuns_; };
    auto view = std::make_unique<LineItemDetailsView>(options);
    view->dialogOpened = [this](QDialog* dialog) {
      opened_ << dialog->objectName();
      if (answer_) answer_(dialog);
    };
    view->resize(360, 900);
    view->setItem(std::move(item));
    view->show();
    return view;
  }

  // findChildren searches the whole tree below root, so a count includes nested widgets. No match
  // gives an empty list, and code that takes [0] has to be sure of one.
  template <typename W>
  static QList<W*> named(QWidget* root, const char* name) {
    return root->findChildren<W*>(QLatin1String(name));
  }
  static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 4)); }

  std::vector<Json> updates_;
  QStringList opened_;
  // Runs right after the dialog's name is recorded. Answers capture the test's locals by
  // reference, so one set inside a loop is cleared before its round ends.
  std::function<void(QDialog*)> answer_;
  bool hostDialog_ = false;
  int hostDialogRuns_ = 0;
};

}  // namespace

TEST_F(LineItemDetailsViewTest, ComplianceSectionShowsUpToThreeEntriesAndALinkToTheRest) {
  struct Case {
    int entries;
    bool hostDialog;
    int shown;
    const char* link;
  };
  // At most three boxes are drawn and the link counts the rest: 4 entries give 4 - 3 = "+1 more",
  // 6 give "+3 more". With 1 or 3 nothing is left over, so it reads "Details".
  for (const Case c : {Case{3, false, 3, "Details"}, Case{4, false, 3, "+1 more"}, Case{6, true, 3, "+3 more"}, Case{1, true, 1, "Details"}}) {
    SCOPED_TRACE(c.entries);
    hostDialog_ = c.hostDialog;
    hostDialogRuns_ = 0;
    opened_.clear();
    auto view = openView(detailsItem(c.entries));
    EXPECT_TRUE(view->isSectionOpen(QStringLiteral("Code Compliance")));
    EXPECT_EQ(named<QWidget>(view->widget(), "compliance_entry").size(), c.shown);
    const auto link = named<QLabel>(view->widget(), "compliance_more_text");
    ASSERT_EQ(link.size(), 1);
    EXPECT_EQ(link[0]->text(), QLatin1String(c.link));

    // The link and the header's view button open the host's dialog, else the full list.
    QDialog* full = nullptr;
    // The full dialog has no limit of three: for 4 entries the view draws 3 boxes and the dialog
    // 4. The pointer is only compared with null later, so it may outlast the dialog.
    answer_ = [&](QDialog* d) {
      full = d;
      EXPECT_EQ(named<QWidget>(d, "compliance_entry").size(), c.entries);
    };
    tap(named<QWidget>(view->widget(), "compliance_more_link")[0]);
    QCoreApplication::processEvents();
    named<QToolButton>(view->widget(), "compliance_view_button")[0]->click();
    if (c.hostDialog) {
      // One run from the link and one from the header button; the view's own dialog must then stay
      // closed.
      EXPECT_EQ(hostDialogRuns_, 2);
      EXPECT_TRUE(opened_.isEmpty());
    } else {
      EXPECT_EQ(opened_, QStringList({"code_compliance_details_dialog", "code_compliance_details_dialog"}));
      EXPECT_NE(full, nullptr);
    }
    answer_ = nullptr;
  }
}

TEST_F(LineItemDetailsViewTest, SourceChipsAreNamedAndPressableOnlyWithATarget) {
  auto item = detailsItem(0);
  // One citation per kind of target: a file with a page, a bare label with nothing to open, and a
  // web address. The third has neither label nor file name, so its chip falls back to the word
  // "Source".
  item->citations = {brenk::LineItemCitation::fromJson(Json{{"id", "c1"}, {"fileId", "f-1"}, {"fileName", "Plan.pdf"}, {"pageNumber", 2}}),
                     brenk::LineItemCitation::fromJson(Json{{"id", "c2"}, {"label", "Rate book"}}),
                     brenk::LineItemCitation::fromJson(Json{{"id", "c3"}, {"sourceUrl", "https://example.com/x"}})};
  struct Chip {
    QString name;
    QString hint;
    bool enabled;
  };
  // The name is asked of the accessibility interface, as a screen reader would, so the test covers
  // the spoken text and not just the label drawn on the chip.
  const auto chipsOf = [](LineItemDetailsView& view) {
    std::vector<Chip> out;
    for (QPushButton* chip : named<QPushButton>(view.widget(), "details_source")) {
      // The hint as set: without one the toolkit offers the tooltip in its place.
      QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(chip);
      out.push_back({spoken->text(QAccessible::Name), chip->accessibleDescription(), chip->isEnabled()});
    }
    return out;
  };
  // Filled across both rounds. Only the first has a tap callback, so the final list also proves
  // that the second adds nothing.
  QStringList tapped;
  for (const bool hostOpens : {true, false}) {
    SCOPED_TRACE(hostOpens ? "the host opens sources" : "no host action");
    LineItemDetailsOptions options;
    options.onUpdate = [](const Json&) {};
    if (hostOpens) options.onCitationTap = [&tapped](const brenk::LineItemCitation& c) { tapped << c.id; };
    LineItemDetailsView view(options);
    view.resize(360, 900);
    view.setItem(item);
    view.show();
    view.toggleSection(QStringLiteral("Sources"));
    ASSERT_TRUE(view.isSectionOpen(QStringLiteral("Sources")));
    const QString opens = hostOpens ? QStringLiteral("Opens the cited source") : QString();
    // A chip needs both a target and a host that can open it: Rate book is disabled in both
    // rounds, the other two only in the second. The hint follows the same rule.
    const std::vector<Chip> expected{{QStringLiteral("Line item citation: Plan.pdf p.2"), opens, hostOpens},
                                     {QStringLiteral("Line item citation: Rate book"), QString(), false},  // no target
                                     {QStringLiteral("Line item citation: Source"), opens, hostOpens}};
    const std::vector<Chip> shown = chipsOf(view);
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].name.toStdString(), expected[i].name.toStdString()) << i;
      EXPECT_EQ(shown[i].hint.toStdString(), expected[i].hint.toStdString()) << i;
      EXPECT_EQ(shown[i].enabled, expected[i].enabled) << i;
    }
    const QList<QPushButton*> chips = named<QPushButton>(view.widget(), "details_source");
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->toolTip(), kestrova::lineitems::tooltipForLineItemCitation(item->citations[0], QStringLiteral("Plan.pdf p.2")));
    widgettest::grab(view, QStringLiteral("line_item_details_sources_") + (hostOpens ? QStringLiteral("tappable") : QStringLiteral("inert")));
    // click() does nothing on a disabled button, so c2 stays out of tapped, and so does the whole
    // second round.
    for (QPushButton* chip : chips) chip->click();
  }
  EXPECT_EQ(tapped, (QStringList{QStringLiteral("c1"), QStringLiteral("c3")}));
}

TEST_F(LineItemDetailsViewTest, WithoutEntriesTheSectionFoldsAndItsRowAddsUnlessReadOnly) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly);
    opened_.clear();
    // With no list at all the section starts folded, and its placeholder row can't be found until
    // the header is tapped.
    auto view = openView(detailsItem(-1), readOnly);
    EXPECT_FALSE(view->isSectionOpen(QStringLiteral("Code Compliance")));
    EXPECT_TRUE(named<QWidget>(view->widget(), "compliance_no_data").isEmpty());
    EXPECT_EQ(named<QToolButton>(view->widget(), "compliance_view_button").size(), 1);  // also read-only
    tap(named<QWidget>(view->widget(), "details_section_header")[0]);
    QCoreApplication::processEvents();
    ASSERT_EQ(named<QWidget>(view->widget(), "compliance_no_data").size(), 1);
    tap(named<QWidget>(view->widget(), "compliance_no_data")[0]);
    // The row is there in read-only mode too, but a tap on it opens nothing.
    EXPECT_EQ(opened_, readOnly ? QStringList() : QStringList({"add_code_compliance_dialog"}));
    // Opened sections stay open for the next item.
    view->setItem(detailsItem(0));
    EXPECT_TRUE(view->isSectionOpen(QStringLiteral("Code Compliance")));
  }
}

TEST_F(LineItemDetailsViewTest, EntryBoxesShowCategoryStatusAndAShortenedDescription) {
  const QString fifty(50, QLatin1Char('a'));
  EXPECT_EQ(shortComplianceDescription(fifty), fifty);
  // The limit is 50 characters: exactly 50 pass unchanged, while 51 are cut back to 50 plus three
  // dots, 53 in all.
  EXPECT_EQ(shortComplianceDescription(fifty + QStringLiteral("b")), fifty + QStringLiteral("..."));

  std::unique_ptr<QWidget> plain(buildCodeComplianceEntry(complianceEntry("1", "NCC 1")));
  EXPECT_EQ(named<QLabel>(plain.get(), "compliance_category_badge")[0]->text(), "GENERAL");
  EXPECT_TRUE(named<QLabel>(plain.get(), "compliance_status_badge").isEmpty());
  EXPECT_TRUE(named<QLabel>(plain.get(), "compliance_description_text").isEmpty());

  std::unique_ptr<QWidget> full(buildCodeComplianceEntry(
      complianceEntry("2", "NCC 2", brenk::ComplianceCategory::specific, brenk::ComplianceStatus::nonCompliant, QStringLiteral("Fall to outlet"))));
  EXPECT_EQ(named<QLabel>(full.get(), "compliance_category_badge")[0]->text(), "SPECIFIC");
  EXPECT_EQ(named<QLabel>(full.get(), "compliance_status_badge").size(), 1);
  EXPECT_EQ(named<QLabel>(full.get(), "compliance_description_text")[0]->text(), "Fall to outlet");
}

TEST_F(LineItemDetailsViewTest, AddDialogRefusesABlankCodeAndAddsTheEntryToTheWholeList) {
  // The callback fails the test if it runs, so a code made of spaces has to be stopped before an
  // entry is handed over. This dialog is not shown, so the message is checked with isHidden;
  // isVisible would be false in any case.
  AddCodeComplianceDialog blank([](const brenk::CodeCompliance&) { ADD_FAILURE() << "added"; });
  blank.codeField()->setText(QStringLiteral("   "));
  EXPECT_FALSE(blank.addCompliance());
  EXPECT_EQ(blank.codeError()->text(), "Code is required");
  EXPECT_FALSE(blank.codeError()->isHidden());
  EXPECT_EQ(blank.result(), 0);

  struct Case {
    int before;
    int category;  // combo index: 0 none
    int status;
    const char* description;
    Json expectedTail;  // the new entry without its id
  };
  const std::vector<Case> cases{
      {-1, 0, 0, "  ", Json{{"code", "NCC 9"}}},
      {2, 2, 2, " Needs a fall ", Json{{"code", "NCC 9"}, {"description", "Needs a fall"}, {"category", "SPECIFIC"}, {"status", "NON_COMPLIANT"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    updates_.clear();
    LineItemPtr item = detailsItem(c.before);
    auto view = openView(item);
    answer_ = [&](QDialog* d) {
      auto* add = qobject_cast<AddCodeComplianceDialog*>(d);
      ASSERT_NE(add, nullptr);
      add->codeField()->setText(QStringLiteral(" NCC 9 "));
      add->descriptionField()->setPlainText(QString::fromLatin1(c.description));
      add->categoryBox()->setCurrentIndex(c.category);
      add->statusBox()->setCurrentIndex(c.status);
      EXPECT_TRUE(add->addCompliance());
    };
    view->showAddComplianceDialog();
    ASSERT_EQ(updates_.size(), 1u);
    const Json& list = updates_[0]["codeCompliances"];
    // The update carries the whole list, not just the new entry: -1 gives max(-1, 0) + 1 = 1, and
    // 2 gives 3. The new entry comes last.
    ASSERT_EQ(list.size(), static_cast<size_t>(std::max(c.before, 0) + 1));
    Json added = list.back();
    // The id is made up when the entry is added, so the test can only check that it is filled,
    // then removes it before comparing the rest.
    EXPECT_FALSE(added["id"].get<std::string>().empty());
    added.erase("id");
    EXPECT_EQ(added, c.expectedTail);
    ASSERT_TRUE(item->codeCompliances);
    // The item in memory gains the entry at once, unlike edited texts, which wait for the host.
    EXPECT_EQ(item->codeCompliances->size(), static_cast<qsizetype>(list.size()));
    EXPECT_EQ(named<QWidget>(view->widget(), "compliance_entry").size(), std::min<int>(list.size(), 3));
    answer_ = nullptr;
  }
}

TEST_F(LineItemDetailsViewTest, InclusionsAndExclusionsAreEditedThroughTheTextDialog) {
  LineItemPtr item = detailsItem(0);
  auto view = openView(item);
  QStringList titles;
  answer_ = [&](QDialog* d) {
    auto* edit = qobject_cast<EditTextDialog*>(d);
    ASSERT_NE(edit, nullptr);
    titles << d->windowTitle();
    // Exclusions are unset on this item, so that field opens empty and the result is just " and
    // screws ". The trailing space must survive, since texts are saved as typed.
    edit->field()->setPlainText(edit->field()->toPlainText() + QStringLiteral(" and screws "));
    edit->saveButton()->click();
  };
  view->toggleSection(QStringLiteral("Inclusions"));
  view->toggleSection(QStringLiteral("Exclusions"));
  named<QToolButton>(view->widget(), "details_edit_inclusions")[0]->click();
  tap(named<QWidget>(view->widget(), "details_text_exclusions")[0]->parentWidget());
  EXPECT_EQ(titles, QStringList({"Edit Inclusions", "Edit Exclusions"}));
  ASSERT_EQ(updates_.size(), 2u);
  EXPECT_EQ(updates_[0], Json({{"inclusions", "Brackets and screws "}}));
  EXPECT_EQ(updates_[1], Json({{"exclusions", " and screws "}}));
  EXPECT_EQ(*item->inclusions, "Brackets");  // the host's reload brings the new text

  auto readOnly = openView(detailsItem(0), true);
  readOnly->toggleSection(QStringLiteral("Inclusions"));
  EXPECT_TRUE(named<QToolButton>(readOnly->widget(), "details_edit_inclusions").isEmpty());
}

TEST_F(LineItemDetailsViewTest, TextDialogRewritesThroughTheStoredPromptAndStaysSilentWhenItIsMissing) {
  signInAnn();
  const TextRewriter rewriter = textRewriterFor(container());
  QStringList saved;
  EditTextDialog dialog(QStringLiteral("Edit Description"), QStringLiteral("the gutter is loose"),
                        [&](const QString& text) { saved << text; }, rewriter);
  dialog.show();
  // The call returns before a reply has come in, so the busy state can be checked right away.
  // Saving is blocked while the text may still be replaced.
  dialog.rewriteWithAI();
  EXPECT_TRUE(dialog.isRewriting());
  EXPECT_FALSE(dialog.saveButton()->isEnabled());
  EXPECT_EQ(dialog.rewriteButton()->text(), "Rewriting...");
  ASSERT_TRUE(waitUntil([&] { return !dialog.isRewriting(); }));
  EXPECT_EQ(dialog.field()->toPlainText(), "The gutter is loose.");
  EXPECT_EQ(requests("POST", "/v1/chat/completions").size(), 1u);

  // With the prompt missing, the rewrite ends before a completion is requested: the count below
  // stays at 1, the text is kept and the buttons come back.
  standin().injectStatus("GET", "/go-api/prompts/rewrite_prompt", 404, R"({"message":"no prompt"})");
  dialog.field()->setPlainText(QStringLiteral("keep me"));
  dialog.rewriteWithAI();
  ASSERT_TRUE(waitUntil([&] { return !dialog.isRewriting(); }));
  EXPECT_EQ(dialog.field()->toPlainText(), "keep me");
  EXPECT_TRUE(dialog.saveButton()->isEnabled());
  EXPECT_TRUE(dialog.rewriteButton()->isEnabled());
  EXPECT_EQ(dialog.rewriteButton()->text(), "Rewrite by AI");
  EXPECT_EQ(requests("POST", "/v1/chat/completions").size(), 1u);

  dialog.field()->setPlainText(QStringLiteral("   "));  // blank: nothing happens
  dialog.rewriteWithAI();
  EXPECT_FALSE(dialog.isRewriting());
  dialog.field()->setPlainText(QStringLiteral(" as typed "));
  dialog.saveButton()->click();
  EXPECT_EQ(saved, QStringList({" as typed "}));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LineItemDetailsViewTest, PicturesOfTheViewAndItsDialogs) {
  for (const auto brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    const QString suffix = brightness == brenk::Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
    LineItemPtr item = detailsItem(-1);
    item->codeCompliances = QList<brenk::CodeCompliance>{
        complianceEntry("1", "NCC 3.5.1 Roof gutters and downpipes", std::nullopt, brenk::ComplianceStatus::compliant,
                        QStringLiteral("Gutters sized for a 1 in 20 year storm over the full catchment area")),
        complianceEntry("2", "AS/NZS 3500.3", brenk::ComplianceCategory::specific, brenk::ComplianceStatus::nonCompliant),
        complianceEntry("3", "NCC 3.5.3", std::nullopt, brenk::ComplianceStatus::required, QStringLiteral("Overflow measures")),
        complianceEntry("4", "NCC 3.5.4")};
    item->description = QStringLiteral("Remove and replace 12 m of quad gutter on the north elevation.");
    auto view = openView(item);
    view->toggleSection(QStringLiteral("Description"));
    QCoreApplication::processEvents();
    const QImage shot = widgettest::grab(*view, QStringLiteral("line_item_details_") + suffix);
    EXPECT_EQ(named<QWidget>(view->widget(), "details_warning").size(), 1);
    // The three badges belong to the first three entries; the fourth is past the display limit and
    // has no status either.
    EXPECT_EQ(named<QLabel>(view->widget(), "compliance_status_badge").size(), 3);
    EXPECT_FALSE(shot.isNull());

    AddCodeComplianceDialog add([](const brenk::CodeCompliance&) {});
    add.show();
    add.addCompliance();  // shows the message
    widgettest::grab(add, QStringLiteral("add_code_compliance_") + suffix);
    EditTextDialog text(QStringLiteral("Edit Inclusions"), QStringLiteral("Brackets, screws and sealant"), {}, {});
    text.show();
    widgettest::grab(text, QStringLiteral("edit_text_dialog_") + suffix);
  }
}

TEST_F(LineItemDetailsViewTest, ANarrowPaneWrapsTheDetailsInsteadOfCuttingThemAtTheRight) {
  LineItemPtr item = detailsItem(0);
  item->costExplanation = QStringLiteral("Labour of two days at the day rate plus the sheets and fixings as quoted");
  auto view = openView(item);
  view->toggleSection(QStringLiteral("How cost calculated"));
  for (const int width : {360, 200}) {
    view->resize(width, 900);
    QApplication::processEvents();
    ASSERT_TRUE(view->widget());
    // The content may be as wide as the viewport but no wider. The scroll bar alone would not
    // tell, as it can be switched off while text runs past the edge.
    EXPECT_LE(view->widget()->width(), view->viewport()->width()) << width << ": nothing lies past the right edge";
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << width;
  }
}
