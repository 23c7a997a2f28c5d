#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "kestrova/screens/settings/settings_tabs.h"
#include "kestrova/screens/settings/tabs/calibration_tab.h"
#include "kestrova/screens/settings/tabs/integrations_settings.h"
#include "kestrova/screens/settings/tabs/rate_book_tab.h"
#include "kestrova/screens/settings/widgets/integration_cards/integration_card.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"

using namespace kestrova;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// The order counts as well as the content: tests compare whole lists and address buttons by
// position, so here "Company" is button 2 and "Security" is button 4.
const QStringList kTabsWithoutCompany{"Calibration", "Invites", "Company",     "Integrations",
                                      "Security",    "MCP Servers", "UI",      "About"};
// "Users" enters at position 1 and pushes every later label along by one, so "Security" moves from
// 4 to 5.
const QStringList kTabsWithCompany{"Calibration", "Users", "Invites", "Company",    "Integrations",
                                   "Security",    "MCP Servers",      "UI",      "About"};

class SettingsScreenTest : public testsupport::SettingsTest {};

// Exercises the selection rule by itself, without a window. A known label wins over the index, so
// {0, "C"} gives 2; an unknown label keeps the index and takes the label now there, so {1, "gone"}
// gives "B"; an empty list gives index 0 and no label.
TEST(SettingsTabSelectionTest, FollowsTheLabelElseKeepsThePosition) {
  const QStringList labels{"A", "B", "C"};
  EXPECT_EQ(syncSettingsTabSelection({}, {2, QStringLiteral("B")}).index, 0);
  EXPECT_FALSE(syncSettingsTabSelection({}, {2, QStringLiteral("B")}).label);
  EXPECT_EQ(syncSettingsTabSelection(labels, {0, QStringLiteral("C")}).index, 2);
  const auto kept = syncSettingsTabSelection(labels, {1, QStringLiteral("gone")});
  EXPECT_EQ(kept.index, 1);
  EXPECT_EQ(kept.label.value_or(QString()), QStringLiteral("B"));
  // An index past the end with no label to follow falls back to the first tab, not to the last: 7
  // among three labels gives "A".
  EXPECT_EQ(syncSettingsTabSelection(labels, {7, std::nullopt}).label.value_or(QString()), QStringLiteral("A"));
}

// Takes one open screen through a company arriving, going away and failing to load, refreshing the
// provider each time, so the same screen object has to follow every change.
TEST_F(SettingsScreenTest, TabsFollowTheCompanyAndTheSelectionFollowsItsLabel) {
  SettingsScreen* screen = openSettings();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->tabLabels(), kTabsWithoutCompany);
  EXPECT_EQ(screen->selectedLabel(), QStringLiteral("Calibration"));

  // Selected at position 4 before the company exists; the same label has to be found at position 5
  // once "Users" has been inserted.
  screen->selectTab(kTabsWithoutCompany.indexOf("Security"));
  giveAnnCompany("ADMIN");
  // While the company loads, "Users" stays away (the stand-in holds the answer until released).
  standin().injectFault(standin::FaultKind::Hold, "GET", "/go-api/companies", 1);
  // The task is kept rather than run to its end here, because its answer is held back: waiting for
  // it before releaseHeld would leave no chance to look at the loading state.
  auto refreshing = container().notifier(companyProvider).refresh();
  // Waits until the request has reached the service, so that the checks below see a load truly
  // under way and not one yet to start.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  settle();
  ASSERT_TRUE(container().read(companyProvider).isLoading());
  EXPECT_EQ(screen->tabLabels(), kTabsWithoutCompany);
  standin().releaseHeld();
  runSync(std::move(refreshing));
  settle();
  EXPECT_EQ(screen->tabLabels(), kTabsWithCompany);
  EXPECT_EQ(screen->selectedLabel(), QStringLiteral("Security"));
  EXPECT_EQ(screen->selectedIndex(), 5);
  EXPECT_EQ(screen->currentTabView()->property("settingsTab").toString(), QStringLiteral("Security"));

  // The company going away while "Users" is selected selects what now stands second.
  screen->selectTab(1);
  // Removes the membership that giveAnnCompany stored under "m-ann". The company record itself
  // stays, so it is the lost role that takes "Users" away.
  standin().store().remove("entity-user-roles", "m-ann");
  refreshCompany();
  EXPECT_EQ(screen->tabLabels(), kTabsWithoutCompany);
  EXPECT_EQ(screen->selectedLabel(), QStringLiteral("Invites"));
  EXPECT_EQ(screen->currentTabView()->property("settingsTab").toString(), QStringLiteral("Invites"));

  // A failed load counts as no company.
  giveAnnCompany();
  // Ann's membership is back in the store at this point, so "Users" can be absent only because the
  // load fails.
  standin().injectStatus("GET", "/go-api/companies", 500, R"({"message":"down"})", 10);
  refreshCompany();
  ASSERT_TRUE(waitUntil([&] { return container().read(companyProvider).hasError(); }));
  EXPECT_EQ(screen->tabLabels(), kTabsWithoutCompany);
}

// Holds each view in a QPointer, which turns null when its widget is destroyed, so the test can
// tell a new view from the old one shown again.
TEST_F(SettingsScreenTest, EachShowingOfATabMakesItsViewAnewAndANewScreenStartsOnCalibration) {
  SettingsScreen* screen = openSettings();
  ASSERT_TRUE(screen);
  QPointer<QWidget> company = openTab(screen, QStringLiteral("Company"));
  ASSERT_TRUE(company);
  openTab(screen, QStringLiteral("About"));
  QPointer<QWidget> again = openTab(screen, QStringLiteral("Company"));
  // Widgets released with deleteLater live on until their deferred delete event is delivered;
  // sending those events here makes the null check below dependable.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(company);  // the first company view is gone
  ASSERT_TRUE(again);
  EXPECT_EQ(again->property("settingsTab").toString(), QStringLiteral("Company"));
  // Only the selected tab's view exists.
  int views = 0;
  // Counts the widgets under the screen that carry the "settingsTab" property at all, whatever its
  // value, so a leftover view of any tab would raise the sum above 1.
  for (auto* child : screen->findChildren<QWidget*>()) views += child->property("settingsTab").isValid() ? 1 : 0;
  // (the About view went with its deselection too)
  EXPECT_EQ(views, 1);

  // Built on the same container while the first screen still shows "Company", which proves that
  // the selection is kept in the screen and not in shared state.
  SettingsScreen fresh(container(), ShellRouting{});
  EXPECT_EQ(fresh.selectedLabel(), QStringLiteral("Calibration"));
  EXPECT_EQ(fresh.currentTabView()->property("settingsTab").toString(), QStringLiteral("Calibration"));
}

// Goes through sign-in and navigation by hand instead of calling openSettings, because the stale
// action has to be set between the two.
TEST_F(SettingsScreenTest, OpeningTheScreenLeavesNoPageActionOfThePageBefore) {
  signInToDashboard();
  QObject owner;
  // The action is registered for "/settings" itself, so a differing path cannot explain its
  // absence: the list has to be emptied.
  container().notifier(pageActionsProvider).setActions(QStringLiteral("/settings"),
                                                       {PageAction{0xE3C9, QStringLiteral("Stale"), [] {}, &owner, {}}});
  router().go(QStringLiteral("/settings"));
  ASSERT_TRUE(waitUntil([&] { return container().read(pageActionsProvider).actions.isEmpty(); }));
}

// Runs without a company, so there are eight buttons and positions 2 and 4 are "Company" and
// "Security".
TEST_F(SettingsScreenTest, TheHighlightAnimatesUnlessMotionIsReduced) {
  SettingsScreen* screen = openSettings();
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->tabButtons().size(), 8);
  screen->tabButtons()[2]->click();
  EXPECT_EQ(screen->selectedLabel(), QStringLiteral("Company"));
  EXPECT_EQ(screen->highlightAnimation().state(), QAbstractAnimation::Running);
  EXPECT_EQ(screen->highlightAnimation().duration(), 200);
  // Waiting for exactly 1.0 means waiting for the animation's end value; the earlier steps are
  // fractions.
  ASSERT_TRUE(waitUntil([&] { return screen->tabButtons()[2]->highlight() == 1.0; }));
  EXPECT_EQ(screen->tabButtons()[0]->highlight(), 0.0);

  // Changes one preference by way of JSON, so the others keep their present values. The
  // preferences must be loaded by now, since valueOrNull is dereferenced.
  brenk::Json reduced = container().read(uIPreferencesControllerProvider).valueOrNull()->toJson();
  reduced["reduceMotion"] = true;
  runSync(container().notifier(uIPreferencesControllerProvider).updatePreferences(AppUIPreferences::fromJson(reduced)));
  settle();
  // No wait follows this click: with reduced motion the highlight has to be at its final values,
  // 1.0 and 0.0, as soon as click returns.
  screen->tabButtons()[4]->click();
  EXPECT_NE(screen->highlightAnimation().state(), QAbstractAnimation::Running);
  EXPECT_EQ(screen->tabButtons()[4]->highlight(), 1.0);
  EXPECT_EQ(screen->tabButtons()[2]->highlight(), 0.0);
}

// Ann gets her company before the screen opens, so nine tabs have to fit at 900 pixels and the
// sheet has to list all nine at 500.
TEST_F(SettingsScreenTest, NarrowWindowsChooseTabsInTheSheet) {
  giveAnnCompany();
  SettingsScreen* screen = openSettings();
  ASSERT_TRUE(screen);
  resizeTo(1280);
  EXPECT_FALSE(screen->showsNarrowSelector());
  screenshot(QStringLiteral("settings_1280_light"));
  resizeTo(900);
  screenshot(QStringLiteral("settings_900_light"));
  // At 900 pixels every label fits its button whole.
  ASSERT_EQ(screen->tabButtons().size(), 9);
  for (SettingsTabButton* button : screen->tabButtons()) EXPECT_EQ(button->shownText(), button->text());
  resizeTo(500);
  ASSERT_TRUE(screen->showsNarrowSelector());
  // In the narrow layout the tab buttons do not exist at all, so code that indexes tabButtons has
  // to check the width or the count first.
  EXPECT_TRUE(screen->tabButtons().isEmpty());
  screen->openTabSheet();
  settle();
  QWidget* sheet = overlay();
  ASSERT_TRUE(sheet);
  QStringList rows;
  QString checked;
  for (auto* row : sheet->findChildren<QPushButton*>(QStringLiteral("settingsSheetTab"))) {
    rows << row->property("tabLabel").toString();
    // The check mark is a label inside the row of the selected tab. Each marked row overwrites the
    // last, so this ends up with the final one found.
    if (row->findChild<QLabel*>(QStringLiteral("settingsSheetCheck"))) checked = row->property("tabLabel").toString();
  }
  EXPECT_EQ(rows, kTabsWithCompany);
  EXPECT_EQ(checked, QStringLiteral("Calibration"));
  EXPECT_EQ(sheet->geometry().bottom(), window().rect().bottom());  // the sheet sits on the bottom edge
  screenshot(QStringLiteral("settings_500_sheet_light"));
  for (auto* row : sheet->findChildren<QPushButton*>(QStringLiteral("settingsSheetTab"))) {
    // Clicking a row both selects its tab and closes the sheet, which the next two checks confirm
    // after the events have settled.
    if (row->property("tabLabel").toString() == QStringLiteral("UI")) row->click();
  }
  settle();
  EXPECT_FALSE(overlay());
  EXPECT_EQ(screen->selectedLabel(), QStringLiteral("UI"));
  EXPECT_EQ(shownChild<QLabel>(screen, QStringLiteral("settingsSelectedTabLabel"))->text(), QStringLiteral("UI"));

  useDarkTheme();
  screen->openTabSheet();
  settle();
  screenshot(QStringLiteral("settings_500_sheet_dark"));
  shownChild<QAbstractButton>(overlay(), QStringLiteral("settingsTabSheetClose"))->click();
  settle();
  EXPECT_FALSE(overlay());
  resizeTo(900);
  screenshot(QStringLiteral("settings_900_dark"));
  resizeTo(1280);
  screenshot(QStringLiteral("settings_1280_dark"));
}

}  // namespace

namespace {

// A field of a settings view that holds what the user types until it is saved: the tab, how the
// field is brought on show (a row or panel opened), its object name, and the text typed.
struct TypedFieldCase {
  // Becomes part of the test's name through the generator below, so it must be unique in its table
  // and hold letters, digits or underscores only.
  const char* name;
  QString tab;
  // Left empty when the field is there as soon as the tab is shown.
  std::function<void(testsupport::SettingsTest&, QWidget* view)> open;
  QString field;
  // Goes after whatever the field already holds: " XL" typed into "Gutter guard" gives "Gutter
  // guard XL".
  QString typed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace;
// without it a failure would print the case as raw bytes.
void PrintTo(const TypedFieldCase& c, std::ostream* os) { *os << c.name; }

void openFirstRateBookRow(testsupport::SettingsTest&, QWidget* view) {
  RateBookTab* book = qobject_cast<CalibrationTab*>(view)->rateBookTab();
  // The rows come from a load, so the first product can be read only once the list has arrived. A
  // failed assertion leaves just this helper; typeIntoField then reports that the field never
  // appeared.
  ASSERT_TRUE(waitUntil([&] { return !book->isLoading() && !book->products().isEmpty(); }));
  book->toggleExpanded(book->products().first().id);
}

void expandFergus(testsupport::SettingsTest&, QWidget* view) {
  auto* integrations = qobject_cast<IntegrationsSettings*>(view);
  // The card is looked up by id and is null until it has been made, hence the wait before it is
  // opened.
  ASSERT_TRUE(waitUntil([&] { return integrations->card(QStringLiteral("fergus")); }));
  integrations->card(QStringLiteral("fergus"))->setExpanded(true);
}

// A nullptr here makes an empty std::function, which the callers test before calling. The "Users"
// row relies on the company that typeIntoField gives Ann.
const TypedFieldCase kTypedFields[] = {
    {"RateBookRowEditor", QStringLiteral("Calibration"), openFirstRateBookRow, QStringLiteral("rateBookField_name"), QStringLiteral(" XL")},
    {"MemorySearch", QStringLiteral("Calibration"), nullptr, QStringLiteral("memorySearch"), QStringLiteral("gutter")},
    {"MemberSearch", QStringLiteral("Users"), nullptr, QStringLiteral("memberSearch"), QStringLiteral("bob")},
    {"CompanyName", QStringLiteral("Company"), nullptr, QStringLiteral("companyField_name"), QStringLiteral(" West")},
    {"CompanyDescription", QStringLiteral("Company"), nullptr, QStringLiteral("companyField_description"), QStringLiteral("Roofs and gutters")},
    {"FergusToken", QStringLiteral("Integrations"), expandFergus, QStringLiteral("apiTokenField"), QStringLiteral("tok-typed")},
    {"CurrentPassword", QStringLiteral("Security"), nullptr, QStringLiteral("currentPassword"), QStringLiteral("Old-pass1")},
    {"NewPassword", QStringLiteral("Security"), nullptr, QStringLiteral("newPassword"), QStringLiteral("New-pass1!")},
    {"ConfirmPassword", QStringLiteral("Security"), nullptr, QStringLiteral("confirmPassword"), QStringLiteral("New-pass1!")},
};

// Ann, an owner of her company, types into a field of a settings view and leaves it unsaved.
class TypedSettingsFieldTest : public testsupport::SettingsTest, public ::testing::WithParamInterface<TypedFieldCase> {
 protected:
  // The field as it is before the typing, with the typing in it and the focus on it.
  QWidget* typeIntoField(QString* expected) {
    const TypedFieldCase& c = GetParam();
    // The company and the product go into the store before the screen opens, so its first loads
    // already find them: the "Users" tab needs the one, the rate book row the other.
    giveAnnCompany("OWNER");
    standin().store().put("user-products", "p1", brenk::Json{{"id", "p1"}, {"name", "Gutter guard"}, {"owner", "company:c1"}});
    SettingsScreen* screen = openSettings();
    // A function that returns a value cannot use the ASSERT macros, so failure is passed on as
    // nullptr and each test asserts on the result.
    if (!screen) return nullptr;
    screen_ = screen;
    view_ = openTab(screen, c.tab);
    EXPECT_TRUE(waitUntil([&] { return !container().read(companyRoleProvider).isLoading(); }));
    if (c.open) c.open(*this, view_);
    settle();
    QWidget* field = nullptr;
    // The predicate also stores what it finds, so when the wait succeeds field is the visible
    // widget itself.
    EXPECT_TRUE(waitUntil([&] { return (field = shownChild(view_, c.field)) != nullptr; })) << c.field.toStdString();
    if (!field) return nullptr;
    // QApplication::focusWidget reports a widget of the active window, so without this the focus
    // check in expectKept could fail for reasons unrelated to the switch.
    window().activateWindow();
    field->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
      // Passing false moves the cursor without selecting, so the typing is appended and does not
      // replace the text. The expected value is taken before the keys are sent.
      line->end(false);
      *expected = line->text() + c.typed;
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(field)) {
      text->moveCursor(QTextCursor::End);
      *expected = text->toPlainText() + c.typed;
    }
    QTest::keyClicks(field, c.typed);
    // Counted after the typing, so requests sent during sign-in and loading are part of the
    // baseline and only later ones show up as a difference.
    writesBefore_ = writes();
    return field;
  }
  static QString textOf(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(field)) return text->toPlainText();
    return QString();
  }
  // The requests that change something at the service.
  size_t writes() {
    // Each comparison adds 0 or 1. Anything but a GET counts as a write, except requests to the
    // sign-in path, which change no settings.
    size_t count = 0;
    for (const auto& r : standin().requests()) count += r.method != "GET" && r.path != "/cognito-idp";
    return count;
  }
  void expectKept(const QString& expected) {
    const TypedFieldCase& c = GetParam();
    // Looks the field up by name again instead of reusing the old pointer, so a field rebuilt
    // within the view would still have to carry the text and the focus.
    QWidget* field = shownChild(screen_->currentTabView(), c.field);
    ASSERT_TRUE(field);
    EXPECT_EQ(textOf(field), expected);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(writes(), writesBefore_);
    EXPECT_EQ(screen_->currentTabView(), view_.data());  // the view the user typed in, not one made anew
  }

  // Both pointers turn null if their widget is destroyed, so a view replaced during a switch
  // compares unequal instead of dangling.
  QPointer<SettingsScreen> screen_;
  QPointer<QWidget> view_;
  size_t writesBefore_ = 0;
};

// Switches twice, to dark and back to light, and checks after each, since a field might survive
// the first restyling and lose its text in the second.
TEST_P(TypedSettingsFieldTest, ALiveThemeSwitchKeepsWhatWasTypedUnsaved) {
  QString expected;
  ASSERT_TRUE(typeIntoField(&expected));
  useDarkTheme();
  expectKept(expected);
  runSync(container().notifier(kestrova::themeControllerProvider).setThemeMode(brenk::ThemeMode::light));
  ASSERT_TRUE(waitUntil([] { return brenk::currentTheme().brightness == brenk::Brightness::light; }));
  settle();
  expectKept(expected);
}

TEST_P(TypedSettingsFieldTest, AnotherAccentChosenMeanwhileKeepsWhatWasTypedUnsaved) {
  QString expected;
  ASSERT_TRUE(typeIntoField(&expected));
  runSync(container().notifier(uIPreferencesControllerProvider).setAccentColor(QColor(QStringLiteral("#3F51B5"))));
  settle();
  expectKept(expected);
}

// The generator puts the case's name in place of a running number, so a failing test ends in
// "/CompanyName", for example.
INSTANTIATE_TEST_SUITE_P(Fields, TypedSettingsFieldTest, ::testing::ValuesIn(kTypedFields),
                         [](const ::testing::TestParamInfo<TypedFieldCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A tab, and what is opened in it, shown through a live switch.
struct SwitchedTabCase {
  const char* name;
  QString tab;
  // Runs on every showing, and from the second round on possibly with the tab already selected, so
  // it has to be repeatable: setExpanded(true) is, while a toggle would close what it had opened.
  std::function<void(testsupport::SettingsTest&, QWidget* view)> open;
};

void PrintTo(const SwitchedTabCase& c, std::ostream* os) { *os << c.name; }

// A tab shown through a live switch looks as the same tab opened in the new theme.
class SettingsTabThroughASwitchTest : public testsupport::SettingsTest, public ::testing::WithParamInterface<SwitchedTabCase> {
 protected:
  void setMode(brenk::ThemeMode mode) {
    runSync(container().notifier(kestrova::themeControllerProvider).setThemeMode(mode));
    // Any mode other than dark is awaited as light, so pass only those two.
    const brenk::Brightness wanted = mode == brenk::ThemeMode::dark ? brenk::Brightness::dark : brenk::Brightness::light;
    ASSERT_TRUE(waitUntil([&] { return brenk::currentTheme().brightness == wanted; }));
  }
  // The shown view once its loads are over: no spinner, no request on the way, and the same
  // picture twice running.
  QImage viewAtRest(SettingsScreen* screen) {
    QImage last;
    std::size_t requestsSeen = 0;
    int same = 0;
    EXPECT_TRUE(waitUntil([&] {
      // Settles inside the predicate, so every attempt sees the events and repaints that came due
      // since the previous one.
      settle();
      QWidget* view = screen->currentTabView();
      const std::size_t requests = standin().requests().size();
      bool spinning = false;
      for (const QWidget* spinner : view->findChildren<QWidget*>(QStringLiteral("pageSpinner"))) spinning |= spinner->isVisible();
      // A visible spinner or a changed request count starts the comparison over. With requestsSeen
      // at 0, the first pass after sign-in lands here too.
      if (spinning || requests != requestsSeen) {
        requestsSeen = requests;
        same = 0;
        last = QImage();
        return false;
      }
      // One fixed format lets differingPixels read both pictures as rows of QRgb values.
      const QImage now = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
      // Counts repeats: the first picture gives 0, an equal second 1, an equal third 2. Three
      // equal grabs in a row therefore end the wait.
      same = !last.isNull() && now == last ? same + 1 : 0;
      last = now;
      return same >= 2;
    }));
    return last;
  }
  static int differingPixels(const QImage& a, const QImage& b) {
    // Pictures of different sizes cannot be matched pixel by pixel, so every pixel of the first
    // counts as differing.
    if (a.size() != b.size()) return a.width() * a.height();
    int off = 0;
    for (int y = 0; y < a.height(); ++y) {
      const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
      const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
      for (int x = 0; x < a.width(); ++x) off += pa[x] != pb[x];
    }
    return off;
  }
};

// For each width and mode it shows the tab in the opposite mode, switches live and takes a
// picture, then leaves the tab, reopens it and takes another. The two must be identical, so
// colours fixed when a view is built and not refreshed on a switch show up.
TEST_P(SettingsTabThroughASwitchTest, LooksAsTheTabOpenedInTheNewTheme) {
  const SwitchedTabCase& c = GetParam();
  giveAnnCompany("OWNER");
  SettingsScreen* screen = openSettings();
  ASSERT_TRUE(screen);
  const auto show = [&] {
    screen->selectTab(screen->tabLabels().indexOf(c.tab));
    if (c.open) c.open(*this, screen->currentTabView());
  };
  const int at = screen->tabLabels().indexOf(c.tab);
  ASSERT_GE(at, 0);
  for (const auto& [width, mode] : {std::pair{1280, brenk::ThemeMode::dark}, std::pair{1280, brenk::ThemeMode::light},
                                    std::pair{500, brenk::ThemeMode::dark}, std::pair{500, brenk::ThemeMode::light}}) {
    resizeTo(width);
    // Begins in the opposite mode, so that setMode(mode) below is a real change: for dark the tab
    // is first shown in light.
    setMode(mode == brenk::ThemeMode::dark ? brenk::ThemeMode::light : brenk::ThemeMode::dark);
    show();
    // Lets the loads finish before the switch; otherwise late data could make the pictures differ
    // for reasons other than the theme.
    viewAtRest(screen);
    QPointer<QWidget> shown = screen->currentTabView();
    setMode(mode);
    const QImage switched = viewAtRest(screen);
    // If the switch had replaced the view, the comparison would set one new view against another
    // and prove nothing.
    ASSERT_EQ(screen->currentTabView(), shown.data());
    // Another tab has to be selected in between, because that is what destroys the view. Tab 1
    // serves when the tested one is itself tab 0.
    screen->selectTab(at == 0 ? 1 : 0);
    settle();
    show();
    const QImage fresh = viewAtRest(screen);
    EXPECT_EQ(differingPixels(switched, fresh), 0) << width << (mode == brenk::ThemeMode::dark ? " dark" : " light");
  }
}

// "Integrations" appears twice, closed and with a card open, since the card's contents have
// colours of their own to switch. Names drop the spaces of their labels, as in "McpServers".
const SwitchedTabCase kSwitchedTabs[] = {
    {"Calibration", QStringLiteral("Calibration"), nullptr},
    {"Users", QStringLiteral("Users"), nullptr},
    {"Invites", QStringLiteral("Invites"), nullptr},
    {"Company", QStringLiteral("Company"), nullptr},
    {"Integrations", QStringLiteral("Integrations"), nullptr},
    {"IntegrationsWithFergusOpen", QStringLiteral("Integrations"), expandFergus},
    {"Security", QStringLiteral("Security"), nullptr},
    {"McpServers", QStringLiteral("MCP Servers"), nullptr},
    {"UI", QStringLiteral("UI"), nullptr},
    {"About", QStringLiteral("About"), nullptr},
};

INSTANTIATE_TEST_SUITE_P(Tabs, SettingsTabThroughASwitchTest, ::testing::ValuesIn(kSwitchedTabs),
                         [](const ::testing::TestParamInfo<SwitchedTabCase>& info) { return std::string(info.param.name); });

}  // namespace
