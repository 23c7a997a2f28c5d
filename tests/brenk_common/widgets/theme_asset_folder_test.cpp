// The theme's generated images live in a folder of the run under the user's cache: gone after a
// run ends, and swept by the next run when the last one was killed. Checked with child runs of
// this test program, each with a cache folder of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"

namespace {

const char* const kChildMode = "KESTROVA_THEME_ASSET_CHILD";

// In a child run: applies a theme, prints the asset folder, then ends as told.
TEST(ThemeAssetFolderChild, AppliesAThemeAndEnds) {
  const QByteArray mode = qgetenv(kChildMode);
  if (mode.isEmpty()) GTEST_SKIP() << "runs only as a child of ThemeAssetFolder";
  brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::dark, brenk::AppStyle::material));
  const QString folder = brenk::ThemeManager::instance().assetFolder();
  std::printf("ASSET_FOLDER=%s\n", qPrintable(folder));
  std::fflush(stdout);
  if (mode == "kill") std::abort();
}

struct ChildRun {
  QString folder;
  int exitStatus;
};

ChildRun runChild(const QString& cache, const char* mode) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
  env.insert(QString::fromLatin1(kChildMode), QString::fromLatin1(mode));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ThemeAssetFolderChild.*")});
  EXPECT_TRUE(child.waitForFinished(60000));
  const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
  ChildRun run{{}, child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1};
  for (const QString& line : out.split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("ASSET_FOLDER="))) run.folder = line.mid(13).trimmed();
  }
  return run;
}

QStringList assetFolders(const QString& cache) {
  QStringList found;
  QDirIterator it(cache, {brenk::ThemeManager::assetFolderPrefix() + QStringLiteral("*")}, QDir::Dirs,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next();
  return found;
}

TEST(ThemeAssetFolder, IsRemovedAfterARunAndSweptAfterAKilledOne) {
  QTemporaryDir cache;
  const ChildRun clean = runChild(cache.path(), "exit");
  ASSERT_FALSE(clean.folder.isEmpty()) << "the child made its folder";
  EXPECT_TRUE(clean.folder.startsWith(cache.path())) << clean.folder.toStdString();
  EXPECT_EQ(clean.exitStatus, 0);
  EXPECT_FALSE(QFileInfo::exists(clean.folder)) << "removed when the run ended";
  EXPECT_TRUE(assetFolders(cache.path()).isEmpty()) << assetFolders(cache.path()).join(' ').toStdString();

  const ChildRun killed = runChild(cache.path(), "kill");
  ASSERT_FALSE(killed.folder.isEmpty());
  EXPECT_NE(killed.exitStatus, 0);
  EXPECT_TRUE(QFileInfo::exists(killed.folder)) << "a killed run leaves its folder";

  const ChildRun next = runChild(cache.path(), "exit");
  EXPECT_FALSE(QFileInfo::exists(killed.folder)) << "the next run sweeps it";
  EXPECT_FALSE(QFileInfo::exists(next.folder));
  EXPECT_TRUE(assetFolders(cache.path()).isEmpty()) << assetFolders(cache.path()).join(' ').toStdString();
}

}  // namespace
