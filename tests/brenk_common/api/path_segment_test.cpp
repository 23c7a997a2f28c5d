/*
 * Checks that an id passed through pathSegment still fills exactly one segment of the path QUrl
 * sends, and that the ids "." and ".." throw ArgumentError.
 */
#include "brenk_common/api/path_segment.h"

#include <gtest/gtest.h>

#include <QUrl>

#include "brenk_common/error/errors.h"

namespace {

TEST(PathSegment, AnIdStaysOneSegmentOfTheSentPathOrIsRefused) {
  const std::vector<std::pair<QString, QString>> kept = {
      {"a/b", "/go-api/items/a%2Fb"}, {"?x", "/go-api/items/%3Fx"},   {"#y", "/go-api/items/%23y"},
      {"%2e", "/go-api/items/%252e"}, {"...", "/go-api/items/..."},   {".a", "/go-api/items/.a"},
  };
  for (const auto& [id, path] : kept) {
    // As Qt sends it: the fully encoded path of the parsed address.
    const QUrl url(QStringLiteral("http://127.0.0.1/go-api/items/") + brenk::pathSegment(id));
    EXPECT_EQ(url.path(QUrl::FullyEncoded), path) << id.toStdString();
  }
  // Escaping cannot keep these two: URL rules treat "%2e" like a bare dot, so a dot segment would
  // still be resolved away.
  for (const QString& id : {QStringLiteral("."), QStringLiteral("..")}) {
    EXPECT_THROW(brenk::pathSegment(id), brenk::ArgumentError) << id.toStdString();
  }
}

}  // namespace
