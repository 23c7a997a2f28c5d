/*
 * Exercises a folder that belongs to one run: it holds a lock file while its object lives and is
 * removed with it. A sweep of the parent clears folders with the same prefix that ended runs left
 * behind. The second test lays out one folder by hand for each case, sweeps by a direct call, then
 * sweeps again by constructing another folder object.
 */
#include "brenk_common/utils/run_folder.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

using brenk::RunFolder;

namespace {

const QString kPrefix = QStringLiteral("assets-");

// The id of a process that has ended.
qint64 endedProcessId() {
  QProcess process;
  process.start(QStringLiteral("/bin/true"), {});
  EXPECT_TRUE(process.waitForStarted());
  // Read before the wait for the end, because QProcess reports 0 once the process no longer runs.
  const qint64 pid = process.processId();
  EXPECT_TRUE(process.waitForFinished());
  return pid;
}

// The file inside makes the folder non-empty, so a sweep has to delete its contents as well. No
// lock is written here.
QString makeFolder(const QString& parent, const QString& name) {
  const QString path = QDir(parent).filePath(name);
  QDir().mkpath(path);
  QFile file(QDir(path).filePath(QStringLiteral("chevron-down-1.svg")));
  file.open(QIODevice::WriteOnly);
  file.write("<svg/>");
  return path;
}

// Must come after the folder's files are made, since adding an entry sets the folder's
// modification time to now again.
void ageFolder(const QString& path, int seconds) {
  const time_t then = time(nullptr) - seconds;
  const utimbuf times{then, then};
  ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

TEST(RunFolder, IsLockedWhileItLivesAndRemovedWhenItGoes) {
  QTemporaryDir parent;
  QString path;
  {
    RunFolder folder(parent.filePath(QStringLiteral("cache")), kPrefix);
    ASSERT_TRUE(folder.isValid());
    path = folder.path();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(kPrefix));
    EXPECT_TRUE(QFile::exists(folder.filePath(RunFolder::lockName())));
    QFile asset(folder.filePath(QStringLiteral("a.svg")));
    ASSERT_TRUE(asset.open(QIODevice::WriteOnly));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(RunFolder, SweepsTheFoldersOfEndedRunsAndKeepsTheLiveOnes) {
  QTemporaryDir parent;
  RunFolder live(parent.path(), kPrefix);
  ASSERT_TRUE(live.isValid());

  // A run that was killed: its lock names a process that has ended.
  const QString killed = makeFolder(parent.path(), kPrefix + QStringLiteral("killed"));
  {
    QFile lock(QDir(killed).filePath(RunFolder::lockName()));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The lock's text is three lines: the ended process's id, a name and this machine's host name.
    lock.write(QByteArray::number(endedProcessId()) + "\nkestrova\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  }
  // Left by a version that kept no lock, long ago; and one being made just now by another run.
  const QString oldUnlocked = makeFolder(parent.path(), kPrefix + QStringLiteral("old"));
  ageFolder(oldUnlocked, 3600);
  const QString youngUnlocked = makeFolder(parent.path(), kPrefix + QStringLiteral("young"));
  // Not ours at all.
  const QString other = makeFolder(parent.path(), QStringLiteral("hive"));
  ageFolder(other, 3600);

  // The two are "killed", taken although it is new because its lock names an ended process, and
  // "old", which has no lock and is an hour old. "young" has no lock either but is recent, and
  // "hive" is as old but lacks the prefix.
  EXPECT_EQ(RunFolder::sweepAbandoned(parent.path(), kPrefix), 2);
  EXPECT_FALSE(QFileInfo::exists(killed));
  EXPECT_FALSE(QFileInfo::exists(oldUnlocked));
  EXPECT_TRUE(QFileInfo::exists(youngUnlocked));
  EXPECT_TRUE(QFileInfo::exists(other));
  EXPECT_TRUE(QFileInfo::exists(live.filePath(RunFolder::lockName()))) << "a live run's folder and lock stay";

  // A new run sweeps as it starts.
  const QString killedAgain = makeFolder(parent.path(), kPrefix + QStringLiteral("killed2"));
  {
    QFile lock(QDir(killedAgain).filePath(RunFolder::lockName()));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(endedProcessId()) + "\nkestrova\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  }
  RunFolder next(parent.path(), kPrefix);
  EXPECT_FALSE(QFileInfo::exists(killedAgain));
  EXPECT_TRUE(QFileInfo::exists(live.path()));
}

}  // namespace
