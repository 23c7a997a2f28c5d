#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/line_item.h"

namespace vorta {

// One row of a file list: a file or an image, where it comes from ("Project", or "Task: " and
// the owning issue's name) and the owning issue (none for the project's own files).
struct ProjectFileEntry {
  std::shared_ptr<brenk::AssessmentFile> file;    // set for a file
  std::shared_ptr<brenk::AssessmentImage> image;  // set for an image
  QString source;
  std::shared_ptr<brenk::LineItem> issue;

  // The record's "name"; else the storage key of its stored object; else "Unnamed file" or
  // "Unnamed image" ("Unnamed" for an entry that holds neither).
  QString name() const;

  // "Task: " and the issue's name ("Unnamed" when it has none).
  static QString taskSource(const brenk::LineItem& issue);
};

// By name lower-cased, in plain character-code order (stable for equal names).
void sortFileEntriesByName(QList<ProjectFileEntry>& entries);

}  // namespace vorta
