/*
 * Works out folder paths, display names, selections and short texts for the files library from its
 * arguments alone, with no stored state. Folder comparisons go through normalizeFolderPath, so
 * stray slashes and spaces do not affect them, though case does. The selection rule builds on that
 * comparison, and the logical path builds on the display name.
 */
#include "kestrova/services/files/files_library_rules.h"

#include <QRegularExpression>
#include <QSet>

#include "brenk_common/models/s3_object.h"

namespace kestrova {

QString normalizeFolderPath(const std::optional<QString>& path) {
  const QString trimmed = path.value_or(QString()).trimmed();
  if (trimmed.isEmpty()) return {};
  QStringList kept;
  // For example " /Plans// 2nd floor /" gives "Plans/2nd floor": the empty pieces around the
  // slashes are dropped and the space inside a name stays.
  for (const QString& segment : trimmed.split(QLatin1Char('/'))) {
    const QString part = segment.trimmed();
    if (!part.isEmpty()) kept << part;
  }
  return kept.join(QLatin1Char('/'));
}

QString fileNameFromKey(const QString& key) {
  const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
  // A key that ends in "/" gives an empty name.
  return slash < 0 ? key : key.mid(slash + 1);
}

QString libraryDisplayName(const brenk::AssessmentFile& file) {
  if (file.name && !file.name->isEmpty()) return *file.name;
  if (file.file && !file.file->key.isEmpty()) return fileNameFromKey(file.file->key);
  return QStringLiteral("Unnamed file");
}

QString imageDisplayName(const brenk::AssessmentImage& image) {
  if (image.name && !image.name->isEmpty()) return *image.name;
  if (image.image && !image.image->key.isEmpty()) return fileNameFromKey(image.image->key);
  return QStringLiteral("Unnamed image");
}

QString logicalFilePath(const brenk::AssessmentFile& file) {
  const QString name = libraryDisplayName(file);
  QString folder = file.path.value_or(QString()).trimmed();
  if (folder.isEmpty()) return name;
  if (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  // A stored path may already end in the file's name: "plans/a.pdf" with the name "a.pdf" is
  // returned as it is, while "plans" becomes "plans/a.pdf". The slash in the test keeps
  // "plans/data.pdf" from matching "a.pdf".
  if (folder == name || folder.endsWith(QLatin1Char('/') + name)) return folder;
  return folder + QLatin1Char('/') + name;
}

bool isUnderFolder(const std::optional<QString>& filePath, const QString& folderPath) {
  const QString file = normalizeFolderPath(filePath);
  const QString folder = normalizeFolderPath(folderPath);
  if (file.isEmpty() || folder.isEmpty()) return false;
  // The added slash limits the match to whole segments: "plans/old" is under "plans", but
  // "plans-old" is not.
  return file == folder || file.startsWith(folder + QLatin1Char('/'));
}

QList<brenk::AssessmentFile> resolveSelectedFiles(const QList<brenk::AssessmentFile>& files,
                                                  const QStringList& selectedFileIds,
                                                  const QStringList& selectedFolderPaths) {
  QList<brenk::AssessmentFile> out;
  QSet<QString> seen;
  const QSet<QString> ids(selectedFileIds.begin(), selectedFileIds.end());
  for (const brenk::AssessmentFile& file : files) {
    if (seen.contains(file.id)) continue;
    bool keep = ids.contains(file.id);
    // Folders are tried only while nothing has matched yet, so a file selected both by id and
    // through its folder is added once.
    for (qsizetype i = 0; !keep && i < selectedFolderPaths.size(); ++i) keep = isUnderFolder(file.path, selectedFolderPaths[i]);
    if (!keep) continue;
    seen.insert(file.id);
    out << file;
  }
  return out;
}

QString droppedItemName(const QString& path) {
  // Whichever separator comes last counts, so "C:\docs/a.pdf" gives "a.pdf". A separator that is
  // missing yields -1, and the cut is negative only when both are.
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return cut < 0 ? path : path.mid(cut + 1);
}

QString libraryDateText(const std::optional<brenk::DateTime>& when) {
  if (!when) return {};
  return when->toQDateTime().toLocalTime().toString(QStringLiteral("d MMM yyyy HH:mm"));
}

QString selectionSummaryText(int selected, int resolved) {
  return QStringLiteral("%1 selected · %2 current file%3 will be shared")
      .arg(selected)
      .arg(resolved)
      .arg(resolved == 1 ? QString() : QStringLiteral("s"));
}

QString uploadedFilesText(int count) {
  return count == 1 ? QStringLiteral("Uploaded 1 file successfully.")
                    : QStringLiteral("Uploaded %1 files successfully.").arg(count);
}

bool isImageUploadName(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  static const QStringList kImageExtensions{"jpg", "jpeg", "png", "gif", "webp", "bmp", "tiff", "svg"};
  // Only the part after the last dot is compared: "plan.pdf.PNG" is an image, "plan.png.pdf" is
  // not.
  return kImageExtensions.contains(name.mid(dot + 1).toLower());
}

QStringList folderSuggestions(const QStringList& paths, const QString& typed) {
  const QString wanted = typed.trimmed().toLower();
  if (wanted.isEmpty()) return paths;
  QStringList out;
  for (const QString& path : paths) {
    if (path.toLower().contains(wanted)) out << path;
  }
  return out;
}

}  // namespace kestrova
