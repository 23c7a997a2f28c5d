#pragma once

#include <QString>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/providers/providers.h"
#include "kestrova/services/api/assessment_files_api.h"
#include "kestrova/services/providers/user_files_providers.h"

namespace kestrova {

// An assessment's photos and files as the service lists them; dropped when unwatched. It
// reloads when refreshed (notifyFilesChanged) or made again.
extern const brenk::FutureProviderFamily<AssessmentFilesData, QString> assessmentFilesProvider;
// The files panel's search text per assessment ("" at first), kept for the run.
extern const brenk::SettableProviderFamily<QString, QString> assessmentFilesSearchQueryProvider;
// The content searched and sorted with the library's sort setting: photos match on name,
// description and summary, files also on their path; type orders by content type.
extern const brenk::FutureProviderFamily<AssessmentFilesData, QString> sortedAssessmentFilesProvider;

AssessmentFilesData filterAndSortAssessmentFiles(const AssessmentFilesData& data, const QString& query,
                                                 FilesSortField field, SortDirection direction);

// Whether the signed-in user holds an OWNER or ADMIN role on the file (false when nobody is
// signed in, or for a file without roles).
bool canManageAssessmentFile(const brenk::AssessmentFile& file, brenk::ProviderContainer& container);

// After files or photos of the assessment changed elsewhere: loads its content again (without
// waiting) and raises the files change counter.
void notifyFilesChanged(brenk::ProviderContainer& container, const QString& assessmentId);

}  // namespace kestrova
