/*
 * Loads the photos and files of an assessment and derives the filtered, sorted listing from them.
 * The derived provider watches the loader together with the search query and sort settings, so a
 * change to any of these recomputes the listing through filterAndSortAssessmentFiles. After a
 * change to the files, notifyFilesChanged refreshes the loader, which feeds the derived listing,
 * and raises a shared counter.
 */
#include "kestrova/services/providers/assessment_files_providers.h"

#include <algorithm>

#include "brenk_common/logging/logging.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/services/providers/change_counters.h"

using namespace brenk;

namespace kestrova {

namespace {

// Stands in for a missing creation date, so undated entries sort as 1970, ahead of later dates
// when ascending.
const DateTime& epochLocal() {
  static const DateTime epoch = DateTime::fromParts(1970, 1, 1);
  return epoch;
}

// Needs only operator< and avoids subtracting, which could overflow or be cut short when 64-bit
// sizes are turned into an int.
template <typename T>
int threeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// What the sort looks at in a photo or a file.
struct SortKeys {
  QString name;
  DateTime date;
  qint64 size;
  QString type;
};

// Names are lowercased so that sorting by name ignores case; content types are compared as they
// come. A missing object counts as size 0 with an empty type.
SortKeys keysOf(const std::optional<QString>& name, const std::optional<DateTime>& createdAt,
                const std::shared_ptr<S3Object>& object) {
  return SortKeys{name.value_or(QString()).toLower(), createdAt.value_or(epochLocal()),
                  object ? object->size.value_or(0) : 0,
                  object ? object->contentType.value_or(QString()) : QString()};
}
SortKeys keysOf(const AssessmentImage& image) { return keysOf(image.name, image.createdAt, image.image); }
SortKeys keysOf(const AssessmentFile& file) { return keysOf(file.name, file.createdAt, file.file); }

int compareKeys(const SortKeys& a, const SortKeys& b, FilesSortField field) {
  switch (field) {
    case FilesSortField::name:
      return QString::compare(a.name, b.name);
    case FilesSortField::date:
      return threeWay(a.date, b.date);
    case FilesSortField::size:
      return threeWay(a.size, b.size);
    case FilesSortField::type:
      return QString::compare(a.type, b.type);
  }
  // Reached only for a value outside the enumerators; treating all items as equal then leaves
  // their order unchanged.
  return 0;
}

template <typename T>
QList<T> sorted(QList<T> items, FilesSortField field, SortDirection direction) {
  const int sign = direction == SortDirection::ascending ? 1 : -1;
  std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
    // Multiplying by the sign flips the order without disturbing ties. For sizes 20 and 10
    // descending, the comparison gives 1, times -1 is -1, so 20 comes first. Equal keys give 0
    // either way, and the stable sort keeps their incoming order in both directions.
    return sign * compareKeys(keysOf(a), keysOf(b), field) < 0;
  });
  return items;
}

}  // namespace

const FutureProviderFamily<AssessmentFilesData, QString> assessmentFilesProvider(
    QStringLiteral("assessmentFilesProvider"), [](Ref& ref, QString assessmentId) -> QCoro::Task<AssessmentFilesData> {
      logInfo(QStringLiteral("assessmentFilesProvider: Fetching files for ") + assessmentId);
      std::exception_ptr failure;
      AssessmentFilesData data;
      try {
        const auto http = co_await ref.readFuture(httpClientProvider);
        const AssessmentFilesApi api(http);
        data = co_await api.listAssessmentFiles(assessmentId);
      } catch (...) {
        // The handler only stores the exception; it is logged and rethrown below, so whoever
        // awaits the provider still receives the original failure.
        failure = std::current_exception();
      }
      if (failure) {
        logError(QStringLiteral("Error fetching assessment files: ") + errorText(failure));
        std::rethrow_exception(failure);
      }
      co_return AssessmentFilesData(data);
    });

const SettableProviderFamily<QString, QString> assessmentFilesSearchQueryProvider(
    QStringLiteral("assessmentFilesSearchQueryProvider"), [](Ref&, const QString&) { return QString(); },
    Lifetime::KeepAlive);

const FutureProviderFamily<AssessmentFilesData, QString> sortedAssessmentFilesProvider(
    QStringLiteral("sortedAssessmentFilesProvider"),
    [](Ref& ref, QString assessmentId) -> QCoro::Task<AssessmentFilesData> {
      // The query and both sort settings are watched before the co_await, so they are already
      // registered as dependencies while the load is pending.
      const QString query = ref.watch(assessmentFilesSearchQueryProvider(assessmentId));
      const FilesSortField field = ref.watch(filesSortFieldProvider);
      const SortDirection direction = ref.watch(filesSortDirectionProvider);
      const FutureProvider<AssessmentFilesData> content = assessmentFilesProvider(assessmentId);
      const AssessmentFilesData data = co_await ref.watchFuture(content);
      co_return filterAndSortAssessmentFiles(data, query, field, direction);
    });

// A query without terms keeps everything. Otherwise an entry must satisfy all terms across its
// listed fields, and only files are also searched by path. Photos and files are sorted separately
// and never mixed.
AssessmentFilesData filterAndSortAssessmentFiles(const AssessmentFilesData& data, const QString& query,
                                                 FilesSortField field, SortDirection direction) {
  const QStringList terms = searchTerms(query);
  QList<AssessmentImage> images;
  QList<AssessmentFile> files;
  for (const AssessmentImage& image : data.images()) {
    if (terms.isEmpty() || matchesAllTerms(terms, {image.name, image.description, image.summary})) {
      images.push_back(image);
    }
  }
  for (const AssessmentFile& file : data.files()) {
    if (terms.isEmpty() || matchesAllTerms(terms, {file.name, file.path, file.description, file.summary})) {
      files.push_back(file);
    }
  }
  return AssessmentFilesData(sorted(std::move(images), field, direction), sorted(std::move(files), field, direction));
}

// True when the signed-in user, matched by id, has an owner or admin role on this file. Without a
// signed-in user, or with only incomplete role records, the answer is false.
bool canManageAssessmentFile(const AssessmentFile& file, ProviderContainer& container) {
  const std::shared_ptr<User> user = container.notifier(authControllerProvider).currentUser();
  if (!user) return false;
  return std::any_of(file.userRoles.begin(), file.userRoles.end(), [&](const std::shared_ptr<UserRole>& role) {
    return role && role->user && role->user->id == user->id && role->role &&
           (*role->role == Role::owner || *role->role == Role::admin);
  });
}

void notifyFilesChanged(ProviderContainer& container, const QString& assessmentId) {
  // The lambda captures nothing and takes its inputs as parameters, because a closure would be
  // destroyed at the end of this statement while the coroutine may still be suspended. The id is
  // copied into the coroutine, but the container is held by reference and must outlive the reload.
  spawn([](ProviderContainer& holders, QString id) -> QCoro::Task<> {
    try {
      const FutureProvider<AssessmentFilesData> content = assessmentFilesProvider(id);
      QCoro::Task<AssessmentFilesData> reload = holders.refresh(content);
      co_await std::move(reload);
    } catch (...) {
      // The holder shows the failure; the notification itself never fails.
    }
  }(container, assessmentId));
  // Raised without waiting for the reload to finish, and also when the reload fails.
  raiseChangeCounter(container, filesVersionProvider);
}

}  // namespace kestrova
