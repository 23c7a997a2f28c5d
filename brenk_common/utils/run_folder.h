#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace brenk {

// A folder that belongs to one run of the program: "<parent>/<prefix>XXXXXX", owner-only, with a
// lock file naming the process. It is removed with everything in it when the object goes; a
// folder left behind by a run that was killed is swept when the next one makes its own (the lock
// of a process that no longer runs is stale). Folders of runs still going are left alone.
class RunFolder {
 public:
  RunFolder(const QString& parent, const QString& prefix);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  bool isValid() const { return dir_ && dir_->isValid(); }
  QString path() const { return isValid() ? dir_->path() : QString(); }
  QString filePath(const QString& name) const { return isValid() ? dir_->filePath(name) : QString(); }

  // Removes the folders "<parent>/<prefix>*" whose run has ended; returns how many went.
  static int sweepAbandoned(const QString& parent, const QString& prefix);

  // The lock file's name inside every run folder.
  static QString lockName();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace brenk
