/*
 * Checks with two tables how a share reference is split into kind, id and refusal reason, and how
 * it is shortened for the log. Neither function throws for the bad input tried here: parsing
 * reports it through the invalid kind and a reason.
 */
#include <gtest/gtest.h>

#include "kestrova/services/utils/share_ref.h"

using kestrova::ShareRefTarget;

namespace {

TEST(ShareRef, PrefixesAreTriedInOrderAndCaseSensitively) {
  using Kind = ShareRefTarget::Kind;
  struct Case {
    const char* ref;
    Kind kind;
    const char* id;
    const char* reason;
  };
  // Public links carry no id, even with text after the prefix. One prefix is stripped, so
  // "record_record_x" keeps "record_x" as its id.
  const Case cases[] = {
      {"recordpub_x", Kind::publicLink, "", ""},
      {"reportpub_", Kind::publicLink, "", ""},
      {"record_abc", Kind::record, "abc", ""},
      {"record_record_x", Kind::record, "record_x", ""},
      {"report_r1", Kind::report, "r1", ""},
      {"record_", Kind::invalid, "", "record ref has empty id"},
      {"report_", Kind::invalid, "", "report ref has empty id"},
      {"", Kind::invalid, "", "unrecognised ref prefix"},
      {"Record_x", Kind::invalid, "", "unrecognised ref prefix"},
      {"recordx", Kind::invalid, "", "unrecognised ref prefix"},
  };
  for (const Case& c : cases) {
    const ShareRefTarget target = kestrova::parseShareRef(QString::fromUtf8(c.ref));
    EXPECT_EQ(target.kind, c.kind) << c.ref;
    EXPECT_EQ(target.id, QString::fromUtf8(c.id)) << c.ref;
    EXPECT_EQ(target.reason, QString::fromUtf8(c.reason)) << c.ref;
  }
}

TEST(ShareRef, TheLogNamesThePrefixAndAShortenedId) {
  // A known prefix stays whole and the id is cut to four characters plus an ellipsis.
  // "reportpub_secret" becomes "reportpub_secr…", while "r1" is short enough to stay.
  const std::pair<const char*, const char*> cases[] = {
      {"record_6f1c9a2e-77aa", "record_6f1c…"}, {"report_r1", "report_r1"}, {"reportpub_secret", "reportpub_secr…"},
      {"record_", "record_"},                   {"", "(empty)"},          {"plainsecret", "plai…"}};
  for (const auto& [ref, logged] : cases)
    EXPECT_EQ(kestrova::shareRefForLog(QString::fromUtf8(ref)), QString::fromUtf8(logged)) << ref;
}

}  // namespace
