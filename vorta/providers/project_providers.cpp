/*
 * Holds the project list and carries out the writes on it. A fetch goes from the user check to the
 * client, the request, the shared records and the sort, and both build and refresh use it. Each
 * write sends its request first and touches the list only after the reply, so a thrown failure
 * skips the list change. List changes edit a copy of the current list and publish it whole through
 * the state.
 */
#include "vorta/providers/project_providers.h"

#include <QPointer>
#include <algorithm>

#include "brenk_common/error/errors.h"
#include "vorta/providers/module_session.h"
#include "vorta/services/project_api.h"

using namespace brenk;

namespace vorta {

namespace {

// Takes the list by value so that each record can be moved, not copied, into its shared pointer;
// the order stays the same.
ProjectList sharedProjects(QList<Assessment> projects) {
  ProjectList out;
  out.reserve(projects.size());
  for (Assessment& project : projects) out.push_back(std::make_shared<Assessment>(std::move(project)));
  return out;
}

// The writes call this before their first await, so a null project fails with the ArgumentError
// before a client is asked for or anything is sent.
std::shared_ptr<Assessment> requireProject(const std::shared_ptr<Assessment>& project) {
  if (!project) throw ArgumentError(QStringLiteral("project must not be null"));
  return project;
}

}  // namespace

// Null entries count as undated. When just one side is dated it goes first; two undated entries
// compare as equal, and the stable sort keeps their order. Example: 3 May, none, 5 May becomes 5
// May, 3 May, none.
void sortProjectsByUpdate(ProjectList& projects) {
  std::stable_sort(projects.begin(), projects.end(), [](const auto& a, const auto& b) {
    const bool aDated = a && a->updatedAt;
    const bool bDated = b && b->updatedAt;
    if (aDated != bDated) return aDated;
    return aDated && *a->updatedAt > *b->updatedAt;
  });
}

QCoro::Task<ProjectList> ProjectNotifier::build(Ref& ref) {
  ref.markUserScoped();
  QCoro::Task<ProjectList> fetching = fetch();
  const ProjectList projects = co_await std::move(fetching);
  co_return ProjectList(projects);
}

QCoro::Task<ProjectList> ProjectNotifier::fetch() {
  Ref& session = ref();
  // Checked before the client is requested, because the client fails while nobody is signed in and
  // the list should then be empty, not an error.
  if (!signedInUser(session)) co_return ProjectList();
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(session);
  const ProjectApi api(http);
  QList<Assessment> listed = co_await api.list();
  ProjectList projects = sharedProjects(std::move(listed));
  sortProjectsByUpdate(projects);
  co_return ProjectList(projects);
}

QCoro::Task<> ProjectNotifier::refresh() {
  return reloadWith([this] { return fetch(); });
}

ProjectList ProjectNotifier::currentList() const {
  // A state that holds no value counts as an empty list, so callers need no check of their own.
  const ProjectList* shown = state().valueOrNull();
  return shown ? *shown : ProjectList();
}

void ProjectNotifier::replaceInList(const std::shared_ptr<Assessment>& project) {
  ProjectList projects = currentList();
  for (std::shared_ptr<Assessment>& entry : projects) {
    // Every entry with the id is replaced at its place. No sort follows, so a newer "updatedAt"
    // moves the project only at the next fetch.
    if (entry && entry->id == project->id) entry = project;
  }
  setState(AsyncValue<ProjectList>::data(std::move(projects)));
}

QCoro::Task<std::shared_ptr<Assessment>> ProjectNotifier::createProject(QString name,
                                                                        std::optional<QString> description,
                                                                        ProcessingStatus status) {
  // The notifier may be destroyed while the request runs. The guarded pointer is then null: the
  // list step is skipped, but the caller still gets the created project.
  QPointer<ProjectNotifier> self(this);
  Ref& session = ref();
  if (!signedInUser(session)) throw StateError(QStringLiteral("Cannot create project: no authenticated user."));
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(session);
  const ProjectApi api(http);
  auto created = std::make_shared<Assessment>(co_await api.create(name, description, status));
  if (self) {
    // A load that ended meanwhile may list the new project already: it is shown once, first.
    ProjectList projects = self->currentList();
    projects.removeIf([&](const std::shared_ptr<Assessment>& entry) { return entry && entry->id == created->id; });
    projects.prepend(created);
    self->setState(AsyncValue<ProjectList>::data(std::move(projects)));
  }
  co_return std::shared_ptr<Assessment>(created);
}

QCoro::Task<std::shared_ptr<Assessment>> ProjectNotifier::updateProject(std::shared_ptr<Assessment> project,
                                                                        Json changes) {
  // The id is copied before the first suspension, so later changes to the shared record cannot
  // redirect the request.
  const QString id = requireProject(project)->id;
  QPointer<ProjectNotifier> self(this);
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const ProjectApi api(http);
  auto updated = std::make_shared<Assessment>(co_await api.update(id, std::move(changes)));
  if (self) self->replaceInList(updated);
  co_return std::shared_ptr<Assessment>(updated);
}

QCoro::Task<std::shared_ptr<Assessment>> ProjectNotifier::toggleStar(std::shared_ptr<Assessment> project) {
  const QString id = requireProject(project)->id;
  // Decided from the caller's record before the request: none or false sends true, and true sends
  // false. The list's own entry is not consulted.
  const bool starring = !project->starred.value_or(false);
  QPointer<ProjectNotifier> self(this);
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const ProjectApi api(http);
  auto updated = std::make_shared<Assessment>(co_await api.setStarred(id, starring));
  if (self) self->replaceInList(updated);
  co_return std::shared_ptr<Assessment>(updated);
}

QCoro::Task<> ProjectNotifier::deleteProject(std::shared_ptr<Assessment> project) {
  const QString id = requireProject(project)->id;
  QPointer<ProjectNotifier> self(this);
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const ProjectApi api(http);
  co_await api.remove(id);
  if (!self) co_return;
  // Read only after the request has finished, so list changes published while it ran are kept.
  ProjectList projects = self->currentList();
  projects.removeIf([&](const std::shared_ptr<Assessment>& entry) { return entry && entry->id == id; });
  self->setState(AsyncValue<ProjectList>::data(std::move(projects)));
}

const ControllerProvider<ProjectNotifier> projectProvider(
    QStringLiteral("projectProvider"), [] { return std::make_unique<ProjectNotifier>(); }, Lifetime::KeepAlive);

}  // namespace vorta
