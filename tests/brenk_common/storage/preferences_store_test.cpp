/*
 * Exercises a preferences store against real files in temporary directories. One store writes and
 * is destroyed, and another opened on the same path must give the values back, so only what
 * reached the disk counts. A second test takes away write permission and expects a thrown error
 * with the old value still readable.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "brenk_common/error/errors.h"
#include "brenk_common/storage/preferences_store.h"

using namespace brenk;

TEST(SettingsPreferencesStore, KeepsValuesAcrossInstancesInAnOwnerOnlyFile) {
  QTemporaryDir dir;
  // The config folder does not exist in a fresh temporary directory, so the first write has to
  // create it.
  const QString path = dir.filePath(QStringLiteral("config/preferences.ini"));
  {
    SettingsPreferencesStore store(path);
    EXPECT_FALSE(store.getString(QStringLiteral("ui_preferences")).has_value());
    store.setString(QStringLiteral("ui_preferences"), QStringLiteral(R"({"appStyle":"material","a/b":1})"));
    store.setStringList(QStringLiteral("system_notification_read_ids"), {QStringLiteral("n1"), QStringLiteral("n2")});
    store.setBool(QStringLiteral("update_notice_dismissed_v1:direct:windows:1.2.0"), true);
  }
  SettingsPreferencesStore again(path);
  EXPECT_EQ(again.getString(QStringLiteral("ui_preferences")), QStringLiteral(R"({"appStyle":"material","a/b":1})"));
  EXPECT_EQ(again.getStringList(QStringLiteral("system_notification_read_ids")),
            (QStringList{QStringLiteral("n1"), QStringLiteral("n2")}));
  EXPECT_EQ(again.getBool(QStringLiteral("update_notice_dismissed_v1:direct:windows:1.2.0")), true);
  // Masks out the owner's bits, so any read or write bit for group or others fails the comparison.
  EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
  again.remove(QStringLiteral("ui_preferences"));
  EXPECT_FALSE(SettingsPreferencesStore(path).getString(QStringLiteral("ui_preferences")).has_value());
}

TEST(SettingsPreferencesStore, AFailedWriteRaises) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("preferences.ini"));
  SettingsPreferencesStore store(path);
  store.setString(QStringLiteral("themeMode"), QStringLiteral("dark"));
  QFile::setPermissions(path, QFile::ReadOwner);
  // The directory is locked too: replacing a file by renaming another over it needs write
  // permission on the directory, not on the file.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  if (QFile(path).open(QIODevice::WriteOnly)) GTEST_SKIP() << "running with rights that ignore file modes";
  EXPECT_THROW(store.setString(QStringLiteral("themeMode"), QStringLiteral("light")), StateError);
  EXPECT_EQ(store.getString(QStringLiteral("themeMode")), QStringLiteral("dark"));
  // Write permission comes back so that QTemporaryDir can delete its contents.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
