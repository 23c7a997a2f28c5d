/*
 * Reads the bundled changelog, picks the versions to show and supplies the colour and icon of each
 * change category. Text flows from a loader through parseChangelog, which keeps file order and
 * does not check version numbers. getLatestChanges and getChangesSince then compare and sort the
 * versions, and this is where a header that is no version raises FormatError. The loader is a
 * parameter, so another source of text can replace the bundled resource.
 */
#include "kestrova/services/utils/changelog.h"

#include <QFile>
#include <algorithm>

#include "brenk_common/error/errors.h"

// The resource registration must be called from outside any namespace.
static void initBundledAssets() { Q_INIT_RESOURCE(assets); }

namespace kestrova {

namespace {

std::optional<ChangeCategory> categoryOf(const QString& tag) {
  if (tag == QLatin1String("added")) return ChangeCategory::added;
  if (tag == QLatin1String("improved")) return ChangeCategory::improved;
  if (tag == QLatin1String("fixed")) return ChangeCategory::fixed;
  if (tag == QLatin1String("update")) return ChangeCategory::update;
  return std::nullopt;
}

// The digit check comes first because toLongLong would also accept a sign. `ok` stays false for an
// empty or non-digit part and for a number too large for qint64, so one throw covers all three.
qint64 versionPart(const QString& part, const QString& whole) {
  bool digits = !part.isEmpty();
  for (QChar c : part) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
  bool ok = false;
  const qint64 value = digits ? part.toLongLong(&ok) : 0;
  if (!ok) throw brenk::FormatError(QStringLiteral("Invalid version: %1").arg(whole));
  return value;
}

Changelog sortedHighestFirst(Changelog log) {
  // Check every version first so a bad header fails even in a one-version file.
  for (const auto& [version, entries] : log) compareVersions(version, version);
  // Headers such as "1.2" and "1.2.0" are separate entries that compare as equal; the stable sort
  // keeps them in file order.
  std::stable_sort(log.begin(), log.end(),
                   [](const auto& a, const auto& b) { return compareVersions(a.first, b.first) > 0; });
  return log;
}

}  // namespace

QString loadBundledTextAsset(const QString& path) {
  // Has to run before the file is opened: resources linked in from a static library are not
  // registered by themselves.
  initBundledAssets();
  QFile file(QStringLiteral(":/") + path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw brenk::Error(QStringLiteral("Unable to load asset: %1").arg(path));
  }
  return QString::fromUtf8(file.readAll());
}

Changelog parseChangelog(const QString& text) {
  Changelog log;
  // An index, not a pointer, because emplace_back may move the elements. While it is -1, entries
  // ahead of the first header are skipped.
  int current = -1;
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    // Trimming also removes the "\r" of Windows line ends and accepts indented lines. A bare "##"
    // loses its trailing space and is no header, so a version text is never empty.
    const QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    if (line.startsWith(QLatin1String("## "))) {
      const QString version = line.mid(3).trimmed();
      auto it = std::find_if(log.begin(), log.end(), [&](const auto& v) { return v.first == version; });
      if (it == log.end()) {
        log.emplace_back(version, QList<ChangelogEntry>());
        current = static_cast<int>(log.size()) - 1;
      } else {
        // A repeated header starts its list afresh and keeps its first place.
        it->second.clear();
        current = static_cast<int>(it - log.begin());
      }
      continue;
    }
    if (current < 0 || !line.startsWith(QLatin1String("- ["))) continue;
    const int close = line.indexOf(QLatin1Char(']'));
    if (close < 0) continue;
    // The tag starts at index 3, after "- [". For "- [Fixed] Crash" the bracket closes at 8, so
    // mid(3, 5) gives "Fixed", and the text from index 9 on is "Crash".
    const auto category = categoryOf(line.mid(3, close - 3).trimmed().toLower());
    const QString entry = line.mid(close + 1).trimmed();
    if (!category || entry.isEmpty()) continue;
    log[current].second.append(ChangelogEntry{*category, entry});
  }
  return log;
}

Changelog loadChangelog(const TextAssetLoader& loader) {
  return parseChangelog(loader(QStringLiteral("assets/changelog.md")));
}

Changelog getLatestChanges(const TextAssetLoader& loader) {
  Changelog log = sortedHighestFirst(loadChangelog(loader));
  if (log.size() > 3) log.resize(3);
  return log;
}

Changelog getChangesSince(const QString& version, const TextAssetLoader& loader) {
  Changelog newer;
  for (auto& item : loadChangelog(loader)) {
    // Strictly above, so the given version is left out, also when written differently ("1.2" and
    // "1.2.0"). Each header is compared, so a bad one raises even if it is an old version.
    if (compareVersions(item.first, version) > 0) newer.push_back(std::move(item));
  }
  return sortedHighestFirst(std::move(newer));
}

// Both texts are parsed in full before comparing, so "2.x" raises even where the first part would
// decide. "1.2" against "1.10" compares 2 with 10 and gives -1. Unlike compareUpdateVersions, this
// accepts no pre-release or build suffix.
int compareVersions(const QString& a, const QString& b) {
  const QStringList x = a.split(QLatin1Char('.'));
  const QStringList y = b.split(QLatin1Char('.'));
  std::vector<qint64> xs, ys;
  for (const auto& p : x) xs.push_back(versionPart(p, a));
  for (const auto& p : y) ys.push_back(versionPart(p, b));
  const size_t n = std::max(xs.size(), ys.size());
  for (size_t i = 0; i < n; ++i) {
    const qint64 l = i < xs.size() ? xs[i] : 0;
    const qint64 r = i < ys.size() ? ys[i] : 0;
    if (l != r) return l < r ? -1 : 1;
  }
  return 0;
}

// The values are written as 0xAARRGGBB; this QColor constructor ignores the alpha byte and yields
// an opaque colour.
QColor changeCategoryColor(ChangeCategory category) {
  switch (category) {
    case ChangeCategory::added: return QColor(0xFF4CAF50u);
    case ChangeCategory::improved: return QColor(0xFF2196F3u);
    case ChangeCategory::fixed: return QColor(0xFFFF9800u);
    case ChangeCategory::update: return QColor(0xFF9C27B0u);
  }
  return QColor(0xFF4CAF50u);
}

char16_t changeCategoryGlyph(ChangeCategory category) {
  switch (category) {
    case ChangeCategory::added: return 0xE145;     // add
    case ChangeCategory::improved: return 0xE8E5;  // trending up
    case ChangeCategory::fixed: return 0xE86C;     // check in a circle
    case ChangeCategory::update: return 0xE5D5;    // refresh
  }
  // Reached only by a value outside the enum; it repeats the glyph of added, as
  // changeCategoryColor does with its colour.
  return 0xE145;
}

}  // namespace kestrova
