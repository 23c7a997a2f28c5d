/*
 * Flattens the three lists of a project files reply into one list of entries. The request method
 * fetches and checks the reply object, then leaves the rest to the free function, which needs no
 * network and can be used on any such object. Entries from tasks keep a pointer to their task,
 * while the project's own files and images have none.
 */
#include "vorta/services/project_files_api.h"

using namespace brenk;

namespace vorta {

QList<ProjectFileEntry> projectFileEntries(const Json& object) {
  const QString project = QStringLiteral("Project");
  QList<ProjectFileEntry> entries;
  for (const AssessmentFile& file : reply::listAt<AssessmentFile>(object, "files", &AssessmentFile::fromJson)) {
    // An entry holds either a file or an image, with the other pointer null; the last slot is the
    // owning task.
    entries.push_back(ProjectFileEntry{std::make_shared<AssessmentFile>(file), nullptr, project, nullptr});
  }
  for (const AssessmentImage& image : reply::listAt<AssessmentImage>(object, "images", &AssessmentImage::fromJson)) {
    entries.push_back(ProjectFileEntry{nullptr, std::make_shared<AssessmentImage>(image), project, nullptr});
  }
  for (const LineItem& item : reply::listAt<LineItem>(object, "lineItems", &LineItem::fromJson)) {
    const auto issue = std::make_shared<LineItem>(item);
    for (const auto& attachment : issue->attachments) {
      // Null attachments are skipped, so no entry ends up with neither a file nor an image.
      // Entries of one task share the same record rather than copies of it.
      if (attachment) entries.push_back(ProjectFileEntry{attachment, nullptr, ProjectFileEntry::taskSource(*issue), issue});
    }
  }
  // Sorting waits until the three lists are merged, so the kinds are mixed by name instead of
  // grouped.
  sortFileEntriesByName(entries);
  return entries;
}

QCoro::Task<QList<ProjectFileEntry>> ProjectFilesApi::list(QString projectId) const {
  const QString address = url({"pm", "projects", PathId(projectId, "project id"), "files"});
  const HttpResponse response = co_await get(address, QStringLiteral("listProjectFiles"));
  co_return projectFileEntries(reply::object(response, "project files"));
}

}  // namespace vorta
