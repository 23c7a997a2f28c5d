/*
 * Covers the file library at two levels. The first tests call the folder, search and sort
 * functions directly on files built by hand. The fixture tests go through the providers: they sign
 * a user in, seed files on a test server, set the page number or search text in the container and
 * await the resulting page. Page and search text live in providers of their own, so a value set
 * for one step stays in force for the next until it is changed. Request counts show which changes
 * reach the server and which are worked out locally.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/s3_object.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "kestrova/services/providers/assessment_files_providers.h"
#include "kestrova/services/providers/user_files_providers.h"
#include "tests/kestrova/services/providers/holder_test_support.h"

using namespace brenk;
using namespace kestrova;

namespace {

using testsupport::runSync;

// The key and size sit on the stored object, not on the file itself, and sorting by type or size
// depends on them. The defaults suit tests that look at neither.
AssessmentFile file(const QString& name, std::optional<QString> path = std::nullopt,
                    std::optional<DateTime> createdAt = std::nullopt, const QString& key = QStringLiteral("k"),
                    qint64 size = 0) {
  AssessmentFile out(name);
  out.name = name;
  out.path = std::move(path);
  out.createdAt = createdAt;
  out.file = std::make_shared<S3Object>(name);
  out.file->key = key;
  out.file->size = size;
  return out;
}

QStringList names(const QList<AssessmentFile>& files) {
  QStringList out;
  // A file without a name becomes an empty entry, so positions still match the input list.
  for (const auto& f : files) out << f.name.value_or(QString());
  return out;
}

TEST(FilesViewRules, FoldersComeFromPathsInFirstOccurrenceWithTheirEarliestDate) {
  const DateTime march3 = DateTime::fromParts(2024, 3, 3);
  const DateTime march1 = DateTime::fromParts(2024, 3, 1);
  // Files 1 and 5 share "a", giving a count of 2 and the earlier date, March 1. Files 2 and 3,
  // with an empty path and no path, make no folder. File 4 has no date, so neither has "b".
  const auto folders = foldersOf({file("1", QString("a"), march3), file("2", QString("")), file("3"),
                                  file("4", QString("b")), file("5", QString("a"), march1)});
  ASSERT_EQ(folders.size(), 2);
  EXPECT_EQ(folders[0].path, QStringLiteral("a"));
  EXPECT_EQ(folders[0].fileCount, 2);
  EXPECT_EQ(folders[0].date, std::optional<DateTime>(march1));
  EXPECT_EQ(folders[1].path, QStringLiteral("b"));
  EXPECT_EQ(folders[1].fileCount, 1);
  EXPECT_FALSE(folders[1].date.has_value());
}

TEST(FilesViewRules, SearchNeedsEveryWordInNamePathDescriptionOrSummary) {
  // The two words match in different fields here: "invoice" inside the path "Invoices" and "2024"
  // in the summary. Matching is by part of a word and ignores case.
  AssessmentFile described = file("Scan", QString("Invoices"));
  described.summary = QStringLiteral("for 2024");
  const QList<AssessmentFile> files = {file("INVOICE 2024.pdf"), described, file("invoice 2023.pdf"),
                                       file("2024 plan")};
  struct Case {
    QString query;
    QStringList kept;
  };
  // "invoice 2023.pdf" and "2024 plan" each hold just one of the two words, so they drop out. A
  // query of nothing but whitespace filters nothing.
  for (const Case& c : std::vector<Case>{{"  Invoice   2024 ", {"INVOICE 2024.pdf", "Scan"}},
                                         {"2024 invoice", {"INVOICE 2024.pdf", "Scan"}},
                                         {" \t ", {"INVOICE 2024.pdf", "Scan", "invoice 2023.pdf", "2024 plan"}},
                                         {"roof", {}}}) {
    EXPECT_EQ(names(filterFiles(files, c.query)), c.kept) << c.query.toStdString();
  }
}

TEST(FilesViewRules, SortingByEachField) {
  // The names have no extension, so the type order has to come from the keys. A and d have no date
  // and must come last even when sorting in descending order.
  const QList<AssessmentFile> files = {file("b", {}, DateTime::fromParts(2024, 5, 2), "x/b.PDF", 30),
                                       file("A", {}, std::nullopt, "x/a", 10),
                                       file("c", {}, DateTime::fromParts(2024, 5, 5), "x/c.png", 20),
                                       file("d", {}, std::nullopt, "x/d.pdf", 0)};
  struct Case {
    FilesSortField field;
    SortDirection direction;
    QStringList order;
  };
  for (const Case& c : std::vector<Case>{
           {FilesSortField::name, SortDirection::ascending, {"A", "b", "c", "d"}},
           {FilesSortField::date, SortDirection::descending, {"c", "b", "A", "d"}},
           {FilesSortField::size, SortDirection::ascending, {"d", "A", "c", "b"}},
           // "" (no dot) first, then pdf and PDF together, then png.
           {FilesSortField::type, SortDirection::ascending, {"A", "b", "d", "c"}},
       }) {
    EXPECT_EQ(names(sortFiles(files, c.field, c.direction)), c.order) << filesSortFieldLabel(c.field).toStdString();
  }
  // Folders have no file type, so this sort falls back to the name and ignores case: by character
  // code "Beta" would come before "alpha".
  EXPECT_EQ(sortFolders({{"Beta", 1, {}}, {"alpha", 3, {}}}, FilesSortField::type, SortDirection::ascending)[0].path,
            QStringLiteral("alpha"));
}

class UserFilesProvidersTest : public testsupport::HolderTest {
 protected:
  // `count` library files of the signed-in user, every tenth in the folder "invoices".
  void seedLibrary(int count) {
    // The current user is dereferenced, so signIn() must come before seedLibrary().
    const std::string owner = session().currentUser()->id.toStdString();
    for (int i = 0; i < count; ++i) {
      // Starting at 1000 keeps the ids equally long, so their text order matches their number
      // order for up to 9000 files.
      const std::string id = "f" + std::to_string(1000 + i);
      Json doc{{"id", id},
               {"name", "file " + std::to_string(i)},
               {"createdAt", "2024-01-01T00:00:00.000Z"},
               {"file", {{"id", "o" + id}, {"bucket", "b"}, {"key", "lib/" + id + ".pdf"}}},
               {"userRoles", Json::array({{{"id", "r" + id}, {"role", "OWNER"}, {"user", {{"id", owner}}}}})}};
      if (i % 10 == 0) doc["path"] = "invoices";
      standin().store().put("assessment-files", id, doc);
    }
  }
};

TEST_F(UserFilesProvidersTest, TwoHundredFiftyFilesMakeThreePagesAndThePageIsClamped) {
  addPoolUser(kAnn, Json::object());
  signIn(kAnn);
  seedLibrary(250);
  ProviderContainer& holders = container();
  auto view = holders.subscribe(sortedPaginatedUserFilesProvider);
  struct Case {
    int requested;
    int shown;
    int size;
  };
  // At 100 a page, 250 files fill pages 0 to 2, with 50 on the last. Request 7 is therefore shown
  // as page 2, and -1 as page 0.
  for (const Case& c : std::vector<Case>{{0, 0, 100}, {1, 1, 100}, {2, 2, 50}, {7, 2, 50}, {-1, 0, 100}}) {
    holders.set(customFilesPageProvider, c.requested);
    const PaginatedFiles page = run(holders.future(sortedPaginatedUserFilesProvider));
    EXPECT_EQ(page.pageIndex, c.shown) << c.requested;
    EXPECT_EQ(page.items.size(), c.size) << c.requested;
    EXPECT_EQ(page.totalCount, 250);
    EXPECT_EQ(page.pageSize, 100);
  }
  // Paging and sorting are worked out here: the library was fetched once.
  EXPECT_EQ(requests("GET", "/go-api/user/files").size(), 1u);

  // The loop above left the requested page at -1.
  holders.set(customFilesPageProvider, 0);
  // Every word, in any field and case: the folder's path and the name.
  holders.set(globalFilesSearchQueryProvider, QStringLiteral("  INVOICES   file 12 "));
  const PaginatedFiles found = run(holders.future(sortedPaginatedUserFilesProvider));
  // "12" occurs in the names of files 12, 112, 120 to 129 and 212. Of these just 120 is a multiple
  // of ten, and so in the "invoices" folder.
  EXPECT_EQ(names(found.items), QStringList{"file 120"});
  EXPECT_EQ(found.totalCount, 1);

  auto folders = holders.subscribe(sortedPaginatedFoldersProvider);
  const PaginatedFolders folderPage = run(holders.future(sortedPaginatedFoldersProvider));
  ASSERT_EQ(folderPage.items.size(), 1);
  EXPECT_EQ(folderPage.items[0].path, QStringLiteral("invoices"));
  // The search text is still set at this point, yet the folder counts its full 25 files (250 /
  // 10), not the single match.
  EXPECT_EQ(folderPage.items[0].fileCount, 25);

  auto invoices = holders.subscribe(sortedPaginatedFolderFilesProvider(QStringLiteral("invoices")));
  // The search is cleared so that the folder's full content is counted. The request count below
  // also shows that changing the text fetches nothing more.
  holders.set(globalFilesSearchQueryProvider, QString());
  const PaginatedFiles inFolder = run(holders.future(sortedPaginatedFolderFilesProvider(QStringLiteral("invoices"))));
  EXPECT_EQ(inFolder.totalCount, 25);
  const auto folderRequests = requests("GET", "/go-api/user/files");
  // The first request loaded the library and the second is the folder's own, narrowed by path. The
  // ASSERT protects the index that follows.
  ASSERT_EQ(folderRequests.size(), 2u);
  EXPECT_EQ(folderRequests[1].queryParam("path"), "invoices");
}

TEST_F(UserFilesProvidersTest, AFailedLoadIsAnErrorWithARetryAndNobodySignedInIsAnEmptyLibrary) {
  ProviderContainer& holders = container();
  auto view = holders.subscribe(sortedPaginatedUserFilesProvider);
  // With nobody signed in the result is an empty list, reached without sending a request.
  EXPECT_TRUE(run(holders.future(userFilesProvider)).isEmpty());
  EXPECT_TRUE(requests("GET", "/go-api/user/files").empty());

  addPoolUser(kAnn, Json::object());
  signIn(kAnn);
  seedLibrary(3);
  // Lets the view settle after the sign-in before the fault is set up.
  EXPECT_TRUE(testsupport::waitUntil([&] { return !holders.read(sortedPaginatedUserFilesProvider).isLoading(); }));
  // Every load is refused until the retry: a load still running from the sign-in may send after
  // the invalidation, and a one-shot refusal could land on it instead of the load that counts.
  standin().injectStatus("GET", "/go-api/user/files", 403, R"({"error":"FORBIDDEN"})", -1);
  // The source provider is invalidated while the derived view is the one watched, so the error has
  // to travel through to the view.
  holders.invalidate(userFilesProvider);
  ASSERT_TRUE(testsupport::waitUntil([&] {
    const auto value = holders.read(sortedPaginatedUserFilesProvider);
    return !value.isLoading() && value.hasError();
  }));
  EXPECT_TRUE(holders.read(sortedPaginatedUserFilesProvider).errorText().contains("403") ||
              holders.read(sortedPaginatedUserFilesProvider).errorText().contains("FORBIDDEN"))
      << holders.read(sortedPaginatedUserFilesProvider).errorText().toStdString();

  // The view's retry.
  standin().clearFaults();
  // The fault must be cleared first, or this reload would be refused as well.
  holders.invalidate(userFilesProvider);
  EXPECT_EQ(run(holders.future(sortedPaginatedUserFilesProvider)).totalCount, 3);
}

TEST_F(UserFilesProvidersTest, AssessmentFilesAreSearchedSortedAndManagedByOwnersAndAdminsOnly) {
  addPoolUser(kAnn, Json::object());
  const auto ann = signIn(kAnn);
  ProviderContainer& holders = container();
  AssessmentImage photo(QStringLiteral("i1"));
  photo.name = QStringLiteral("Kitchen");
  photo.location = QStringLiteral("roof");
  AssessmentFilesData data({photo}, {file("plan.pdf", QString("roof")), file("notes.txt")});
  // "plan.pdf" matches through its path, and the spaces around the query are ignored.
  const auto found = filterAndSortAssessmentFiles(data, QStringLiteral(" roof "), FilesSortField::name,
                                                  SortDirection::ascending);
  EXPECT_TRUE(found.images().isEmpty());  // a photo's location is not searched
  EXPECT_EQ(names(found.files()), QStringList{"plan.pdf"});

  const auto role = [&](const QString& userId, const char* word) {
    return std::make_shared<UserRole>(UserRole::fromJson(Json{{"id", "r"}, {"role", word}, {"user", {{"id", userId.toStdString()}}}}));
  };
  AssessmentFile shared = file("x");
  // Ann is just an editor here, and the OWNER role belongs to somebody else, so it gives her
  // nothing.
  shared.userRoles = QList<std::shared_ptr<UserRole>>{role(ann->id, "EDITOR"), role(QStringLiteral("other"), "OWNER")};
  EXPECT_FALSE(canManageAssessmentFile(shared, holders));
  // Ann keeps her EDITOR role as well; one sufficient role among several is enough.
  shared.userRoles.push_back(role(ann->id, "ADMIN"));
  EXPECT_TRUE(canManageAssessmentFile(shared, holders));
  // A file without roles can be managed by nobody, including the signed-in user.
  EXPECT_FALSE(canManageAssessmentFile(file("none"), holders));
}

}  // namespace
