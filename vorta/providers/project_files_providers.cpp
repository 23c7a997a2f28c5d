/*
 * Lists one project's files through the session's client; the first build and a refresh share one
 * load, so they differ only in how the state is published.
 */
#include "vorta/providers/project_files_providers.h"

#include "vorta/providers/module_session.h"
#include "vorta/services/project_files_api.h"

using namespace brenk;

namespace vorta {

QCoro::Task<QList<ProjectFileEntry>> ProjectFilesNotifier::build(Ref& ref) { return load(ref); }

QCoro::Task<QList<ProjectFileEntry>> ProjectFilesNotifier::load(Ref& ref) {
  // Copied before the first suspension, so the request does not depend on the member afterwards.
  const QString projectId = projectId_;
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref);
  const ProjectFilesApi api(http);
  const QList<ProjectFileEntry> entries = co_await api.list(projectId);
  co_return QList<ProjectFileEntry>(entries);
}

QCoro::Task<> ProjectFilesNotifier::refresh() {
  Ref& session = ref();
  // The load runs inside the reload, which turns its outcome into the state.
  return reloadWith([this, &session] { return load(session); });
}

const ControllerProviderFamily<ProjectFilesNotifier, QString> projectFilesProvider(
    QStringLiteral("projectFilesProvider"),
    [](const QString& projectId) { return std::make_unique<ProjectFilesNotifier>(projectId); }, Lifetime::KeepAlive);

}  // namespace vorta
