/*
 * Checks the rules behind the files library, which work on plain values without a service or a
 * container: folder paths, display names, selections, dropped items and folder suggestions. Most
 * cases are small tables whose rows differ in one detail, so a failing row points at the rule that
 * broke. Folder normalisation matters beyond its own test, since membership and selection must
 * treat "Invoices" and "Invoices/" as the same folder.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/s3_object.h"
#include "kestrova/services/files/files_library_rules.h"

namespace {

using brenk::AssessmentFile;

// Builds a file with just the fields the rules read. A stored object is attached only when a key
// is given, so leaving the key out tests a file that has no key to take a name from.
AssessmentFile fileOf(const char* id, std::optional<QString> name, std::optional<QString> path,
                      std::optional<QString> key = std::nullopt) {
  AssessmentFile file{QString::fromLatin1(id)};
  file.name = std::move(name);
  file.path = std::move(path);
  if (key) {
    file.file = std::make_shared<brenk::S3Object>(QStringLiteral("o-") + file.id);
    file.file->key = *key;
  }
  return file;
}

TEST(FilesLibraryRules, FolderPathsAreNormalisedAndMembershipFollowsSegments) {
  // Segments are trimmed and empty ones dropped: " /Invoices// 2024 /" leaves "Invoices" and
  // "2024", joined by one slash. Case is kept, so folders that differ only in case stay apart.
  EXPECT_EQ(kestrova::normalizeFolderPath(QStringLiteral(" /Invoices// 2024 /")), QStringLiteral("Invoices/2024"));
  EXPECT_EQ(kestrova::normalizeFolderPath(QStringLiteral("///")), QString());
  EXPECT_EQ(kestrova::normalizeFolderPath(std::nullopt), QString());
  EXPECT_NE(kestrova::normalizeFolderPath(QStringLiteral("Invoices")), kestrova::normalizeFolderPath(QStringLiteral("invoices")));
  // Membership compares whole segments: "Invoices2024" begins with the text "Invoices" but is
  // another folder. An empty folder does not count as the parent of everything, as the row with
  // "Invoices" and "" shows.
  const struct {
    const char* file;
    const char* folder;
    bool under;
  } cases[] = {
      {"Invoices", "Invoices/", true},     {"Invoices/2024", "Invoices", true}, {"Invoices2024", "Invoices", false},
      {"", "Invoices", false},             {"Invoices", "", false},             {"Clients/Acme", "Clients", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kestrova::isUnderFolder(QString::fromLatin1(c.file), QString::fromLatin1(c.folder)), c.under)
        << c.file << " in " << c.folder;
  }
}

TEST(FilesLibraryRules, NamesAndLogicalPaths) {
  // A path may be a folder or may already end in the file name, and in the second row the name
  // must not be added twice. An empty name falls back to the last part of the key, so
  // "a/b/report.pdf" gives "report.pdf", and without a key the fixed text is used.
  const struct {
    std::optional<QString> name;
    std::optional<QString> path;
    std::optional<QString> key;
    const char* display;
    const char* logical;
  } cases[] = {
      {QStringLiteral("a.pdf"), QStringLiteral("Invoices/"), std::nullopt, "a.pdf", "Invoices/a.pdf"},
      {QStringLiteral("a.pdf"), QStringLiteral("Invoices/a.pdf"), std::nullopt, "a.pdf", "Invoices/a.pdf"},
      {QString(), QStringLiteral(" Clients "), QStringLiteral("a/b/report.pdf"), "report.pdf", "Clients/report.pdf"},
      {std::nullopt, std::nullopt, std::nullopt, "Unnamed file", "Unnamed file"},
      {QStringLiteral("loose.md"), QString(), std::nullopt, "loose.md", "loose.md"},
  };
  for (const auto& c : cases) {
    const AssessmentFile file = fileOf("f", c.name, c.path, c.key);
    EXPECT_EQ(kestrova::libraryDisplayName(file), QString::fromLatin1(c.display));
    EXPECT_EQ(kestrova::logicalFilePath(file), QString::fromLatin1(c.logical));
  }
}

TEST(FilesLibraryRules, SelectionCoversSubFoldersAndEachFileOnce) {
  const QList<AssessmentFile> files{fileOf("1", QStringLiteral("a"), QStringLiteral("Invoices")),
                                    fileOf("2", QStringLiteral("b"), QStringLiteral("Invoices/2024")),
                                    fileOf("3", QStringLiteral("c"), QStringLiteral("Invoices2024")),
                                    fileOf("4", QStringLiteral("d"), QStringLiteral("Invoices/")),
                                    fileOf("5", QStringLiteral("e"), std::nullopt)};
  QStringList ids;
  for (const AssessmentFile& f : kestrova::resolveSelectedFiles(files, {QStringLiteral("5"), QStringLiteral("2")},
                                                                {QStringLiteral("Invoices")})) {
    ids << f.id;
  }
  // Files 1, 2 and 4 come from the folder and 5 from its id. File 2 is chosen both ways but
  // appears once, and file 3 is only a similar name. The order is that of the library list, not of
  // the selection, where "5" came first.
  EXPECT_EQ(ids, (QStringList{"1", "2", "4", "5"}));
  EXPECT_TRUE(kestrova::resolveSelectedFiles(files, {}, {QStringLiteral("Empty")}).isEmpty());
  // The first number counts the selected items and the second the files they resolve to. Singular
  // or plural follows the second: 2 selected with 1 file reads "file".
  EXPECT_EQ(kestrova::selectionSummaryText(1, 3), QStringLiteral("1 selected · 3 current files will be shared"));
  EXPECT_EQ(kestrova::selectionSummaryText(2, 1), QStringLiteral("2 selected · 1 current file will be shared"));
}

TEST(FilesLibraryRules, DroppedItemsAreNamedByTheirFileNameAndRoutedByExtension) {
  // Both slash styles are split whatever the platform, and the name keeps its case. The extension
  // test below ignores case, so "scan.PNG" is still an image.
  EXPECT_EQ(kestrova::droppedItemName(QStringLiteral("/home/x/scan.PNG")), QStringLiteral("scan.PNG"));
  EXPECT_EQ(kestrova::droppedItemName(QStringLiteral("C:\\a\\b\\README")), QStringLiteral("README"));
  EXPECT_TRUE(kestrova::isImageUploadName(QStringLiteral("scan.PNG")));
  EXPECT_TRUE(kestrova::isImageUploadName(QStringLiteral("drawing.svg")));
  EXPECT_FALSE(kestrova::isImageUploadName(QStringLiteral("README")));
  EXPECT_FALSE(kestrova::isImageUploadName(QStringLiteral("notes.md")));
}

TEST(FilesLibraryRules, UploadSuggestionsFilterAsTyped) {
  const QStringList paths{"Invoices", "Invoices/2024", "Clients/Acme"};
  // A query of blanks counts as no query and returns the full list.
  EXPECT_EQ(kestrova::folderSuggestions(paths, QStringLiteral("  ")), paths);
  EXPECT_EQ(kestrova::folderSuggestions(paths, QStringLiteral("inv")), (QStringList{"Invoices", "Invoices/2024"}));
  // The match ignores case and may start anywhere in the path, here in the second segment.
  EXPECT_EQ(kestrova::folderSuggestions(paths, QStringLiteral("ACME")), QStringList{"Clients/Acme"});
  EXPECT_TRUE(kestrova::folderSuggestions(paths, QStringLiteral("zzz")).isEmpty());
}

}  // namespace
