/*
 * Checks a cache of bytes by key that lives in a BoxStore on disk and keeps its total under a byte
 * limit. Room is made by dropping entries in key order, so the keys chosen in a test decide which
 * entry goes. The service is static, so the fixture resets it around each test; open() then builds
 * a store in a temporary folder and hands it to init, which must come before a put has any effect.
 */
#include "brenk_common/services/file_cache_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "brenk_common/storage/box_store.h"
#include "tests/support/run_sync.h"

namespace {

using brenk::BoxStore;
using brenk::FileCacheService;
using testsupport::runSync;

class FileCacheServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { FileCacheService::reset(); }
  // Runs before the fixture's members are destroyed, so the service is reset while the store's
  // folder still exists.
  void TearDown() override { FileCacheService::reset(); }

  // Uses the same folder on every call, so a second open() within a test finds what the first run
  // left on disk.
  void open(qint64 maxBytes) {
    store_ = std::make_shared<BoxStore>(dir_.filePath("boxes"));
    runSync(FileCacheService::init(store_, maxBytes));
  }
  static void put(const QString& key, qint64 size) { runSync(FileCacheService::put(key, QByteArray(size, 'x'))); }
  // Goes through get, so it counts as a use of the entry, which the test of eviction order relies
  // on.
  static bool has(const QString& key) { return runSync(FileCacheService::get(key)).has_value(); }

  // Declared before store_ and so destroyed after it: the fixture gives up its store before the
  // folder is deleted.
  QTemporaryDir dir_;
  std::shared_ptr<BoxStore> store_;
};

// Before init a put is dropped silently and a get finds nothing; neither throws.
TEST_F(FileCacheServiceTest, OffBeforeInit) {
  EXPECT_FALSE(FileCacheService::isInitialized());
  runSync(FileCacheService::put("k", "bytes"));
  EXPECT_FALSE(runSync(FileCacheService::get("k")).has_value());
  EXPECT_EQ(FileCacheService::count(), 0);
}

TEST_F(FileCacheServiceTest, DefaultLimitIsFiveHundredMebibytes) {
  store_ = std::make_shared<BoxStore>(dir_.filePath("boxes"));
  runSync(FileCacheService::init(store_));
  // 500 * 1024 * 1024 = 524288000.
  EXPECT_EQ(FileCacheService::maxBytes(), 524288000);
  EXPECT_TRUE(FileCacheService::isInitialized());
}

TEST_F(FileCacheServiceTest, StoresAndReadsBytesIncludingEmpty) {
  open(100);
  runSync(FileCacheService::put("a", "hello"));
  runSync(FileCacheService::put("empty", QByteArray()));
  EXPECT_EQ(runSync(FileCacheService::get("a")), QByteArray("hello"));
  const auto empty = runSync(FileCacheService::get("empty"));
  // An empty entry is a hit with no bytes, which must stay distinct from a miss; it adds 0 to the
  // total of 5.
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_EQ(FileCacheService::count(), 2);
  EXPECT_EQ(FileCacheService::totalBytes(), 5);
}

// The limit is inclusive: 60 + 40 fills it exactly and both stay. One byte more makes 101, so "aa"
// goes, being first in key order, and 40 + 1 = 41 remain.
TEST_F(FileCacheServiceTest, ExactFitEvictsNothing) {
  open(100);
  put("content/sha256/aa", 60);
  put("content/sha256/bb", 40);
  EXPECT_EQ(FileCacheService::count(), 2);
  EXPECT_EQ(FileCacheService::totalBytes(), 100);
  put("content/sha256/cc", 1);
  EXPECT_FALSE(has("content/sha256/aa"));
  EXPECT_TRUE(has("content/sha256/bb"));
  EXPECT_EQ(FileCacheService::totalBytes(), 41);
}

TEST_F(FileCacheServiceTest, EvictsByKeyOrderNotByUse) {
  open(100);
  put("content/sha256/ff01", 50);
  put("content/sha256/0a01", 50);
  // Read the 0a entry last: it still goes first.
  EXPECT_TRUE(has("content/sha256/0a01"));
  // 50 + 50 + 30 = 130 is over the limit; dropping "0a01" leaves 80, so "ff01" can stay.
  put("content/sha256/5501", 30);
  EXPECT_FALSE(has("content/sha256/0a01"));
  EXPECT_TRUE(has("content/sha256/ff01"));
  EXPECT_TRUE(has("content/sha256/5501"));
  EXPECT_EQ(FileCacheService::totalBytes(), 80);
}

// Eviction stops when nothing is left to drop, and the new entry is stored all the same, so the
// total can exceed the limit.
TEST_F(FileCacheServiceTest, AnEntryLargerThanTheLimitReplacesEverything) {
  open(100);
  put("a", 10);
  put("b", 10);
  put("c", 150);
  EXPECT_EQ(FileCacheService::count(), 1);
  EXPECT_TRUE(has("c"));
  EXPECT_EQ(FileCacheService::totalBytes(), 150);
}

TEST_F(FileCacheServiceTest, ReplacingAKeyCountsItOnceEvenWhenItSortsFirstInAFullCache) {
  open(100);
  put("a", 50);
  put("b", 50);
  // The old 50 bytes of "a" no longer count, but the 50 of "b" and the new 60 make 110, so "b" has
  // to go.
  put("a", 60);  // full; "a" sorts first and is the one being replaced
  EXPECT_EQ(FileCacheService::count(), 1);
  EXPECT_EQ(runSync(FileCacheService::get("a"))->size(), 60);
  EXPECT_EQ(FileCacheService::totalBytes(), 60);
  put("a", 20);
  EXPECT_EQ(FileCacheService::totalBytes(), 20);
}

TEST_F(FileCacheServiceTest, ANewRunReadsFromDiskAndDropsEntriesWithoutASize) {
  open(1000);
  put("kept", 10);
  {
    // A run that stopped between the two writes of a store: bytes without a size.
    store_->openBox(FileCacheService::kBytesBox, true).put("orphan", QByteArray(500, 'o'));
  }
  FileCacheService::reset();
  // With the service reset and this pointer gone, the next open() makes a new BoxStore over the
  // same folder.
  store_.reset();
  open(1000);
  EXPECT_EQ(FileCacheService::count(), 1);
  EXPECT_EQ(FileCacheService::totalBytes(), 10);
  EXPECT_FALSE(has("orphan"));
  // The leftover bytes are deleted from the box itself, not merely hidden from get.
  EXPECT_FALSE(store_->openBox(FileCacheService::kBytesBox, true).contains("orphan"));
  EXPECT_EQ(runSync(FileCacheService::get("kept")), QByteArray(10, 'x'));
}

TEST_F(FileCacheServiceTest, TheStoreFolderIsOwnerOnly) {
  open(10);
  const QFileInfo info(dir_.filePath("boxes"));
  EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther |
                                  QFile::ExeGroup | QFile::ExeOther),
            QFile::Permissions());
  const QFileInfo file(QDir(dir_.filePath("boxes")).filePath("boxes.sqlite3"));
  EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

}  // namespace
