/*
 * Turns the user's stored files into the sorted, searched and paged lists the program shows. Data
 * flows through a chain of providers: loadLibrary fetches the files, foldersOf groups them by
 * path, and the paginated providers apply the current settings. The settings are small kept-alive
 * providers; the lists watch them before awaiting their content, so a new search text or page
 * recomputes a list from files already loaded. Filtering, sorting and grouping are plain functions
 * that return new lists and leave their input alone.
 */
#include "kestrova/services/providers/user_files_providers.h"

#include <QRegularExpression>
#include <algorithm>

#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/providers/service_calls.h"

using namespace brenk;

namespace kestrova {

namespace {

// Stands in for a missing date in comparisons, so undated items sort as if from 1970: last when
// the newest come first.
const DateTime& epochLocalUserFilesProviders() {
  static const DateTime epoch = DateTime::fromParts(1970, 1, 1);
  return epoch;
}

template <typename T>
int threeWayUserFilesProviders(const T& a, const T& b) {
  // Needs only `<` on the type. 3 against 7 gives -1, 7 against 3 gives 1 and equal values give 0,
  // so a caller can turn the order round by multiplying with -1.
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A key ending in "Report.PDF" gives "pdf"; an entry without a stored file gives an empty text and
// so sorts before the others by type.
QString extensionOfKey(const AssessmentFile& file) {
  if (!file.file) return QString();
  const QString& key = file.file->key;
  const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : key.mid(dot + 1).toLower();
}

// Negative, zero or positive as `a` sorts before, with or after `b` in ascending order. Missing
// values take part as an empty name, the epoch or size 0, so every pair can be compared.
int compareFiles(const AssessmentFile& a, const AssessmentFile& b, FilesSortField field) {
  switch (field) {
    case FilesSortField::name:
      return QString::compare(a.name.value_or(QString()).toLower(), b.name.value_or(QString()).toLower());
    case FilesSortField::date:
      return threeWayUserFilesProviders(a.createdAt.value_or(epochLocalUserFilesProviders()),
                                        b.createdAt.value_or(epochLocalUserFilesProviders()));
    case FilesSortField::size:
      return threeWayUserFilesProviders(a.file ? a.file->size.value_or(0) : 0, b.file ? b.file->size.value_or(0) : 0);
    case FilesSortField::type:
      return QString::compare(extensionOfKey(a), extensionOfKey(b));
  }
  return 0;
}

int compareFolders(const FolderItem& a, const FolderItem& b, FilesSortField field) {
  switch (field) {
    case FilesSortField::date:
      return threeWayUserFilesProviders(a.date.value_or(epochLocalUserFilesProviders()),
                                        b.date.value_or(epochLocalUserFilesProviders()));
    // A folder's size is its number of files, not their bytes.
    case FilesSortField::size: return threeWayUserFilesProviders(a.fileCount, b.fileCount);
    // Folders have no type of their own, so sorting by type falls back to the path.
    case FilesSortField::name:
    case FilesSortField::type:
      return QString::compare(a.path.toLower(), b.path.toLower());
  }
  return 0;
}

// GET "/go-api/user/files" (with "path" for one folder): the reply's "files" entries that are
// objects. Nobody signed in: empty, nothing sent. Failures are logged and raised.
QCoro::Task<QList<AssessmentFile>> loadLibrary(Ref& ref, std::optional<QString> folder) {
  // The number itself is not used; watching it makes a changed version load the files again.
  ref.watch(userFilesVersionProvider);
  const std::shared_ptr<User> user = co_await ref.watchFuture(authControllerProvider);
  if (!user) co_return QList<AssessmentFile>();
  std::exception_ptr failure;
  QList<AssessmentFile> files;
  try {
    const auto http = co_await ref.readFuture(httpClientControllerProvider);
    const ServiceCalls calls(http);
    ApiQuery query;
    // Without a folder no "path" is sent, which asks for the whole library.
    if (folder) query.add(QStringLiteral("path"), *folder);
    const QString address = calls.url({"user", "files"}, query);
    const HttpResponse response = co_await calls.get(address);
    const Json object = reply::object(response, "user files");
    files = reply::listAt<AssessmentFile>(object, "files", &AssessmentFile::fromJson);
  } catch (...) {
    // Client, request and reply errors all end up here, so that they share the logging below; the
    // same exception is then raised again with its type intact.
    failure = std::current_exception();
  }
  if (failure) {
    if (folder) {
      logError(QStringLiteral("[folderFiles] Error fetching files for folder ") + *folder + QStringLiteral(": ") +
               errorText(failure));
    } else {
      logError(QStringLiteral("[userFiles] Error fetching user files: ") + errorText(failure));
    }
    std::rethrow_exception(failure);
  }
  co_return QList<AssessmentFile>(files);
}

// The search and sort settings and the page of the file lists, watched before the content is
// awaited.
struct FilesView {
  QString query;
  FilesSortField field;
  SortDirection direction;
  int page;
  PaginatedFiles apply(const QList<AssessmentFile>& files) const {
    // The order matters: pages are cut last, so they count only the files that match and follow
    // the chosen sorting.
    return paginate(sortFiles(filterFiles(files, query), field, direction), page);
  }
};

// Used for the whole library and for single folders alike, so both share the search text, the
// sorting and the page number.
FilesView watchFilesView(Ref& ref) {
  return FilesView{ref.watch(globalFilesSearchQueryProvider), ref.watch(filesSortFieldProvider),
                   ref.watch(filesSortDirectionProvider), ref.watch(customFilesPageProvider)};
}

template <typename T>
SettableProvider<T> setting(const char* name, T initial) {
  return SettableProvider<T>(QString::fromLatin1(name), [initial](Ref&) { return initial; }, Lifetime::KeepAlive);
}

}  // namespace

QString filesSortFieldLabel(FilesSortField field) {
  switch (field) {
    case FilesSortField::name:
      return QStringLiteral("Name");
    case FilesSortField::date:
      return QStringLiteral("Date");
    case FilesSortField::size:
      return QStringLiteral("Size");
    case FilesSortField::type:
      return QStringLiteral("Type");
  }
  return QString();
}

// "  Red   Fox " gives "red" and "fox"; a blank query gives no terms.
QStringList searchTerms(const QString& query) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  return query.trimmed().toLower().split(blanks, Qt::SkipEmptyParts);
}

// Terms may match in different texts: "red fox" finds a file named "Fox.pdf" described as "Red".
// The terms must be in lower case already, as searchTerms gives them. No terms match everything.
bool matchesAllTerms(const QStringList& terms, std::initializer_list<std::optional<QString>> texts) {
  QStringList present;
  for (const auto& text : texts) {
    if (text) present.push_back(*text);
  }
  // Joined with a space so that a term, which holds no blanks, cannot match across the end of one
  // text and the start of the next.
  const QString haystack = present.join(QLatin1Char(' ')).toLower();
  return std::all_of(terms.begin(), terms.end(), [&](const QString& term) { return haystack.contains(term); });
}

QList<AssessmentFile> filterFiles(const QList<AssessmentFile>& files, const QString& query) {
  const QStringList terms = searchTerms(query);
  if (terms.isEmpty()) return files;
  QList<AssessmentFile> out;
  for (const AssessmentFile& file : files) {
    if (matchesAllTerms(terms, {file.name, file.path, file.description, file.summary})) out.push_back(file);
  }
  return out;
}

// Works on its own copy. Being stable, it keeps files that compare equal in their given order in
// both directions, which reversing an ascending result would not do.
QList<AssessmentFile> sortFiles(QList<AssessmentFile> files, FilesSortField field, SortDirection direction) {
  const int sign = direction == SortDirection::ascending ? 1 : -1;
  std::stable_sort(files.begin(), files.end(), [&](const AssessmentFile& a, const AssessmentFile& b) {
    // Descending by size, 9 against 5 compares as 1, times -1 is -1, so 9 comes first. Equal items
    // give 0 and never count as less, as the sort requires.
    return sign * compareFiles(a, b, field) < 0;
  });
  return files;
}

// One pass over the files; folders appear in the order they are first met, and files without a
// path belong to none. Paths are compared exactly, so "A" and "a" are two folders.
QList<FolderItem> foldersOf(const QList<AssessmentFile>& files) {
  QList<FolderItem> folders;
  // Holds positions and not pointers, because adding a folder can move the list's elements.
  QHash<QString, qsizetype> indexOf;
  for (const AssessmentFile& file : files) {
    if (!file.path || file.path->isEmpty()) continue;
    auto found = indexOf.find(*file.path);
    if (found == indexOf.end()) {
      // The size before the push is the position the new folder is about to get.
      found = indexOf.insert(*file.path, folders.size());
      folders.push_back(FolderItem{*file.path, 0, std::nullopt});
    }
    FolderItem& folder = folders[*found];
    ++folder.fileCount;
    // The folder's date is the earliest of its files: days 5, 3 and 9 give 3. It stays unset when
    // no file has a date.
    if (file.createdAt && (!folder.date || *file.createdAt < *folder.date)) folder.date = file.createdAt;
  }
  return folders;
}

// The same ordering rule as in sortFiles, applied with compareFolders.
QList<FolderItem> sortFolders(QList<FolderItem> folders, FilesSortField field, SortDirection direction) {
  const int sign = direction == SortDirection::ascending ? 1 : -1;
  std::stable_sort(folders.begin(), folders.end(), [&](const FolderItem& a, const FolderItem& b) {
    return sign * compareFolders(a, b, field) < 0;
  });
  return folders;
}

const SettableProvider<int> userFilesVersionProvider = setting("userFilesVersionProvider", 0);
const SettableProvider<int> userProductsVersionProvider = setting("userProductsVersionProvider", 0);
// The type is spelled out because `std::nullopt` alone would not deduce an optional text.
const SettableProvider<std::optional<QString>> currentFilesFolderProvider =
    setting<std::optional<QString>>("currentFilesFolderProvider", std::nullopt);
const SettableProvider<QString> globalFilesSearchQueryProvider =
    setting("globalFilesSearchQueryProvider", QString());
const SettableProvider<int> customFilesPageProvider = setting("customFilesPageProvider", 0);
const SettableProvider<int> folderPageProvider = setting("folderPageProvider", 0);
const SettableProvider<FilesSortField> filesSortFieldProvider = setting("filesSortFieldProvider", FilesSortField::date);
const SettableProvider<SortDirection> filesSortDirectionProvider =
    setting("filesSortDirectionProvider", SortDirection::descending);
const SettableProvider<FilesViewMode> filesViewModeProvider = setting("filesViewModeProvider", FilesViewMode::list);

const FutureProvider<QList<AssessmentFile>> userFilesProvider(
    QStringLiteral("userFilesProvider"),
    [](Ref& ref) -> QCoro::Task<QList<AssessmentFile>> { return loadLibrary(ref, std::nullopt); });

// Each path has its own request to the service; the result is not filtered out of
// userFilesProvider.
const FutureProviderFamily<QList<AssessmentFile>, QString> folderFilesProvider(
    QStringLiteral("folderFilesProvider"),
    [](Ref& ref, QString path) -> QCoro::Task<QList<AssessmentFile>> { return loadLibrary(ref, path); });

// Derived from the loaded library without a request of its own, so it follows each reload of the
// files.
const FutureProvider<QList<FolderItem>> foldersProvider(
    QStringLiteral("foldersProvider"), [](Ref& ref) -> QCoro::Task<QList<FolderItem>> {
      const QList<AssessmentFile> files = co_await ref.watchFuture(userFilesProvider);
      co_return foldersOf(files);
    });

const FutureProvider<PaginatedFolders> sortedPaginatedFoldersProvider(
    QStringLiteral("sortedPaginatedFoldersProvider"), [](Ref& ref) -> QCoro::Task<PaginatedFolders> {
      const FilesSortField field = ref.watch(filesSortFieldProvider);
      const SortDirection direction = ref.watch(filesSortDirectionProvider);
      // Folders have their own page number, so paging through files does not move the folder list.
      const int page = ref.watch(folderPageProvider);
      const QList<FolderItem> folders = co_await ref.watchFuture(foldersProvider);
      co_return paginate(sortFolders(folders, field, direction), page);
    });

const FutureProvider<PaginatedFiles> sortedPaginatedUserFilesProvider(
    QStringLiteral("sortedPaginatedUserFilesProvider"),
    [](Ref& ref) -> QCoro::Task<PaginatedFiles> {
      const FilesView view = watchFilesView(ref);
      const QList<AssessmentFile> files = co_await ref.watchFuture(userFilesProvider);
      co_return view.apply(files);
    },
    Lifetime::KeepAlive);

const FutureProviderFamily<PaginatedFiles, QString> sortedPaginatedFolderFilesProvider(
    QStringLiteral("sortedPaginatedFolderFilesProvider"), [](Ref& ref, QString path) -> QCoro::Task<PaginatedFiles> {
      const FilesView view = watchFilesView(ref);
      const FutureProvider<QList<AssessmentFile>> folder = folderFilesProvider(path);
      const QList<AssessmentFile> files = co_await ref.watchFuture(folder);
      co_return view.apply(files);
    });

}  // namespace kestrova
