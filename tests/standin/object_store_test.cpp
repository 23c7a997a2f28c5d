#include "tools/standin/object_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <string>

namespace {

// Stores `bytes` under the key in a child process that the system stops (SIGXFSZ) once it has
// written `limit` bytes of any file: a stand-in killed in the middle of the write.
int putKilledAfter(const std::string& dir, const std::string& key, const std::string& bytes, rlim_t limit) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    standin::ObjectStore objects(dir);
    const rlimit cap{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &cap);
    objects.put("kestrova-files", key, bytes);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(ObjectStore, AStandInKilledWhileItWritesAnObjectServesItAsItWasBefore) {
  QTemporaryDir dir;
  const std::string data = dir.path().toStdString();
  const std::string before(4 << 20, 'a');
  {
    standin::ObjectStore objects(data);
    objects.put("kestrova-files", "photos/roof.jpg", before);
  }
  for (const rlim_t cut : {rlim_t(0), rlim_t(64 << 10), rlim_t(3 << 20)}) {
    SCOPED_TRACE(cut);
    const int status = putKilledAfter(data, "photos/roof.jpg", std::string(4 << 20, 'b'), cut);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the write was not cut off: " << status;
    // A new object cut off in its first write is not there at all.
    ASSERT_EQ(WTERMSIG(putKilledAfter(data, "photos/new.jpg", std::string(4 << 20, 'c'), cut)), SIGXFSZ);

    standin::ObjectStore restarted(data);
    const auto served = restarted.get("kestrova-files", "photos/roof.jpg");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->size(), before.size());
    EXPECT_EQ(*served, before);
    EXPECT_FALSE(restarted.get("kestrova-files", "photos/new.jpg"));
  }
  // What the cut writes left behind is gone after a restart; a whole write replaces the object.
  {
    standin::ObjectStore restarted(data);
    restarted.put("kestrova-files", "photos/roof.jpg", "after");
  }
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data) / "s3")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
  EXPECT_EQ(standin::ObjectStore(data).get("kestrova-files", "photos/roof.jpg").value_or(""), "after");
}

}  // namespace
