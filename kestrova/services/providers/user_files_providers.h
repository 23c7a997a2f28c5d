#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/date_time.h"

namespace kestrova {

// How the file lists are ordered; one setting shared by the library and every assessment's files
// panel.
enum class FilesSortField { name, date, size, type };
enum class SortDirection { ascending, descending };
// The library's layout.
enum class FilesViewMode { list, grid };

// The sort menu's label of a field: "Name", "Date", "Size", "Type".
QString filesSortFieldLabel(FilesSortField field);

// One custom folder of the library: its path, how many files carry that path, and the earliest
// creation time among them (none when no file of the folder has one).
struct FolderItem {
  QString path;
  int fileCount = 0;
  std::optional<brenk::DateTime> date;
};

inline constexpr int kFilesPageSize = 100;

// One page of a list: its items, the number of items after filtering, the page index (from 0,
// clamped to the pages there are) and the page size (always 100).
template <typename T>
struct Page {
  QList<T> items;
  int totalCount = 0;
  int pageIndex = 0;
  int pageSize = kFilesPageSize;
};
using PaginatedFiles = Page<brenk::AssessmentFile>;
using PaginatedFolders = Page<FolderItem>;

// ---- The rules the views follow (no service involved)

// The search text trimmed, lower-cased and split at runs of white space.
QStringList searchTerms(const QString& query);
// Whether every term occurs in the present texts, joined with single spaces and lower-cased.
bool matchesAllTerms(const QStringList& terms, std::initializer_list<std::optional<QString>> texts);
// The files whose name, path, description and summary hold every term of `query`; all of them
// for a query without terms.
QList<brenk::AssessmentFile> filterFiles(const QList<brenk::AssessmentFile>& files, const QString& query);
// A new list in the field's order (type: the lower-cased text after the last dot of the stored
// object's key); descending reverses the comparison.
QList<brenk::AssessmentFile> sortFiles(QList<brenk::AssessmentFile> files, FilesSortField field,
                                       SortDirection direction);
// Folders of the files that have a path, in the order their paths first occur.
QList<FolderItem> foldersOf(const QList<brenk::AssessmentFile>& files);
// Folders by date, by number of files (size), or by path lower-cased (name and type).
QList<FolderItem> sortFolders(QList<FolderItem> folders, FilesSortField field, SortDirection direction);
// The requested page of `items`, the index clamped to 0 .. last page.
template <typename T>
Page<T> paginate(const QList<T>& items, int requestedPage) {
  Page<T> page;
  page.totalCount = int(items.size());
  const int lastPage = page.totalCount >= 1 ? (page.totalCount + kFilesPageSize - 1) / kFilesPageSize - 1 : 0;
  page.pageIndex = std::clamp(requestedPage, 0, lastPage);
  const int from = page.pageIndex * kFilesPageSize;
  const int to = std::min(from + kFilesPageSize, page.totalCount);
  if (from < to) page.items = items.mid(from, to - from);
  return page;
}

// ---- Settings of the library screens, kept for the run

// Raised by the library screens after uploads, deletions and changes of sharing: the library
// and every watched folder load again.
extern const brenk::SettableProvider<int> userFilesVersionProvider;
// Raised when the assistant created rates; the rate-book view reloads its products.
extern const brenk::SettableProvider<int> userProductsVersionProvider;
extern const brenk::SettableProvider<std::optional<QString>> currentFilesFolderProvider;
extern const brenk::SettableProvider<QString> globalFilesSearchQueryProvider;
extern const brenk::SettableProvider<int> customFilesPageProvider;
extern const brenk::SettableProvider<int> folderPageProvider;
extern const brenk::SettableProvider<FilesSortField> filesSortFieldProvider;
extern const brenk::SettableProvider<SortDirection> filesSortDirectionProvider;
extern const brenk::SettableProvider<FilesViewMode> filesViewModeProvider;

// ---- Content

// The whole library (GET "/go-api/user/files"), and one folder's content (the same with
// "path"). Empty without a signed-in user, with nothing sent. A failed load (the service, a
// reply of the wrong shape, a record that cannot be read) is logged and is the holder's error,
// which the views show with a retry (invalidating the holder); it is never shown as an empty
// library.
extern const brenk::FutureProvider<QList<brenk::AssessmentFile>> userFilesProvider;
extern const brenk::FutureProviderFamily<QList<brenk::AssessmentFile>, QString> folderFilesProvider;
extern const brenk::FutureProvider<QList<FolderItem>> foldersProvider;
// The views: sorted (and for files, searched) and paged; kept alive once made for the library.
extern const brenk::FutureProvider<PaginatedFolders> sortedPaginatedFoldersProvider;
extern const brenk::FutureProvider<PaginatedFiles> sortedPaginatedUserFilesProvider;
extern const brenk::FutureProviderFamily<PaginatedFiles, QString> sortedPaginatedFolderFilesProvider;

}  // namespace kestrova
