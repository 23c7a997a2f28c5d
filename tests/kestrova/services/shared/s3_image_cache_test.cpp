/*
 * Checks an in-memory image cache that keeps its entries in the order they were first stored and
 * limits both their number and their total bytes. A put that would break a limit evicts from the
 * oldest end, and reading an entry does not protect it. Keys are texts joined from bucket, object
 * key and id, and the two clearing methods rely on that form. Most tests compare the whole key
 * list, which shows the order as well as the content.
 */
#include "kestrova/services/shared/s3_image_cache.h"

#include <gtest/gtest.h>

#include "brenk_common/models/s3_object.h"

using kestrova::S3ImageCache;

namespace {

brenk::S3Object object(const QString& bucket, const QString& key, const QString& id) {
  brenk::S3Object o(id);
  o.bucket = bucket;
  o.key = key;
  return o;
}

// Has the form of a real cache key: k(3) is "b_k3_3", for bucket b, object key k3 and id 3.
QString k(int i) { return QStringLiteral("b_k%1_%1").arg(i); }

// k(0) is the oldest entry afterwards. One byte each makes the entry count, not the byte total,
// the limit that is reached.
void fill(S3ImageCache& cache, int count) {
  for (int i = 0; i < count; ++i) cache.put(k(i), QByteArray(1, 'x'));
}

}  // namespace

TEST(S3ImageCache, CacheKeyIsBucketKeyAndId) {
  EXPECT_EQ(S3ImageCache::cacheKey(object("photos", "users/1/a.jpg", "o1")), "photos_users/1/a.jpg_o1");
}

TEST(S3ImageCache, ANewKeyAtFiftyEntriesEvictsExactlyTheOldest) {
  S3ImageCache cache;
  fill(cache, 50);
  cache.put("new", "n");
  EXPECT_EQ(cache.size(), 50);
  EXPECT_FALSE(cache.get(k(0)));
  QStringList expected;
  for (int i = 1; i < 50; ++i) expected << k(i);
  expected << "new";
  EXPECT_EQ(cache.keys(), expected);
}

TEST(S3ImageCache, PuttingAnExistingKeyAtFiftyStillEvictsTheOldestFirst) {
  {
    // The key is not the oldest: it keeps its place and takes the new bytes.
    S3ImageCache cache;
    fill(cache, 50);
    cache.put(k(10), "fresh");
    // The count check comes before the key is looked up: the oldest entry goes although nothing
    // new is added, which leaves 49.
    EXPECT_EQ(cache.size(), 49);
    EXPECT_FALSE(cache.get(k(0)));
    // Was at index 10 and moves up one because the entry in front was evicted, not because it was
    // stored again.
    EXPECT_EQ(cache.keys().indexOf(k(10)), 9);
    EXPECT_EQ(cache.get(k(10)), QByteArray("fresh"));
  }
  {
    // The key is the oldest: it is evicted, then stored again at the end.
    S3ImageCache cache;
    fill(cache, 50);
    cache.put(k(0), "again");
    EXPECT_EQ(cache.size(), 50);
    EXPECT_EQ(cache.keys().last(), k(0));
    EXPECT_EQ(cache.keys().first(), k(1));
    EXPECT_EQ(cache.get(k(0)), QByteArray("again"));
  }
}

TEST(S3ImageCache, ALookupDoesNotRefreshAnEntrysPlace) {
  S3ImageCache cache;
  fill(cache, 50);
  // The successful read is the point of the test: in a cache that evicts the least recently used
  // entry, k(0) would survive the next put.
  EXPECT_TRUE(cache.get(k(0)));
  cache.put("new", "n");
  EXPECT_FALSE(cache.get(k(0)));
  EXPECT_TRUE(cache.get(k(1)));
}

TEST(S3ImageCache, ClearForS3ObjectRemovesEveryIdOfTheSameBucketAndKeyOnly) {
  S3ImageCache cache;
  const QStringList keys = {"b_k_1", "b_k_2", "b_k2_1", "c_k_1", "b_k", "b_kk_1"};
  for (const QString& key : keys) cache.put(key, key.toUtf8());
  cache.clearForS3Object(object("b", "k", "1"));
  // The match needs the separator after the object key, so "b_k" without an id and "b_kk_1" both
  // stay.
  EXPECT_EQ(cache.keys(), (QStringList{"b_k2_1", "c_k_1", "b_k", "b_kk_1"}));
}

TEST(S3ImageCache, ClearForPathRemovesEveryKeyUnderTheBucketAndPath) {
  S3ImageCache cache;
  const QStringList keys = {"img_companies/u1/logo_1", "img_companies/u1/logo.png_2", "img_companies/u2/logo_1",
                            "other_companies/u1/logo_1", "img_users/u1/avatar_3"};
  for (const QString& key : keys) cache.put(key, "x");
  // Here the path is a plain prefix with no separator after it, so "logo" also removes
  // "logo.png_2".
  cache.clearForPath("img", "companies/u1/logo");
  EXPECT_EQ(cache.keys(), (QStringList{"img_companies/u2/logo_1", "other_companies/u1/logo_1", "img_users/u1/avatar_3"}));
}

TEST(S3ImageCache, TheByteBudgetEvictsTheOldestUntilTheNewBytesFit) {
  struct Case {
    const char* name;
    QList<std::pair<QString, int>> puts;
    QStringList keys;
    qint64 total;
  };
  // Storing d finds 90 bytes in use, and 80 more fit only after a, b and c have gone. When a grows
  // from 50 to 60 beside b, the total would be 110, so b is evicted and not a itself. Bytes above
  // the whole budget are refused without evicting others, but an older version under the same key
  // is removed.
  const Case cases[] = {
      {"exact fit evicts nothing", {{"a", 40}, {"b", 60}}, {"a", "b"}, 100},
      {"one byte over evicts the oldest", {{"a", 40}, {"b", 60}, {"c", 1}}, {"b", "c"}, 61},
      {"a large entry evicts several", {{"a", 30}, {"b", 30}, {"c", 30}, {"d", 80}}, {"d"}, 80},
      {"bytes above the whole budget are not kept", {{"a", 30}, {"big", 101}}, {"a"}, 30},
      {"replacing bytes counts only the difference", {{"a", 50}, {"b", 50}, {"b", 20}, {"c", 30}}, {"a", "b", "c"}, 100},
      {"a growing oldest entry evicts the next one", {{"a", 50}, {"b", 50}, {"a", 60}}, {"a"}, 60},
      {"an existing key that no longer fits is dropped", {{"a", 50}, {"a", 200}}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The limits are 50 entries and 100 bytes; no case comes near 50 entries, so every eviction
    // here is due to bytes.
    S3ImageCache cache(50, 100);
    for (const auto& [key, size] : c.puts) cache.put(key, QByteArray(size, 'x'));
    EXPECT_EQ(cache.keys(), c.keys);
    EXPECT_EQ(cache.totalBytes(), c.total);
  }
}
