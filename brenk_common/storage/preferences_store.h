#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>


namespace brenk {

// The device's small key-value store of preferences (appearance, notification lists, dismissed
// notices, drafts). Reads and writes raise brenk::Error when the store cannot be used; a write
// that raised changed nothing.
class PreferencesStore {
 public:
  virtual ~PreferencesStore() = default;

  std::optional<QString> getString(const QString& key);
  void setString(const QString& key, const QString& value) { setValue(key, value); }
  std::optional<QStringList> getStringList(const QString& key);
  void setStringList(const QString& key, const QStringList& value) { setValue(key, value); }
  std::optional<bool> getBool(const QString& key);
  void setBool(const QString& key, bool value) { setValue(key, value); }

  virtual std::optional<QVariant> value(const QString& key) = 0;
  virtual void setValue(const QString& key, const QVariant& value) = 0;
  virtual void remove(const QString& key) = 0;
};

// Preferences in an INI file (QSettings). The folder is created owner-only and the file is
// readable by its owner only.
class SettingsPreferencesStore final : public PreferencesStore {
 public:
  explicit SettingsPreferencesStore(QString filePath);
  // The per-user configuration folder's "preferences.ini".
  static QString defaultFilePath();
  const QString& filePath() const { return filePath_; }

  std::optional<QVariant> value(const QString& key) override;
  void setValue(const QString& key, const QVariant& value) override;
  void remove(const QString& key) override;

 private:
  void ensureFolder();
  QString filePath_;
};

// Preferences held in memory (tests, and a stand-by when the file cannot be used). Failures can
// be switched on to exercise the callers' error paths.
class MemoryPreferencesStore final : public PreferencesStore {
 public:
  std::optional<QVariant> value(const QString& key) override;
  void setValue(const QString& key, const QVariant& value) override;
  void remove(const QString& key) override;

  void setFailReads(bool fail) { failReads_ = fail; }
  void setFailWrites(bool fail) { failWrites_ = fail; }
  int writeCount() const { return writes_; }

 private:
  QHash<QString, QVariant> values_;
  bool failReads_ = false;
  bool failWrites_ = false;
  int writes_ = 0;
};

}  // namespace brenk
