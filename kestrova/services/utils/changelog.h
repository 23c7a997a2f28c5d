#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace kestrova {

enum class ChangeCategory { added, improved, fixed, update };

struct ChangelogEntry {
  ChangeCategory category = ChangeCategory::added;
  QString text;  // a Markdown fragment, never empty

  friend bool operator==(const ChangelogEntry& a, const ChangelogEntry& b) {
    return a.category == b.category && a.text == b.text;
  }
};

// Versions in the order of their first header, each with its entries in file order.
using Changelog = std::vector<std::pair<QString, QList<ChangelogEntry>>>;

// Loads a text asset by its path ("assets/changelog.md"); raises brenk::Error when missing.
using TextAssetLoader = std::function<QString(const QString& path)>;
// Reads the program's bundled resources.
QString loadBundledTextAsset(const QString& path);

// Parses the changelog text: "## VERSION" headers and "- [tag] text" entries; anything else,
// unknown tags and empty entries are skipped.
Changelog parseChangelog(const QString& text);

// Each call loads and parses "assets/changelog.md" anew.
Changelog loadChangelog(const TextAssetLoader& loader = loadBundledTextAsset);
// The three highest versions, highest first. FormatError for a header that is not a version.
Changelog getLatestChanges(const TextAssetLoader& loader = loadBundledTextAsset);
// Every version above `version`, highest first.
Changelog getChangesSince(const QString& version, const TextAssetLoader& loader = loadBundledTextAsset);

// Dot-separated integers, a missing part counting as 0: negative, zero or positive. Raises
// FormatError for any part that is not a decimal integer.
int compareVersions(const QString& a, const QString& b);

// Presentation shared by the views that list changes.
QColor changeCategoryColor(ChangeCategory category);
// A code point of the program's icon font.
char16_t changeCategoryGlyph(ChangeCategory category);

}  // namespace kestrova
