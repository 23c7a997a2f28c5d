#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "brenk_common/services/file_download.h"
#include "brenk_common/services/file_picker_lock.h"
#include "kestrova/screens/properties/assessment_history_tab.h"
#include "kestrova/screens/properties/properties_lists.h"
#include "kestrova/screens/properties/property_detail_screen.h"
#include "kestrova/screens/properties/property_details_tab.h"
#include "kestrova/screens/properties/property_documents_tab.h"
#include "kestrova/screens/properties/property_header.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "tests/kestrova/screens/properties/properties_test_support.h"
#include "tools/standin/demo_seed.h"

using namespace kestrova;
using testsupport::waitUntil;
using properties::EditableFieldType;

namespace {

// Stands in for the save dialog: it answers at once with the path set in answer and keeps the
// suggested name for a later check. An unset answer returns no path.
class SavingDialog : public brenk::SaveFileDialog {
 public:
  QCoro::Task<std::optional<QString>> pickSavePath(QString, QString suggestedName) override {
    offered = suggestedName;
    co_return std::optional<QString>(answer);
  }
  QString offered;
  std::optional<QString> answer;
};

// The file picker: answers in turn.
class AnsweringPicker : public brenk::FilePicker {
 public:
  QList<std::optional<QList<brenk::PickedFile>>> answers;
  QCoro::Task<std::optional<QList<brenk::PickedFile>>> pickFiles(brenk::FilePickRequest) override {
    std::optional<QList<brenk::PickedFile>> answer;
    // Each call uses up one answer from the front; once the list is empty the result is nullopt,
    // meaning no files.
    if (!answers.isEmpty()) answer = answers.takeFirst();
    co_return answer;
  }
};

class PropertyDetailTest : public testsupport::PropertiesTest {
 protected:
  // The property is stored without squareMeter, roomHeight, documents or photos, and the tests
  // below rely on those gaps.
  void SetUp() override {
    PropertiesTest::SetUp();
    auto& store = standin().store();
    const brenk::Json ref{{"id", "p-detail"}};
    store.put("properties", "p-detail",
              {{"id", "p-detail"}, {"name", "Kauri Villa"}, {"address", "14 Kauri Street, Ponsonby"},
               {"propertyType", "RESIDENTIAL"}, {"yearBuilt", 1990}, {"createdAt", "2025-01-01T00:00:00.000Z"}});
    store.put("property-user-roles", "r-detail",
              {{"id", "r-detail"}, {"user", {{"id", "u-ann"}}}, {"property", ref}, {"role", "OWNER"},
               {"userRoleType", "PROPERTY"}, {"status", "ACTIVE"}});
    // Linked to the property directly, with no event.
    store.put("assessments", "a-own",
              {{"id", "a-own"}, {"name", "Roof check"}, {"category", "DAMAGEASSESSMENT"}, {"status", "SUCCEEDED"},
               {"createdAt", "2025-04-01T00:00:00.000Z"}, {"property", ref}});
    // Linked twice, by its own property field and by event e-1, which belongs to the same
    // property. The history has to merge the two paths.
    store.put("assessments", "a-tender",
              {{"id", "a-tender"}, {"name", "Tender pack"}, {"category", "TENDERASSESSMENT"},
               {"createdAt", "2025-03-01T00:00:00.000Z"}, {"property", ref}, {"event", {{"id", "e-1"}}}});
    // Has no property field: it can be tied to p-detail only through event e-1.
    store.put("assessments", "a-claim",
              {{"id", "a-claim"}, {"name", "Claim visit"}, {"dateInspected", "2025-03-05T00:00:00.000Z"},
               {"event", {{"id", "e-1"}}}});
    store.put("events", "e-1", {{"id", "e-1"}, {"name", "Storm"}, {"property", ref}});
  }

  void TearDown() override {
    // The picker and the save dialog are set through static or free functions, so they would
    // outlast this test and answer in the next one if left in place.
    brenk::FilePickerLock::setPicker(nullptr);
    brenk::setSaveFileDialog(nullptr);
    PropertiesTest::TearDown();
  }

  // Opens the page through the list, handing over the list's own record as the route's extra
  // argument. Returns null if either page fails to appear, so tests assert on the result.
  PropertyDetailScreen* openDetail(int width = 1200) {
    PropertiesScreen* list = openProperties(width);
    if (!list) return nullptr;
    // propertyAt(0) needs a loaded row. One row is expected because the fixture gives Ann a role
    // on p-detail and does not call seedPortfolio.
    EXPECT_TRUE(waitUntil([&] { return list->pagedList()->model()->rowCount() == 1; }));
    router().go(QStringLiteral("/properties/p-detail"), list->pagedList()->model()->propertyAt(0));
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<PropertyDetailScreen*>(window().routerView()->currentPage()); }));
    settle();
    return qobject_cast<PropertyDetailScreen*>(window().routerView()->currentPage());
  }
  // Filters the registered actions by the current location, so the result is what the app bar
  // would offer on this route.
  QStringList actionTips() {
    QStringList out;
    for (const auto& a : visiblePageActions(container().read(pageActionsProvider), router().currentLocation())) {
      out << a.tooltip;
    }
    return out;
  }
  std::vector<standin::RecordedRequest> patches() { return standin().requests("PATCH", "/go-api/properties/p-detail"); }
  void leaveByClickingOutside(PropertyDetailScreen* screen) {
    // The point (2, 2) is in the top left corner of the details tab, away from the row being
    // edited.
    QTest::mouseClick(screen->page(0), Qt::LeftButton, {}, QPoint(2, 2));
    settle();
  }
};

}  // namespace

TEST_F(PropertyDetailTest, TheHeaderTabsAndAppBarActionsWideAndNarrow) {
  // The cost reply is set before the page opens, so the header's first load already gets it.
  standin().overrideRoute("GET", "/go-api/properties/p-detail/cost",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            res.status = 200;
                            res.set_content(R"({"cost":12345.6})", "application/json");
                          });
  PropertyDetailScreen* screen = openDetail();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitUntil([&] { return !screen->header()->isLoading(); }));
  // 12345.6 is rounded to whole dollars and grouped by thousands, giving $12,346.
  EXPECT_EQ(screen->header()->costText(), QStringLiteral("$12,346"));
  EXPECT_EQ(screen->tabLabels().join(','), QStringLiteral("Property Details,Contacts,Assessment History,Documents,Team"));
  // The actions may be registered a little after the page is shown, so their number is waited for
  // before the texts are compared.
  ASSERT_TRUE(waitUntil([&] { return actionTips().size() == 2; }));
  EXPECT_EQ(actionTips().join(','), QStringLiteral("Edit property,Delete property"));
  screenshot(QStringLiteral("property_detail_1200_light"));

  // A cost answer without "cost" reads $0, as does the header of every narrow page.
  standin().clearOverrides();
  // The new reply has to be in place before the resize, after which the header is checked again.
  standin().overrideRoute("GET", "/go-api/properties/p-detail/cost",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            res.status = 200;
                            res.set_content(R"({})", "application/json");
                          });
  resizeTo(700);
  // The page is looked up again after the resize, because the earlier pointer need not be the page
  // now on show.
  screen = qobject_cast<PropertyDetailScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(screen && screen->isCompact());
  EXPECT_EQ(screen->tabLabels().join(','), QStringLiteral("Info,Contacts,History,Files,Team"));
  ASSERT_TRUE(waitUntil([&] { return !screen->header()->isLoading(); }));
  EXPECT_EQ(screen->header()->costText(), QStringLiteral("$0"));
  EXPECT_EQ(screen->header()->lastAssessmentText(), QStringLiteral("Not available"));
  EXPECT_EQ(screen->header()->lastUpdatedText(), QStringLiteral("Last updated: Not available"));
  // On the narrow page "Delete property" is no longer among the app bar actions; only the edit
  // action stays.
  ASSERT_TRUE(waitUntil([&] { return actionTips() == QStringList{QStringLiteral("Edit property")}; }))
      << actionTips().join(',').toStdString();
  screenshot(QStringLiteral("property_detail_700_light"));

  // Leaving the page takes its actions away.
  router().go(QStringLiteral("/dashboard"));
  settle();
  // What is checked is the route the actions are registered for, so another page's actions may
  // already have taken their place.
  EXPECT_TRUE(waitUntil([&] { return container().read(pageActionsProvider).route != QStringLiteral("/properties/p-detail"); }));
}

TEST_F(PropertyDetailTest, HistoryListsEachAssessmentOnceAndATenderOpensItsWorkspace) {
  PropertyDetailScreen* screen = openDetail();
  ASSERT_TRUE(screen);
  screen->selectTab(2);
  auto* history = qobject_cast<AssessmentHistoryTab*>(screen->page(2));
  ASSERT_TRUE(history);
  // Tender pack can be reached by two paths but is listed once. Claim visit comes last although
  // its inspection on 5 March is later than the tender's creation on 1 March, so the list is not
  // simply sorted by these dates.
  EXPECT_EQ(history->shownTitles().join(','), QStringLiteral("Roof check,Tender pack,Claim visit"));
  settle();
  screenshot(QStringLiteral("property_detail_history_1200_light"));
  QList<QPushButton*> views = history->findChildren<QPushButton*>(QStringLiteral("historyViewDetails"));
  ASSERT_EQ(views.size(), 3);
  // Index 1 is Tender pack, following the order checked above.
  views[1]->click();
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/assessments/tender/a-tender"); }))
      << router().currentLocation().toStdString();
}

TEST_F(PropertyDetailTest, DetailRowsSendOneFieldEachAndKeepTheSavedValueOnShow) {
  PropertyDetailScreen* screen = openDetail();
  ASSERT_TRUE(screen);
  auto* details = qobject_cast<PropertyDetailsTab*>(screen->page(0));
  ASSERT_TRUE(details);

  EditableDetailRow* year = details->row(EditableFieldType::yearBuilt);
  year->startEditing();
  settle();
  // Clearing the stored 1990 and pressing Enter must send an explicit null, not leave the field
  // out.
  year->lineEditor()->clear();
  QTest::keyClick(year->lineEditor(), Qt::Key_Return);
  leaveByClickingOutside(screen);  // Enter, then a click outside: one update
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Successfully updated yearbuilt")); }));
  // Both Enter and the click outside can end an edit; a save from each would make this 2.
  ASSERT_EQ(patches().size(), 1u);
  // Comparing the whole body shows that the row sends its own field and nothing else of the
  // property.
  EXPECT_EQ(patches()[0].jsonBody().dump(), R"({"yearBuilt":null})");
  EXPECT_EQ(year->shownText(), QStringLiteral("Not specified"));

  EditableDetailRow* height = details->row(EditableFieldType::roomHeight);
  // No roomHeight was stored, yet the row shows 2.4 m. Pressing Enter without typing sends that
  // shown number, without its unit.
  EXPECT_EQ(height->shownText(), QStringLiteral("2.4 m"));
  height->startEditing();
  settle();
  QTest::keyClick(height->lineEditor(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Successfully updated roomheight")); }));
  // back() is the newest request; the toast awaited just before shows that this row's update has
  // been answered.
  EXPECT_EQ(patches().back().jsonBody().dump(), R"({"roomHeight":2.4})");

  EditableDetailRow* size = details->row(EditableFieldType::squareMeter);
  size->startEditing();
  settle();
  // Typed key by key, because setText would bypass an input validator. The "x" is refused and "12"
  // remains.
  QTest::keyClicks(size->lineEditor(), QStringLiteral("12x"));
  EXPECT_EQ(size->lineEditor()->text(), QStringLiteral("12"));
  QTest::keyClick(size->lineEditor(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Successfully updated squaremeter")); }));
  // The text "12" is sent as a floating-point number, hence 12.0 in the body and later in the row.
  EXPECT_EQ(patches().back().jsonBody().dump(), R"({"squareMeter":12.0})");
  // The stored answer is on show, in the row and in the shared record.
  EXPECT_EQ(size->shownText(), QStringLiteral("12.0"));
  EXPECT_EQ(screen->property()->squareMeter, std::optional<double>(12.0));

  EditableDetailRow* name = details->row(EditableFieldType::name);
  name->startEditing();
  settle();
  // Three spaces count as no name: the row sends null rather than the blank text.
  name->lineEditor()->setText(QStringLiteral("   "));
  QTest::keyClick(name->lineEditor(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Successfully updated name")); }));
  EXPECT_EQ(patches().back().jsonBody().dump(), R"({"name":null})");
  EXPECT_EQ(details->photoCount(), 0);
  EXPECT_TRUE(details->findChild<QWidget*>(QStringLiteral("detailsNoPhotos")));
  screenshot(QStringLiteral("property_detail_details_1200_light"));
}

TEST_F(PropertyDetailTest, DownloadWritesTheChosenFileAndThenSaysSo) {
  const brenk::Json stored = standin::storeDemoBytes(standin(), "doc-1", "%PDF-1.4 demo", "application/pdf");
  brenk::Json property = *standin().store().get("properties", "p-detail");
  brenk::Json doc = stored;
  doc["createdAt"] = "2025-03-05T10:00:00.000Z";
  property["documents"] = brenk::Json::array({doc});
  // The whole property is written back with its document before the page opens, so the list's
  // record and the page both load it.
  standin().store().put("properties", "p-detail", property);
  openStorage();
  // Shared with the application, so the test can still read the offered name after the download.
  auto dialog = std::make_shared<SavingDialog>();
  QTemporaryDir dir;
  // The folder is deleted when dir goes out of scope, so the saved file has to be read back within
  // this test.
  dialog->answer = dir.filePath(QStringLiteral("saved.pdf"));
  brenk::setSaveFileDialog(dialog);
  PropertyDetailScreen* screen = openDetail();
  ASSERT_TRUE(screen);
  screen->selectTab(3);
  auto* documents = qobject_cast<PropertyDocumentsTab*>(screen->page(3));
  ASSERT_TRUE(documents);
  ASSERT_EQ(documents->shownNames().size(), 1);
  // The time of day is dropped and the day loses its leading zero: 2025-03-05 reads March 5, 2025.
  EXPECT_EQ(documents->findChild<QLabel*>(QStringLiteral("documentDate"))->text(),
            QStringLiteral("Uploaded on March 5, 2025"));
  const QString name = documents->shownNames().front();
  documents->findChild<QPushButton*>(QStringLiteral("documentDownload"))->click();
  // The toast is the signal that writing has ended; the file is opened only after it.
  ASSERT_TRUE(waitUntil([&] { return toastShown(name + QStringLiteral(" downloaded successfully")); }))
      << toasts_.join('|').toStdString();
  // The name on the card is also the name suggested in the save dialog.
  EXPECT_EQ(dialog->offered, name);
  QFile saved(*dialog->answer);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("%PDF-1.4 demo"));
  screenshot(QStringLiteral("property_detail_documents_1200_light"));
}

TEST_F(PropertyDetailTest, OnlyAPdfIsUploadedAndTheSameContentAddsNoSecondCard) {
  openStorage();
  auto picker = std::make_shared<AnsweringPicker>();
  // Builds a pick of one file that carries its bytes in memory, with the size taken from them and
  // the optional third field unset.
  const auto file = [](const char* name, const QByteArray& bytes) {
    return QList<brenk::PickedFile>{brenk::PickedFile{QString::fromLatin1(name), bytes.size(), std::nullopt, bytes}};
  };
  // One answer per click: a text file, a PDF, then the same PDF bytes under another name.
  picker->answers << file("notes.txt", "plain") << file("survey.pdf", "%PDF-1.4 survey")
                  << file("survey-again.pdf", "%PDF-1.4 survey");
  brenk::FilePickerLock::setPicker(picker);
  PropertyDetailScreen* screen = openDetail();
  ASSERT_TRUE(screen);
  screen->selectTab(3);
  auto* documents = qobject_cast<PropertyDocumentsTab*>(screen->page(3));
  ASSERT_TRUE(documents);
  EXPECT_TRUE(documents->findChild<QWidget*>(QStringLiteral("documentsEmpty")));
  documents->uploadButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Please select a PDF file only.")); }));
  // The tab must be idle before the next click, so that each click takes its own answer from the
  // picker.
  ASSERT_TRUE(waitUntil([&] { return !documents->isBusy(); }));
  documents->uploadButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Successfully uploaded survey.pdf")); }))
      << toasts_.join('|').toStdString();
  ASSERT_TRUE(waitUntil([&] { return !documents->isBusy(); }));
  EXPECT_EQ(documents->shownNames().size(), 1);
  documents->uploadButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Successfully uploaded survey-again.pdf")); }));
  ASSERT_TRUE(waitUntil([&] { return !documents->isBusy(); }));
  // The third pick reports success like the second, but equal content leaves a single card.
  EXPECT_EQ(documents->shownNames().size(), 1);
  // One request in total: neither the refused text file nor the repeated content was posted.
  EXPECT_EQ(standin().requests("POST", "/go-api/properties/p-detail/documents").size(), 1u);
}

TEST_F(PropertyDetailTest, PicturesOfEachTabLightAndDark) {
  // This test only produces pictures, so without a folder to hold them it is skipped instead of
  // passing with nothing done.
  if (qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR").isEmpty()) GTEST_SKIP() << "no picture folder";
  PropertyDetailScreen* screen = openDetail();
  ASSERT_TRUE(screen);
  for (const bool dark : {false, true}) {
    // The light round runs first with the theme the app starts in; the switch to dark then holds
    // for both widths.
    if (dark) useDarkTheme();
    for (const int width : {700, 1200}) {
      resizeTo(width);
      screen = qobject_cast<PropertyDetailScreen*>(window().routerView()->currentPage());
      ASSERT_TRUE(screen);
      // Five tabs, two widths and two themes give 20 pictures, with names such as
      // property_detail_tab0_700_light.
      for (int tab = 0; tab < 5; ++tab) {
        screen->selectTab(tab);
        settle();
        screenshot(QStringLiteral("property_detail_tab%1_%2_%3").arg(tab).arg(width).arg(dark ? "dark" : "light"));
      }
    }
  }
}
