/*
 * Works out the display name and the "Task: " source label of a file-list row, and sorts such rows
 * by that name. Sorting goes through name(), so rows without a record name are placed by their
 * storage key or "Unnamed" text.
 */
#include "vorta/models/project_file_entry.h"

#include <algorithm>

#include "brenk_common/models/s3_object.h"

using namespace brenk;

namespace vorta {

QString ProjectFileEntry::name() const {
  if (file) {
    if (file->name) return *file->name;
    if (file->file && !file->file->key.isEmpty()) return file->file->key;
    return QStringLiteral("Unnamed file");
  }
  if (image) {
    if (image->name) return *image->name;
    if (image->image && !image->image->key.isEmpty()) return image->image->key;
    return QStringLiteral("Unnamed image");
  }
  return QStringLiteral("Unnamed");
}

QString ProjectFileEntry::taskSource(const LineItem& issue) {
  return QStringLiteral("Task: ") + issue.name.value_or(QStringLiteral("Unnamed"));
}

void sortFileEntriesByName(QList<ProjectFileEntry>& entries) {
  QList<QPair<QString, ProjectFileEntry>> keyed;
  keyed.reserve(entries.size());
  // The lower-cased key is computed once per entry and before the entry is moved away, since a
  // braced list is evaluated left to right.
  for (ProjectFileEntry& entry : entries) keyed.push_back({entry.name().toLower(), std::move(entry)});
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
  });
  entries.clear();
  for (auto& pair : keyed) entries.push_back(std::move(pair.second));
}

}  // namespace vorta
