/*
 * Feeds short Markdown changelogs through a loader built in the test and checks what comes out as
 * an ordered list of version and entries pairs. Parsing keeps the order of the headers, while the
 * latest and since queries sort by version number, newest first. A malformed version or a failing
 * loader has to surface as an exception, and the last test reads the real bundled asset.
 */
#include "kestrova/services/utils/changelog.h"

#include <gtest/gtest.h>

#include "brenk_common/error/errors.h"

namespace {

using kestrova::ChangeCategory;
using kestrova::Changelog;

// The content is captured by value, so the loader may outlive the argument. It also checks the
// requested path on every call.
kestrova::TextAssetLoader text(QString content) {
  return [content](const QString& path) {
    EXPECT_EQ(path, "assets/changelog.md");
    return content;
  };
}

QStringList versions(const Changelog& log) {
  QStringList out;
  for (const auto& [v, e] : log) out << v;
  return out;
}

TEST(ChangelogTest, ParsesHeadersAndTaggedEntries) {
  const auto log = kestrova::loadChangelog(text(
      "# Title\n- [added] before any header\n\n## 1.9.0\n- [Added] New export\n  - [removed] Old screen\n"
      "- [fixed]\n- [fixed]   \n- [improved no bracket\n   - [ FIXED ] Crash on *save*\r\nprose line\n"
      "## 1.10.0\n- [update] Rates [guide](https://kestrova.app/guide)\n## 1.9.0\n- [improved] Second list\n"));
  // File order is kept here, with 1.9.0 ahead of 1.10.0. The entry above the first header belongs
  // to no version and is dropped.
  ASSERT_EQ(versions(log), (QStringList{"1.9.0", "1.10.0"}));
  // The repeated header starts its list afresh and keeps its place.
  ASSERT_EQ(log[0].second.size(), 1);
  EXPECT_EQ(log[0].second[0], (kestrova::ChangelogEntry{ChangeCategory::improved, "Second list"}));
  EXPECT_EQ(log[1].second[0].category, ChangeCategory::update);

  // The first block is parsed alone because the repeated header above discards its entries. Of
  // four bullets two survive: the unknown tag and the bare "[fixed]" go, while the tag's case, its
  // inner spaces and the trailing carriage return are tolerated.
  const auto first = kestrova::parseChangelog("## 1.9.0\n- [Added] New export\n  - [removed] Old screen\n- [fixed]\n"
                                              "   - [ FIXED ] Crash on *save*\r\n");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(first[0].second.size(), 2);
  EXPECT_EQ(first[0].second[0], (kestrova::ChangelogEntry{ChangeCategory::added, "New export"}));
  EXPECT_EQ(first[0].second[1], (kestrova::ChangelogEntry{ChangeCategory::fixed, "Crash on *save*"}));
}

TEST(ChangelogTest, LatestAndSinceOrderNumerically) {
  const auto loader = text("## 1.9.0\n- [added] a\n## 1.10.0\n- [added] b\n## 1.2.0\n- [added] c\n## 0.9\n- [fixed] d\n");
  // Three of the four versions come back, so 0.9 is left out.
  EXPECT_EQ(versions(kestrova::getLatestChanges(loader)), (QStringList{"1.10.0", "1.9.0", "1.2.0"}));
  EXPECT_TRUE(kestrova::getChangesSince("1.10.0", loader).empty());
  // "1.2" equals 1.2.0, and the bound is exclusive, so 1.2.0 itself is not returned.
  EXPECT_EQ(versions(kestrova::getChangesSince("1.2", loader)), (QStringList{"1.10.0", "1.9.0"}));
  EXPECT_EQ(kestrova::getChangesSince("1.2", loader)[0].second[0].text, "b");
}

TEST(ChangelogTest, CompareVersionsIsNumericAndStrict) {
  EXPECT_EQ(kestrova::compareVersions("1.2", "1.2.0"), 0);
  // Compared as text, "1.10" would sort before "1.9".
  EXPECT_GT(kestrova::compareVersions("1.10", "1.9"), 0);
  EXPECT_LT(kestrova::compareVersions("1.9.9", "2"), 0);
  EXPECT_THROW(kestrova::compareVersions("1.x", "1.0"), brenk::FormatError);
  EXPECT_THROW(kestrova::compareVersions("", "1.0"), brenk::FormatError);
  EXPECT_THROW(kestrova::getLatestChanges(text("## Unreleased\n- [added] x\n")), brenk::FormatError);
  EXPECT_THROW(kestrova::loadChangelog([](const QString& p) -> QString {
                 return kestrova::loadBundledTextAsset(p + ".missing");
               }),
               brenk::Error);
}

TEST(ChangelogTest, TheBundledChangelogReads) {
  const auto log = kestrova::getLatestChanges();
  ASSERT_FALSE(log.empty());
  EXPECT_FALSE(log[0].second.isEmpty());
}

}  // namespace
