#include "brenk_common/utils/run_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace brenk {

namespace {

// A folder without a lock file this young may be one that another run is making right now.
constexpr qint64 kUnlockedGraceSeconds = 60;

}  // namespace

QString RunFolder::lockName() { return QStringLiteral("run.lock"); }

RunFolder::RunFolder(const QString& parent, const QString& prefix) {
  QDir().mkpath(parent);
  sweepAbandoned(parent, prefix);
  dir_ = std::make_unique<QTemporaryDir>(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
  if (!dir_->isValid()) return;
  lock_ = std::make_unique<QLockFile>(dir_->filePath(lockName()));
  lock_->setStaleLockTime(0);
  lock_->tryLock(0);
}

RunFolder::~RunFolder() {
  if (lock_) lock_->unlock();
  lock_.reset();
  dir_.reset();  // removes the folder
}

int RunFolder::sweepAbandoned(const QString& parent, const QString& prefix) {
  const QDir root(parent);
  int removed = 0;
  const QFileInfoList folders =
      root.entryInfoList({prefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QFileInfo& folder : folders) {
    if (folder.isSymLink()) continue;
    const QString lockPath = QDir(folder.filePath()).filePath(lockName());
    if (!QFileInfo::exists(lockPath)) {
      const QDateTime changed = folder.lastModified();
      if (changed.secsTo(QDateTime::currentDateTime()) < kUnlockedGraceSeconds) continue;
    } else {
      // Only the owner's process keeps the lock; it is stale once that process is gone. The age
      // of the file alone says nothing: a run may last for days.
      QLockFile lock(lockPath);
      lock.setStaleLockTime(0);
      if (!lock.tryLock(0)) continue;
      lock.unlock();
    }
    if (QDir(folder.filePath()).removeRecursively()) ++removed;
  }
  return removed;
}

}  // namespace brenk
