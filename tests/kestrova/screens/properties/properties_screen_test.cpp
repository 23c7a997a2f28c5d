#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "kestrova/screens/properties/delete_property_dialog.h"
#include "kestrova/screens/properties/edit_property_dialog.h"
#include "kestrova/screens/properties/properties_lists.h"
#include "kestrova/screens/properties/properties_tab_switcher.h"
#include "kestrova/screens/properties/property_detail_screen.h"
#include "kestrova/screens/properties/property_header.h"
#include "kestrova/screens/properties/property_search_filters.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/services/providers/paginated_properties_provider.h"
#include "kestrova/services/providers/properties_providers.h"
#include "tests/kestrova/screens/properties/properties_test_support.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

// Finds widgets by object name and rows by model index, so the tests do not depend on where things
// lie on the page.
class PropertiesScreenTest : public testsupport::PropertiesTest {
 protected:
  // A missing label gives an empty string instead of a crash, so the waits that poll this text
  // simply keep trying until it appears.
  static QString summaryOf(PaginatedPropertiesList* list) {
    auto* label = list->findChild<QLabel*>(QStringLiteral("propertiesPageSummary"));
    return label ? label->text() : QString();
  }
  static QAbstractButton* pagingButton(PaginatedPropertiesList* list, const char* name) {
    return list->findChild<QAbstractButton*>(QString::fromLatin1(name));
  }
  // Needs a portfolio of more than 20 properties seeded beforehand, or the text "Showing 1-20"
  // never comes. The rows and the tabs are waited for separately, as one may be ready before the
  // other. A timeout is reported as a failure, but the screen is still returned.
  PropertiesScreen* openLoaded(int width = 1200) {
    PropertiesScreen* screen = openProperties(width);
    if (!screen) return nullptr;
    EXPECT_TRUE(waitUntil([&] { return summaryOf(screen->pagedList()).startsWith(QStringLiteral("Showing 1-20")); }))
        << summaryOf(screen->pagedList()).toStdString();
    EXPECT_TRUE(waitUntil([&] { return screen->tabCount() == 5; }));
    return screen;
  }
  // Keeps the order of the rows, so it serves both for exact comparisons and for asking whether an
  // id is listed.
  static QStringList idsOf(PropertyListModel* model) {
    QStringList out;
    for (const auto& p : model->properties()) out << p->id;
    return out;
  }
  // Presses a part of a row of a list (its "more" button, its "View", ...).
  static void press(PropertyRowsView* rows, int row, PropertyRowsView::Part part) {
    const QRect at = rows->partRect(row, part);
    ASSERT_TRUE(at.isValid());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at.center());
  }
  // An open menu is a window of its own, so it is looked for among the top-level widgets instead
  // of below the page. Gives null when none shows up in time, which choose then reports.
  QMenu* actionsMenu() {
    QMenu* menu = nullptr;
    waitUntil([&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QStringLiteral("propertyActionsMenu") && top->isVisible()) menu = qobject_cast<QMenu*>(top);
      }
      return menu != nullptr;
    });
    return menu;
  }
  void choose(QMenu* menu, const QString& entry) {
    ASSERT_TRUE(menu);
    for (QAction* action : menu->actions()) {
      if (action->text() == entry) {
        // trigger() runs the action without a click, so the menu does not close by itself and is
        // closed here.
        action->trigger();
        menu->close();
        return;
      }
    }
    // Reached only when no entry has exactly this text; the loop returns as soon as it has
    // triggered one.
    FAIL() << "no entry " << entry.toStdString();
  }
};

}  // namespace

TEST_F(PropertiesScreenTest, TabsPagesOfTwentyAndTheLoadingCoverOfAPageChange) {
  seedPortfolio();
  PropertiesScreen* screen = openLoaded();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->tabSwitcher()->labels().join(','),
            QStringLiteral("All Properties,Residential,Commercial,Recently Added,Team"));
  PaginatedPropertiesList* paged = screen->pagedList();
  EXPECT_EQ(paged->model()->rowCount(), 20);
  EXPECT_FALSE(pagingButton(paged, "propertiesPrevious")->isEnabled());
  screenshot(QStringLiteral("properties_1200_light"));

  pagingButton(paged, "propertiesNext")->click();
  // The number after "of" is what is known so far, not the true total: while more rows follow it
  // is one past the last row shown, so 40 + 1 gives 41. On the last page it is the last row
  // itself, 45.
  ASSERT_TRUE(waitUntil([&] { return summaryOf(paged) == QStringLiteral("Showing 21-40 of 41+ properties"); }))
      << summaryOf(paged).toStdString();

  // While the next page loads, both buttons are off under the cover. Every list read waits (a
  // late reload of the page before may come first), so the next page cannot answer early.
  standin().injectFault(standin::FaultKind::Hold, "GET", "^/go-api/properties$", -1);
  pagingButton(paged, "propertiesNext")->click();
  // A held request alone is not enough, as it could be the late reload at the previous offset. The
  // wait ends only when the read at offset 40 has been received and something is being held.
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& r : standin().requests("GET", "/go-api/properties")) {
      if (r.queryParam("offset") == "40") return standin().heldCount() >= 1;
    }
    return false;
  }));
  ASSERT_TRUE(waitUntil([&] { return paged->loadingCover()->isVisible(); })) << summaryOf(paged).toStdString();
  // Checked a second time after settling, to show that the cover stays for as long as the answer
  // is held and does not merely flash up.
  settle();
  EXPECT_TRUE(paged->loadingCover()->isVisible());
  EXPECT_FALSE(pagingButton(paged, "propertiesNext")->isEnabled());
  EXPECT_FALSE(pagingButton(paged, "propertiesPrevious")->isEnabled());
  // The fault is lifted before the held answers go out; otherwise a read started in response to
  // them would be held in its turn.
  standin().clearFaults();
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return summaryOf(paged) == QStringLiteral("Showing 41-45 of 45+ properties"); }))
      << summaryOf(paged).toStdString();
  EXPECT_FALSE(paged->loadingCover()->isVisible());
  // The third page holds the last 5 of 45 rows, so there is nothing further to go to, only back.
  EXPECT_FALSE(pagingButton(paged, "propertiesNext")->isEnabled());
  EXPECT_TRUE(pagingButton(paged, "propertiesPrevious")->isEnabled());
  EXPECT_EQ(standin().requests("GET", "/go-api/properties").back().queryParam("offset"), "40");

  // The same screen object adapts in place: at 767 the tabs take their short labels and the rows
  // turn into cards.
  resizeTo(767);
  EXPECT_TRUE(screen->isCompact());
  EXPECT_EQ(screen->tabSwitcher()->labels().join(','), QStringLiteral("All,Home,Business,New,Team"));
  EXPECT_EQ(screen->pagedList()->rows()->look(), PropertyRowsView::Look::cards);
  screenshot(QStringLiteral("properties_767_light"));
}

TEST_F(PropertiesScreenTest, TheTeamTabGoesWhenTheTeamListEmptiesAndAllPropertiesIsSelected) {
  seedPortfolio(false);  // only Bob's two
  PropertiesScreen* screen = openProperties();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitUntil([&] { return screen->tabCount() == 5; }));
  // Index 4 is the Team tab, the fifth and last. It is the one selected when it disappears, which
  // is the case that needs a new selection.
  screen->selectTab(4);
  EXPECT_EQ(screen->teamList()->model()->rowCount(), 2);
  for (const auto& role : standin().store().list("property-user-roles")) {
    standin().store().remove("property-user-roles", role["id"].get<std::string>());
  }
  // The roles were removed in the server's store only, so the provider has to be invalidated
  // before the application reads the team list again.
  container().invalidate(teamPropertiesProvider);
  ASSERT_TRUE(waitUntil([&] { return screen->tabCount() == 4; }));
  // With four tabs left, index 4 no longer exists. The page and the switcher each report their own
  // selection, and both have to be back at 0.
  EXPECT_EQ(screen->currentTab(), 0);
  EXPECT_EQ(screen->tabSwitcher()->labels().size(), 4);
  EXPECT_EQ(screen->tabSwitcher()->selected(), 0);
}

TEST_F(PropertiesScreenTest, FilterAndAddPropertyAreInTheAppBarOnlyAtExactlyProperties) {
  seedPortfolio();
  PropertiesScreen* screen = openLoaded();
  ASSERT_TRUE(screen);
  // The page publishes its actions through a provider, and the app bar builds its buttons from
  // those meant for the current path. Both are waited for, as the button may come after the
  // published entry.
  ASSERT_TRUE(waitUntil([&] {
    return visiblePageActions(container().read(pageActionsProvider), QStringLiteral("/properties")).size() == 2;
  }));
  const auto shown = visiblePageActions(container().read(pageActionsProvider), QStringLiteral("/properties"));
  EXPECT_EQ(shown[0].tooltip, QStringLiteral("Filter"));
  EXPECT_EQ(shown[1].tooltip, QStringLiteral("Add Property"));
  ASSERT_TRUE(waitUntil([&] { return find<QPushButton>(QStringLiteral("propertiesAddAction")) != nullptr; }));

  // A property's path without its record shows this page, which publishes nothing there.
  router().go(QStringLiteral("/properties/portfolio-u-ann-1"));
  settle();
  // Navigation may have put another screen object in place, so the pointer from before is not used
  // again.
  auto* again = qobject_cast<PropertiesScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(again);
  settle();
  EXPECT_TRUE(visiblePageActions(container().read(pageActionsProvider), router().currentLocation()).isEmpty());
  EXPECT_FALSE(find<QPushButton>(QStringLiteral("propertiesAddAction")));
}

TEST_F(PropertiesScreenTest, SearchAndTypeNarrowOnlyTheResidentialAndCommercialTabs) {
  seedPortfolio();
  // An industrial property belongs to neither of the two type tabs, yet has to show in the recent
  // and team lists. Its owner is spelled in capitals to try the search without regard to case.
  standin().store().put("properties", "ind-1",
                        {{"id", "ind-1"}, {"name", "Gear Plant"}, {"address", "9 Forge Road, Hamilton"},
                         {"propertyType", "INDUSTRIAL"}, {"propertyOwner", "Zelda QUINN"},
                         {"createdAt", "2026-01-01T00:00:00.000Z"}});
  // The role is what ties the property to the user u-ann; the property record itself does not name
  // her.
  standin().store().put("property-user-roles", "r-ind-1",
                        {{"id", "r-ind-1"}, {"user", {{"id", "u-ann"}}}, {"property", {{"id", "ind-1"}}},
                         {"role", "OWNER"}, {"userRoleType", "PROPERTY"}, {"status", "ACTIVE"}});
  PropertiesScreen* screen = openLoaded();
  ASSERT_TRUE(screen);
  const auto listed = [&](PropertyListModel* model, const char* id) { return idsOf(model).contains(QString::fromLatin1(id)); };
  ASSERT_TRUE(waitUntil([&] { return listed(screen->recentList()->model(), "ind-1"); }));
  EXPECT_TRUE(listed(screen->teamList()->model(), "ind-1"));
  EXPECT_FALSE(listed(screen->residentialList()->model(), "ind-1"));
  EXPECT_FALSE(listed(screen->commercialList()->model(), "ind-1"));
  // 15 each, as in the seeded portfolio: the added industrial property has changed neither count.
  EXPECT_EQ(screen->residentialList()->model()->rowCount(), 15);
  EXPECT_EQ(screen->commercialList()->model()->rowCount(), 15);

  // Only the owner of ind-1 holds "quinn"; a residential twin owned by "Zelda Quinn" shows.
  standin().store().put("properties", "res-q",
                        {{"id", "res-q"}, {"address", "1 Other Way"}, {"propertyType", "RESIDENTIAL"},
                         {"propertyOwner", "Zelda Quinn"}});
  standin().store().put("property-user-roles", "r-res-q",
                        {{"id", "r-res-q"}, {"user", {{"id", "u-ann"}}}, {"property", {{"id", "res-q"}}},
                         {"role", "OWNER"}, {"userRoleType", "PROPERTY"}, {"status", "ACTIVE"}});
  // The twin was put into the store behind the application's back, so the list is read again and
  // finished before the search is typed.
  testsupport::runSync(container().notifier(propertiesProvider).refresh());
  QTest::keyClicks(screen->searchFilters()->searchField(), QStringLiteral("qUiNn"));
  settle();
  // "qUiNn" finds "Zelda Quinn" in the residential tab. ind-1 has the same name in its owner field
  // but does not turn up in the commercial tab, because the search works within the type of each
  // tab.
  EXPECT_EQ(idsOf(screen->residentialList()->model()), QStringList{QStringLiteral("res-q")});
  EXPECT_TRUE(screen->commercialList()->isShowingEmptyState());
  EXPECT_EQ(screen->pagedList()->model()->rowCount(), 20);  // the server pages ignore the search
  // Cleared before the type filter is tried, since both narrow the same tabs and the count of 15
  // below needs the type alone.
  screen->searchFilters()->searchField()->clear();

  QComboBox* rowType = screen->searchFilters()->typeBox();
  // The entry is looked up by its stored value, not by its text or position, so the test holds
  // when the labels are reordered.
  rowType->setCurrentIndex(rowType->findData(QStringLiteral("commercial")));
  settle();
  // The chosen type also applies to the tab of the other type, so the residential list has nothing
  // left, while the commercial one keeps its 15.
  EXPECT_TRUE(screen->residentialList()->isShowingEmptyState());
  EXPECT_EQ(screen->commercialList()->model()->rowCount(), 15);

  // The dialog writes at once: the row shows its type while it is open; Reset keeps the search.
  QTest::keyClicks(screen->searchFilters()->searchField(), QStringLiteral("Works"));
  FilterDialog* dialog = screen->showFilterDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->typeBox()->currentText(), QStringLiteral("Commercial"));
  // Both boxes are set without any confirming button, and the filter row has to follow while the
  // dialog is still open.
  dialog->typeBox()->setCurrentIndex(dialog->typeBox()->findData(QStringLiteral("industrial")));
  dialog->statusBox()->setCurrentIndex(dialog->statusBox()->findData(QStringLiteral("pending")));
  settle();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(rowType->currentText(), QStringLiteral("Industrial"));
  EXPECT_EQ(screen->searchFilters()->statusBox()->currentText(), QStringLiteral("Pending Assessment"));
  saveShot(dialog, QStringLiteral("properties_filter_dialog_1200_light"));
  dialog->findChild<QPushButton*>(QStringLiteral("filterDialogReset"))->click();
  settle();
  EXPECT_EQ(rowType->currentText(), QStringLiteral("All Properties"));
  EXPECT_EQ(screen->searchFilters()->statusBox()->currentText(), QStringLiteral("All Statuses"));
  // Reset returns the type and the status to their "All" entries. The search is checked in the
  // field and in the provider, as the two could drift apart.
  EXPECT_EQ(screen->searchFilters()->searchField()->text(), QStringLiteral("Works"));
  EXPECT_EQ(container().read(propertySearchQueryProvider), QStringLiteral("Works"));
}

TEST_F(PropertiesScreenTest, TheMenuOpensTheDetailPathWithTheRecordAndDeletesAfterAskingAgainAfterAFailure) {
  seedPortfolio();
  PropertiesScreen* screen = openLoaded();
  ASSERT_TRUE(screen);
  PropertyRowsView* rows = screen->pagedList()->rows();
  // The seventh (newest first) has no name: the question names it by its address.
  press(rows, 6, PropertyRowsView::Part::more);
  choose(actionsMenu(), QStringLiteral("Delete Property"));
  auto* dialog = openDialog<DeletePropertyDialog>();
  ASSERT_TRUE(dialog);
  // The record is held in a variable because the row is gone after the delete, while its id and
  // address are still needed for the checks.
  const auto unnamed = rows->listModel()->propertyAt(6);
  ASSERT_FALSE(unnamed->name);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("deletePropertyMessage"))->text(),
            QStringLiteral("Are you sure you want to delete \"%1\"? This action cannot be undone.").arg(*unnamed->address));
  saveShot(dialog, QStringLiteral("properties_delete_dialog_1200_light"));
  standin().injectStatus("DELETE", "^/go-api/properties/[^/]+$", 500, R"({"error":"down"})", -1);
  dialog->deleteButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastStarting(QStringLiteral("Error deleting property: ")); }));
  // A failed delete leaves the dialog open, so the same button can be pressed again without going
  // through the menu.
  EXPECT_TRUE(dialog->isVisible());
  // The refused requests are counted instead of being taken as one. The accepted try then has to
  // add exactly one to that number.
  const size_t refused = standin().requests("DELETE", "/go-api/properties/" + unnamed->id.toStdString()).size();
  standin().clearFaults();
  dialog->deleteButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Property deleted successfully")); }));
  EXPECT_EQ(standin().requests("DELETE", "/go-api/properties/" + unnamed->id.toStdString()).size(), refused + 1);
  EXPECT_FALSE(standin().store().get("properties", unnamed->id.toStdString()));
  ASSERT_TRUE(waitUntil([&] { return !idsOf(screen->pagedList()->model()).contains(unnamed->id); }));
  // 44 properties are left, so the first page is filled up to 20 again from the next one, and the
  // known count is again 20 + 1.
  EXPECT_EQ(summaryOf(screen->pagedList()), QStringLiteral("Showing 1-20 of 21+ properties"));

  // "View" opens the property's path with the record.
  const auto first = rows->listModel()->propertyAt(0);
  press(rows, 0, PropertyRowsView::Part::view);
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/properties/") + first->id; }));
}

TEST_F(PropertiesScreenTest, EditSendsOnlyWhatChangedAndRefusesAYearThatIsNoWholeNumber) {
  seedPortfolio();
  PropertiesScreen* screen = openLoaded();
  ASSERT_TRUE(screen);
  const auto first = screen->pagedList()->model()->propertyAt(0);
  const auto editPath = "/go-api/properties/" + first->id.toStdString();
  // Each call opens a new dialog on the record read at the start, so the second one also starts
  // from the values before any edit.
  const auto openEdit = [&] {
    EditPropertyDialog* d = EditPropertyDialog::open(container(), first, screen);
    settle();
    return d;
  };
  EditPropertyDialog* dialog = openEdit();
  saveShot(dialog, QStringLiteral("properties_edit_dialog_1200_light"));
  // Saving with nothing changed still reports success and closes the matter without a request.
  dialog->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Property updated successfully")); }));
  EXPECT_TRUE(standin().requests("PATCH", editPath).empty());

  dialog = openEdit();
  dialog->field(QStringLiteral("Property Owner"))->setText(QStringLiteral("New Owner"));
  // The owner's new name is valid, but the bad year holds back the whole save: no PATCH goes out
  // and the dialog stays open.
  dialog->field(QStringLiteral("Year Built"))->setText(QStringLiteral("19a9"));
  dialog->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Please enter a valid year")); }));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(standin().requests("PATCH", editPath).empty());
  dialog->field(QStringLiteral("Year Built"))->clear();
  // The success toast of the first dialog is still in the list and would end the next wait at
  // once, before this save had done anything.
  toasts_.clear();
  dialog->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Property updated successfully")); }));
  const auto patches = standin().requests("PATCH", editPath);
  ASSERT_EQ(patches.size(), 1u);
  // Only the owner is in the body. The emptied year adds no key, nor do the fields that were left
  // alone.
  EXPECT_EQ(patches[0].jsonBody().dump(), R"({"propertyOwner":"New Owner"})");
  EXPECT_EQ(standin().store().get("properties", first->id.toStdString())->value("propertyOwner", ""), "New Owner");
}

TEST_F(PropertiesScreenTest, PicturesOfThePageAndItsDialogsLightAndDark) {
  if (qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR").isEmpty()) GTEST_SKIP() << "no picture folder";
  seedPortfolio();
  PropertiesScreen* screen = openLoaded(1400);
  ASSERT_TRUE(screen);
  // Light comes first, because nothing here switches back from dark. Five pictures for each of
  // three widths and two themes make 30.
  for (const bool dark : {false, true}) {
    if (dark) useDarkTheme();
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    for (const int width : {700, 1000, 1400}) {
      resizeTo(width);
      screen = qobject_cast<PropertiesScreen*>(window().routerView()->currentPage());
      ASSERT_TRUE(screen);
      settle();
      const QString size = QString::number(width) + QLatin1Char('_') + theme;
      screenshot(QStringLiteral("properties_") + size);
      screen->selectTab(3);
      settle();
      screenshot(QStringLiteral("properties_recent_") + size);
      // Back to the first tab before the dialogs open, so that the next width starts from the same
      // place.
      screen->selectTab(0);
      FilterDialog* filter = screen->showFilterDialog();
      settle();
      saveShot(filter, QStringLiteral("properties_filter_") + size);
      filter->close();
      // The dialogs are opened directly on the first row's record, without the menu, as only their
      // looks matter here.
      auto* del = DeletePropertyDialog::open(container(), screen->pagedList()->model()->propertyAt(0), screen);
      settle();
      saveShot(del, QStringLiteral("properties_delete_") + size);
      del->close();
      auto* edit = EditPropertyDialog::open(container(), screen->pagedList()->model()->propertyAt(0), screen);
      settle();
      saveShot(edit, QStringLiteral("properties_edit_") + size);
      edit->close();
      settle();
    }
  }
}

TEST_F(PropertiesScreenTest, ANewPropertyOpensTheFirstPageAndItsPageTellsItsNameInsuranceAndThatItHasNoAssessment) {
  seedPortfolio();
  PropertiesScreen* screen = openLoaded();
  ASSERT_TRUE(screen);
  // The fields not set here stay at their defaults. In particular no insured value is given, which
  // the last check of this test relies on.
  NewPropertyDetails details;
  details.name = QStringLiteral("Tour Cottage");
  details.insurer = QStringLiteral("Harbour Insurance");
  details.policyNumber = QStringLiteral("HP-4471");
  // The property is created through the provider instead of the wizard, and runSync waits for it
  // to finish, so the lists can be expected to show it soon after.
  testsupport::runSync(container().notifier(propertiesProvider)
                           .addProperty(QStringLiteral("7 Tour Lane, Auckland"), brenk::PropertyType::residential, details));
  // Newest first: the portfolio's 45 leave it on the first page, at the top.
  ASSERT_TRUE(waitUntil([&] {
    return screen->pagedList()->model()->rowCount() > 0 &&
           screen->pagedList()->model()->propertyAt(0)->name == QStringLiteral("Tour Cottage");
  })) << (screen->pagedList()->model()->rowCount() ? screen->pagedList()->model()->propertyAt(0)->name.value_or("-").toStdString() : std::string("none"));
  // The record travels with the path, which is what leads to the detail page instead of the list.
  router().go(QStringLiteral("/properties/") + screen->pagedList()->model()->propertyAt(0)->id,
              screen->pagedList()->model()->propertyAt(0));
  ASSERT_TRUE(waitUntil([&] { return qobject_cast<PropertyDetailScreen*>(window().routerView()->currentPage()); }));
  settle();
  auto* detail = qobject_cast<PropertyDetailScreen*>(window().routerView()->currentPage());
  PropertyHeader* header = detail->header();
  EXPECT_EQ(header->titleText(), QStringLiteral("Tour Cottage"));
  EXPECT_EQ(header->findChild<QLabel*>(QStringLiteral("headerType"))->text(), QStringLiteral("Residential"));
  EXPECT_EQ(header->statusText(), QStringLiteral("No assessments yet"));
  EXPECT_EQ(header->lastAssessmentText(), QStringLiteral("Not available"));
  // Picks out the labels that carry the insuranceFact property, whatever its value, and passes
  // over the other labels on the page.
  QStringList insurance;
  for (QLabel* label : detail->page(0)->findChildren<QLabel*>()) {
    if (label->property("insuranceFact").isValid()) insurance << label->text();
  }
  // Exactly the insurer and the policy number, in this order; a missing insured value adds no
  // label. The extra parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(insurance, (QStringList{"Harbour Insurance", "HP-4471"}));
}
