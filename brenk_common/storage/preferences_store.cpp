/*
 * Reads and writes preferences by key, either in an INI file or in memory. The typed getters of
 * the base class call the virtual value() and convert what it returns, so a store supplies just
 * value, setValue and remove. The file store opens a new QSettings for each operation and keeps no
 * values between calls; its writes prepare the folder, sync, and then check the status.
 */
#include "brenk_common/storage/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "brenk_common/error/errors.h"

namespace brenk {

std::optional<QString> PreferencesStore::getString(const QString& key) {
  const auto v = value(key);
  if (!v) return std::nullopt;
  return v->toString();
}

std::optional<QStringList> PreferencesStore::getStringList(const QString& key) {
  const auto v = value(key);
  if (!v) return std::nullopt;
  // QSettings writes a one-item list to an INI file as a plain string; the conversion turns that
  // string back into a list of one.
  return v->toStringList();
}

std::optional<bool> PreferencesStore::getBool(const QString& key) {
  const auto v = value(key);
  if (!v) return std::nullopt;
  // An INI file gives back text, so this converts: "true" becomes true, while "false", "0" and
  // empty text become false.
  return v->toBool();
}

SettingsPreferencesStore::SettingsPreferencesStore(QString filePath) : filePath_(std::move(filePath)) {}

QString SettingsPreferencesStore::defaultFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.ini");
}

std::optional<QVariant> SettingsPreferencesStore::value(const QString& key) {
  QSettings settings(filePath_, QSettings::IniFormat);
  // A file that does not exist yet is not a format error; it simply has no keys, so the result is
  // none.
  if (settings.status() == QSettings::FormatError) {
    throw StateError(QStringLiteral("The preferences file %1 cannot be read").arg(filePath_));
  }
  if (!settings.contains(key)) return std::nullopt;
  return settings.value(key);
}

// Permissions are set only on a folder created here; an existing one keeps its own.
void SettingsPreferencesStore::ensureFolder() {
  // The folder is made owner-only before QSettings writes the file.
  const QFileInfo info(filePath_);
  QDir dir = info.absoluteDir();
  if (!dir.exists()) {
    if (!dir.mkpath(QStringLiteral("."))) {
      throw StateError(QStringLiteral("Could not create the preferences folder %1").arg(dir.path()));
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
}

void SettingsPreferencesStore::setValue(const QString& key, const QVariant& value) {
  ensureFolder();
  QSettings settings(filePath_, QSettings::IniFormat);
  settings.setValue(key, value);
  // Writes to disk now, so the status below tells whether this change was saved. Otherwise the
  // write would wait for the destructor, too late to throw.
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    throw StateError(QStringLiteral("Could not write \"%1\" to the preferences file %2").arg(key, filePath_));
  }
  QFile::setPermissions(filePath_, QFile::ReadOwner | QFile::WriteOwner);
}

void SettingsPreferencesStore::remove(const QString& key) {
  ensureFolder();
  QSettings settings(filePath_, QSettings::IniFormat);
  // QSettings also removes the keys below this one: removing "a" takes "a/b" with it.
  settings.remove(key);
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    throw StateError(QStringLiteral("Could not remove \"%1\" from the preferences file %2").arg(key, filePath_));
  }
}

std::optional<QVariant> MemoryPreferencesStore::value(const QString& key) {
  if (failReads_) throw StateError(QStringLiteral("The preferences store is unavailable"));
  const auto it = values_.constFind(key);
  if (it == values_.constEnd()) return std::nullopt;
  return *it;
}

// The failure check comes first, so a refused write changes neither the values nor the count.
void MemoryPreferencesStore::setValue(const QString& key, const QVariant& value) {
  if (failWrites_) throw StateError(QStringLiteral("Could not write \"%1\" to the preferences store").arg(key));
  values_.insert(key, value);
  ++writes_;
}

void MemoryPreferencesStore::remove(const QString& key) {
  if (failWrites_) throw StateError(QStringLiteral("Could not remove \"%1\" from the preferences store").arg(key));
  values_.remove(key);
  // Counts the call even when the key was not there.
  ++writes_;
}

}  // namespace brenk
