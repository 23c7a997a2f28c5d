#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/utils/date_time.h"

namespace kestrova {

// The rules of the files library that need no service: folder paths, names and texts.

// Trimmed, split at "/", each segment trimmed, empty segments dropped, joined by "/"; case is kept.
QString normalizeFolderPath(const std::optional<QString>& path);
// The last "/"-separated segment of a stored object's key (the whole key without "/").
QString fileNameFromKey(const QString& key);
// The file's name, else the last segment of its stored object's key, else "Unnamed file".
QString libraryDisplayName(const brenk::AssessmentFile& file);
// The image's name, else the last segment of its stored object's key, else "Unnamed image".
QString imageDisplayName(const brenk::AssessmentImage& image);
// The folder and name of a file as one path, as the library's search shows it.
QString logicalFilePath(const brenk::AssessmentFile& file);
// Whether the file's path is the folder or lies below it (both normalised; empty is never under).
bool isUnderFolder(const std::optional<QString>& filePath, const QString& folderPath);
// The files a selection covers, in the order of `files`, each once: those whose id is selected
// and those under a selected folder.
QList<brenk::AssessmentFile> resolveSelectedFiles(const QList<brenk::AssessmentFile>& files,
                                                  const QStringList& selectedFileIds,
                                                  const QStringList& selectedFolderPaths);
// A dropped item's name: the part of its path after the last "/" or "\".
QString droppedItemName(const QString& path);
// The creation time in local time as "d MMM yyyy HH:mm"; empty when absent.
QString libraryDateText(const std::optional<brenk::DateTime>& when);
// "<n> selected · <m> current file(s) will be shared".
QString selectionSummaryText(int selected, int resolved);
// "Uploaded 1 file successfully." / "Uploaded <n> files successfully."
QString uploadedFilesText(int count);
// Whether an upload of this name becomes an assessment photo (by its extension, lower-cased).
bool isImageUploadName(const QString& name);
// The suggestions of the upload dialog: every path for an empty text, else those containing it
// (both lower-cased), in their order.
QStringList folderSuggestions(const QStringList& paths, const QString& typed);

}  // namespace kestrova
