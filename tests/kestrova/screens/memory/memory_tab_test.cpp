#include "kestrova/screens/memory/memory_tab.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include "kestrova/screens/memory/memory_card.h"
#include "kestrova/screens/memory/memory_edit_screen.h"
#include "kestrova/screens/memory/memory_list_rules.h"
#include "kestrova/widgets/markdown_rich_editor.h"
#include "kestrova/widgets/page_snack_bar.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// Sets the three fields the title and filter checks work with; the others keep their defaults.
brenk::Memory memoryOf(const QString& uid, const QString& name, const QString& content) {
  brenk::Memory m;
  m.uid = uid;
  m.name = name;
  m.content = content;
  return m;
}

TEST(MemoryListRules, GridShapeTitlesAndTheFilter) {
  // The expected widths fit 32 pixels of side margin and gaps of 12 between columns: 1016 - 32 =
  // 984, less two gaps is 960, which gives three cards of 320. At 732 two cards of 344 fit; one
  // pixel less falls back to a single card of 699.
  const std::tuple<double, int, double> shapes[] = {{1016, 3, 320}, {732, 2, 344}, {731, 1, 699}, {2000, 4, 483}, {300, 1, 268}};
  for (const auto& [width, columns, card] : shapes) {
    const MemoryGridShape shape = memoryGridShape(width);
    EXPECT_EQ(shape.columns, columns) << width;
    EXPECT_DOUBLE_EQ(shape.cardWidth, card) << width;
  }
  // A title is the name if there is one, else the first line of content that is not blank,
  // trimmed, else the uid. Content of nothing but white space therefore ends at the uid.
  EXPECT_EQ(memoryTitle(memoryOf("u1", "roof", "x")), QStringLiteral("roof"));
  EXPECT_EQ(memoryTitle(memoryOf("u1", "", "\n  \n   Gutters first  \nmore")), QStringLiteral("Gutters first"));
  EXPECT_EQ(memoryTitle(memoryOf("u1", "", " \n\t")), QStringLiteral("u1"));

  // Two of these names are hidden by the filter whatever the query, even though their content
  // matches "roof". The others match on name or content without regard to case, so "Prefer ROOF
  // photos" keeps memory 4.
  const QList<brenk::Memory> all{memoryOf("1", "Roof notes", "tiles"), memoryOf("2", "rate-calibration", "roof"),
                                 memoryOf("3", "memory-fingerprints", "roof"), memoryOf("4", "Clients", "Prefer ROOF photos")};
  QStringList kept;
  for (const auto& m : filterMemories(all, QString())) kept << m.uid;
  EXPECT_EQ(kept, (QStringList{"1", "4"}));
  kept.clear();
  for (const auto& m : filterMemories(all, QStringLiteral("roof"))) kept << m.uid;
  EXPECT_EQ(kept, (QStringList{"1", "4"}));
  EXPECT_TRUE(filterMemories({all[1], all[2]}, QString()).isEmpty());
}

// Ann signed in, with memories of her own and of her company "c1".
class MemoryTabTest : public testsupport::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    signInToDashboard();
  }
  // The tab was built on the fixture's container, so it is destroyed before the base class tears
  // its part down.
  void TearDown() override {
    tab_.reset();
    SettingsTest::TearDown();
  }
  // One id serves as store key, id and uid. The owner depends on the scope: a user id, a company
  // id or an assessment id. The timestamps are fixed so that a test can expect an exact date on
  // the card.
  void putMemory(const std::string& id, const std::string& name, const std::string& content, const std::string& scope,
                 const std::string& owner) {
    standin().store().put("memories", id,
                          Json{{"id", id}, {"uid", id}, {"name", name}, {"content", content}, {"scope", scope},
                               {"owner", owner}, {"createdAt", "2026-03-01T10:00:00Z"}, {"updatedAt", "2026-03-04T15:05:00Z"}});
  }
  // The role may already have been read at sign-in, so the provider is invalidated after the
  // change. The subscription lasts until the helper returns and keeps the provider in use during
  // the wait. A failed ASSERT leaves this helper only, not the test that called it.
  void withRole(const std::string& role) {
    giveAnnCompany(role);
    container().invalidate(companyRoleProvider);
    auto hold = container().subscribe(companyRoleProvider);
    ASSERT_TRUE(waitUntil([&] { return container().read(companyRoleProvider).hasValue(); }));
  }
  // The fixture owns the tab, and the returned pointer is good until the next open() or TearDown.
  // The wait uses EXPECT because ASSERT needs a function that returns void.
  MemoryTab* open(MemoryTabInputs inputs, int width = 1048) {
    tab_ = std::make_unique<MemoryTab>(container(), inputs);
    tab_->resize(width, 700);
    tab_->show();
    EXPECT_TRUE(waitUntil([&] {
      // The key takes the scope from the tab and not from the inputs, so the wait follows the list
      // the tab has really chosen.
      const auto v = container().read(memoriesProvider(MemoriesKey{inputs.assessmentId, tab_->activeScope()}));
      return !v.isLoading() && v.hasValue();
    }));
    testsupport::ShellTest::settle();
    return tab_.get();
  }
  QStringList titles() {
    QStringList out;
    for (MemoryCard* card : tab_->cards()) out << card->findChild<QLabel*>(QStringLiteral("memoryCardTitle"))->text();
    return out;
  }
  MemoryEditScreen* editor() { return tab_->findChild<MemoryEditScreen*>(); }
  // Pins the delay from both sides: at 299 ms the search is not yet due, and one more millisecond
  // makes it run.
  void typeSearch(const QString& text) {
    tab_->searchField()->setText(text);
    clock_->advanceMilliseconds(299);
    EXPECT_FALSE(tab_->runDueSearch());
    clock_->advanceMilliseconds(1);
    EXPECT_TRUE(tab_->runDueSearch());
    testsupport::ShellTest::settle();
  }
  // A picture of a view of its own when KESTROVA_SCREENSHOT_DIR names a folder.
  static void shot(QWidget* view, const QString& name) {
    const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) view->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
  }
  std::unique_ptr<MemoryTab> tab_;
};

// Read-only shows in several places at once: a chip instead of the add button, no delete on the
// cards, and an editor titled "View memory" with no save button and a locked name field.
TEST_F(MemoryTabTest, AMemberSeesTheCompanyMemoryReadOnly) {
  withRole("USER");
  putMemory("c-1", "company-standards", "Margins 18 %", "company", "c1");
  MemoryTab* tab = open({MemoryScope::company, std::nullopt, true, true});
  EXPECT_TRUE(showsText(tab, QStringLiteral("Company Memory")));
  EXPECT_TRUE(tab->findChild<QWidget*>(QStringLiteral("memoryReadOnlyChip")));
  EXPECT_FALSE(tab->findChild<QWidget*>(QStringLiteral("memoryAdd")));
  EXPECT_EQ(titles(), QStringList{"company-standards"});  // the member's creation of KESTROVA was refused
  EXPECT_FALSE(tab->findChild<QToolButton*>(QStringLiteral("memoryCardDelete")));
  tab->cards()[0]->opened();
  ASSERT_TRUE(waitUntil([&] { return editor() != nullptr; }));
  EXPECT_EQ(editor()->findChild<QLabel*>(QStringLiteral("memoryEditTitle"))->text(), QStringLiteral("View memory"));
  EXPECT_FALSE(editor()->saveButton());
  EXPECT_TRUE(editor()->nameField()->isReadOnly());
  editor()->closeButton()->click();
  // Closing may destroy the editor or merely hide it, and either will do. The null check comes
  // first so that isVisible() is not called on a missing editor.
  EXPECT_TRUE(waitUntil([&] { return editor() == nullptr || !editor()->isVisible(); }));
}

TEST_F(MemoryTabTest, AnOwnerAddsToTheCompanyFromMyMemoryAndTheTabFollows) {
  withRole("OWNER");
  putMemory("u-1", "roof-materials", "Colorbond near the coast", "user", "u-ann");
  MemoryTab* tab = open({MemoryScope::user, std::nullopt, false, false});
  auto* toggle = tab->findChild<brenk::SegmentedButton*>(QStringLiteral("memoryScopeToggle"));
  ASSERT_TRUE(toggle);
  EXPECT_EQ(toggle->currentIndex(), 0);
  // KESTROVA was not stored by this test, yet it is listed, ahead of the stored memory. That is
  // also why POST requests may exist before anything is saved by hand.
  EXPECT_EQ(titles(), (QStringList{"KESTROVA", "roof-materials"}));
  EXPECT_TRUE(tab->cards()[1]->findChild<QLabel*>(QStringLiteral("memoryCardUpdated"))->text().startsWith(QStringLiteral("Updated Mar 4, 2026 ")));

  tab->findChild<QPushButton*>(QStringLiteral("memoryAdd"))->click();
  ASSERT_TRUE(waitUntil([&] { return editor() != nullptr; }));
  MemoryEditScreen* screen = editor();
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("memoryEditTitle"))->text(), QStringLiteral("Add memory"));
  // A blank name: Save does nothing.
  screen->nameField()->setText(QStringLiteral("   "));
  screen->saveButton()->click();
  EXPECT_EQ(editor(), screen);
  EXPECT_TRUE(standin().requests("POST", "/go-api/memories").size() <= 2u);
  // Counts the earlier requests, so that sent[posts] below is the first POST after this point and
  // not one made while the tab opened.
  const std::size_t posts = standin().requests("POST", "/go-api/memories").size();
  ASSERT_TRUE(screen->scopeSelector());
  clickSegment(screen->scopeSelector(), 1);
  // The spaces around the name are there on purpose: the request must carry "site-rules" without
  // them.
  screen->nameField()->setText(QStringLiteral(" site-rules "));
  screen->editorController()->setMarkdown(QStringLiteral("# Rules\n\nWear boots."));
  shot(tab, QStringLiteral("memory_editor_light"));
  screen->saveButton()->click();
  // Saving to the other scope switches the tab to that scope, so the new memory is in view. The
  // toggle is looked up again afterwards and must show the company segment, index 1.
  ASSERT_TRUE(waitUntil([&] { return tab->activeScope() == MemoryScope::company; }));
  const auto sent = standin().requests("POST", "/go-api/memories");
  ASSERT_GT(sent.size(), posts);
  EXPECT_EQ(sent[posts].jsonBody()["scope"], "company");
  EXPECT_EQ(sent[posts].jsonBody()["name"], "site-rules");
  ASSERT_TRUE(waitUntil([&] { return titles().contains(QStringLiteral("site-rules")); }));
  EXPECT_EQ(tab->findChild<brenk::SegmentedButton*>(QStringLiteral("memoryScopeToggle"))->currentIndex(), 1);

  // The hover preview shows under the card and goes with the pointer.
  MemoryCard* card = tab->cards().back();
  card->showPreview();
  ASSERT_TRUE(card->preview());
  EXPECT_GE(card->preview()->width(), 280);
  // The card's lower edge is mapped into the tab's coordinates before the two are compared, as a
  // card's own position is relative to its parent.
  EXPECT_GE(card->preview()->y(), card->mapTo(tab, QPoint(0, card->height())).y());
  testsupport::ShellTest::settle();
  shot(tab, QStringLiteral("memory_grid_preview_light"));
  // sendEvent delivers the event before it returns, so the preview must be gone on the next line
  // without a wait.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(card, &leave);
  EXPECT_FALSE(card->preview());
}

// "Roof " is applied as "roof", trimmed and in lower case. It finds "Clients" through its content,
// while "rate-calibration" stays hidden although its content matches. KESTROVA is already stored
// here, and no POST is sent.
TEST_F(MemoryTabTest, SearchAppliesAfterThreeHundredMillisecondsAndNamesAQueryWithoutMatches) {
  putMemory("u-1", "Roof notes", "Colorbond", "user", "u-ann");
  putMemory("u-2", "Clients", "Prefer ROOF photos", "user", "u-ann");
  putMemory("u-3", "rate-calibration", "roof", "user", "u-ann");
  putMemory("u-4", "KESTROVA", "context", "user", "u-ann");
  MemoryTab* tab = open({MemoryScope::user, std::nullopt, false, false});
  EXPECT_EQ(titles(), (QStringList{"Roof notes", "Clients", "KESTROVA"}));
  typeSearch(QStringLiteral("Roof "));
  EXPECT_EQ(tab->appliedQuery(), QStringLiteral("roof"));
  EXPECT_EQ(titles(), (QStringList{"Roof notes", "Clients"}));
  typeSearch(QStringLiteral("slate"));
  EXPECT_TRUE(showsText(tab, QStringLiteral("No matches for \"slate\"")));
  EXPECT_TRUE(standin().requests("POST", "/go-api/memories").empty());
}

TEST_F(MemoryTabTest, AnAssessmentTabIsEditableForEveryoneAndARefusedWriteShowsTheSnackBar) {
  withRole("USER");
  standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "House"}});
  // Gives Ann the EDITOR role on this assessment; her company role is just USER, and the tab must
  // still offer the add button.
  standin().store().put("assessment-user-roles", "r1",
                        Json{{"id", "r1"}, {"user", {{"id", "u-ann"}}}, {"assessment", {{"id", "a1"}}}, {"role", "EDITOR"},
                             {"userRoleType", "ASSESSMENT"}});
  putMemory("a-1", "KESTROVA", "About this house", "assessment", "a1");
  MemoryTab* tab = open({MemoryScope::assessment, QStringLiteral("a1"), false, false});
  EXPECT_TRUE(showsText(tab, QStringLiteral("Assessment Memory")));
  EXPECT_FALSE(tab->findChild<QWidget*>(QStringLiteral("memoryScopeToggle")));
  ASSERT_TRUE(tab->findChild<QPushButton*>(QStringLiteral("memoryAdd")));
  // The refusal is set up before the editor opens, so the save below meets a 403.
  standin().injectStatus("PUT", "/go-api/memories/a-1", 403, R"({"message":"read only"})", -1);
  tab->cards()[0]->opened();
  ASSERT_TRUE(waitUntil([&] { return editor() != nullptr; }));
  EXPECT_EQ(editor()->findChild<QLabel*>(QStringLiteral("memoryEditTitle"))->text(), QStringLiteral("Edit memory"));
  EXPECT_FALSE(editor()->scopeSelector());
  editor()->nameField()->setText(QStringLiteral("renamed"));
  editor()->saveButton()->click();
  PageSnackBar* bar = nullptr;
  // The bar is assigned inside the condition, and the wait goes on until it also has a message,
  // because finding the widget alone does not mean it has anything to say.
  ASSERT_TRUE(waitUntil([&] { return (bar = tab->findChild<PageSnackBar*>()) && !bar->message().isEmpty(); }));
  EXPECT_TRUE(bar->message().startsWith(QStringLiteral("Failed to update memory: "))) << bar->message().toStdString();
  EXPECT_EQ(titles(), QStringList{"KESTROVA"});  // the list stays
}

TEST_F(MemoryTabTest, DeleteAsksAndSendsOneDelete) {
  putMemory("u-1", "Roof notes", "Colorbond", "user", "u-ann");
  putMemory("u-4", "KESTROVA", "context", "user", "u-ann");
  MemoryTab* tab = open({MemoryScope::user, std::nullopt, false, false});
  // Runs the whole dialog once, from the delete button to the answer. It takes the first card,
  // which stays "Roof notes" after a cancel, so both calls aim at the same memory.
  auto press = [&](bool yes) {
    tab->cards()[0]->findChild<QToolButton*>(QStringLiteral("memoryCardDelete"))->click();
    ConfirmationDialog* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = tab->findChild<ConfirmationDialog*>()) && confirm->isVisible(); }));
    EXPECT_TRUE(showsText(confirm, QStringLiteral("Are you sure you want to delete this memory? This action cannot be undone.")));
    (yes ? confirm->confirmButton() : buttonWithText(confirm, QStringLiteral("Cancel")))->click();
    testsupport::ShellTest::settle();
    // Widgets released with deleteLater() go away only when their deferred event is handled.
    // Handling it here keeps the second press from finding the first dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  press(false);
  EXPECT_TRUE(standin().requests("DELETE", "/go-api/memories/u-1").empty());
  press(true);
  ASSERT_TRUE(waitUntil([&] { return titles() == QStringList{"KESTROVA"}; }));
  // Exactly one request in total: the cancelled round added none and the confirmed one was not
  // repeated.
  EXPECT_EQ(standin().requests("DELETE", "/go-api/memories/u-1").size(), 1u);
}

}  // namespace

// A narrowed tab gives its cards the new width: nothing is held at the width of before.
TEST_F(MemoryTabTest, NarrowingTheTabNarrowsItsCards) {
  withRole("OWNER");
  putMemory("u-1", "roof-materials", "Colorbond near the coast", "user", "u-ann");
  putMemory("u-2", "gutters", "Quad profile", "user", "u-ann");
  // Both layouts are tried in turn; each open() replaces the tab, so the width is measured afresh
  // from 1048.
  for (const bool embedded : {true, false}) {
    MemoryTab* tab = open({MemoryScope::user, std::nullopt, true, embedded}, 1048);
    ASSERT_GE(tab->cards().size(), 2);
    const int wide = tab->cards()[0]->width();
    tab->resize(420, 700);
    // A child with too large a minimum width could hold the tab above 420, so the failure message
    // reports the width it got.
    ASSERT_TRUE(waitUntil([&] { return tab->width() == 420; })) << "held at " << tab->width();
    testsupport::ShellTest::settle();
    EXPECT_NE(tab->cards()[0]->width(), wide);
    for (MemoryCard* card : tab->cards()) {
      // Card positions are mapped into the tab so that the 16 pixel margins can be checked on both
      // sides: at 420 a card must lie between 16 and 404.
      const QRect inTab(card->mapTo(tab, QPoint(0, 0)), card->size());
      EXPECT_LE(inTab.right(), tab->width() - 16) << embedded;
      EXPECT_GE(inTab.left(), 16) << embedded;
    }
    auto* add = tab->findChild<QPushButton*>(QStringLiteral("memoryAdd"));
    ASSERT_TRUE(add);
    EXPECT_LE(add->mapTo(tab, QPoint(add->width(), 0)).x(), tab->width()) << embedded;
    shot(tab, embedded ? QStringLiteral("memory_420_embedded") : QStringLiteral("memory_420"));
  }
}

namespace {

TEST_F(MemoryTabTest, ACardShowsItsMarkdownAsPlainTextAndThePreviewRendersIt) {
  withRole("OWNER");
  putMemory("c-1", "standards",
            "## Company standards\n\n1. Photograph **every** elevation\n2. Measure *twice*\n3. Note the `pitch`", "user",
            "u-ann");
  MemoryTab* tab = open({MemoryScope::user, std::nullopt, true, true}, 1048);
  MemoryCard* card = nullptr;
  // Looks the card up by name because other memories may be listed too, as KESTROVA is in the
  // owner's test above.
  for (MemoryCard* shown : tab->cards()) {
    if (shown->memory().name == QLatin1String("standards")) card = shown;
  }
  ASSERT_TRUE(card);
  auto* content = card->findChild<QLabel*>(QStringLiteral("memoryCardContent"));
  ASSERT_TRUE(content);
  // Heading, emphasis and code marks are dropped, and so is the blank line after the heading, but
  // the list numbers stay as part of the text.
  EXPECT_EQ(content->text(),
            QStringLiteral("Company standards\n1. Photograph every elevation\n2. Measure twice\n3. Note the pitch"));
  shot(tab, QStringLiteral("memory_card_markdown_light"));

  // The preview under the card still shows the content rendered.
  card->showPreview();
  ASSERT_TRUE(card->preview());
  auto* rendered = card->preview()->findChild<QTextBrowser*>();
  ASSERT_TRUE(rendered);
  EXPECT_TRUE(rendered->toHtml().contains(QStringLiteral("font-weight:")));  // the bold word, rendered
  // The bold marks must be turned into formatting: left in the plain text, they would mean the
  // Markdown was shown raw.
  EXPECT_FALSE(rendered->toPlainText().contains(QStringLiteral("**")));
  card->removePreview();
}

}  // namespace
