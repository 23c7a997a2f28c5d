/*
 * Checks how a line item citation is built from a "citation:" link, which targets it reports, and
 * how it converts to and from JSON. The first test encodes parameters into a link, parses it with
 * fromDeepLink and then passes the result through toJson and fromJson, so link decoding and JSON
 * must agree on the same fields. The second pins the parsing rules on raw links, including
 * rejected ones. The third starts from JSON and covers blank ids, fractional numbers, web
 * addresses and values of the wrong kind.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "brenk_common/models/line_item_citation.h"

using namespace brenk;

TEST(LineItemCitation, LinksRoundTripThroughQueryEncoding) {
  struct Case {
    // The values hold characters with a meaning of their own in a query, such as &, =, #, + and %,
    // plus spaces and non-ASCII letters.
    QList<std::pair<QString, QString>> params;  // written with QUrlQuery, read back by fromDeepLink
  } cases[] = {
      {{{"type", "measurement"}, {"file", "f-1"}, {"page", "3"}, {"annotation", "an 1"}, {"lineItem", "li/2"}}},
      {{{"type", "web_url"}, {"url", "https://example.com/a?b=c&d=e#frag"}}},
      {{{"image", "img+plus"}, {"file", "naïve résumé.pdf"}, {"annotation", "50%"}}},
  };
  for (const auto& c : cases) {
    QUrlQuery query;
    for (const auto& [k, v] : c.params) {
      // Encoding comes first so that delimiters inside a value survive: "img+plus" becomes
      // "img%2Bplus". A bare plus would be read back as a space, as the next test shows.
      QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(v));
      query.addQueryItem(k, encoded);
    }
    QUrl url(QStringLiteral("citation://open"));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    // The link goes through its text form and is parsed again, so the test sees what a reader of
    // the written link would see.
    const auto cit = LineItemCitation::fromDeepLink(QUrl(url.toString(QUrl::FullyEncoded)), QStringLiteral("Label"));
    ASSERT_TRUE(cit.has_value()) << url.toString().toStdString();
    // Gives nullopt for a parameter the case doesn't list, so the expectations below also prove
    // that absent parameters leave their fields unset.
    auto value = [&](const char* key) -> std::optional<QString> {
      for (const auto& [k, v] : c.params) {
        if (k == QLatin1String(key)) return v;
      }
      return std::nullopt;
    };
    EXPECT_EQ(cit->type, value("type"));
    EXPECT_EQ(cit->fileId, value("file"));
    EXPECT_EQ(cit->annotationId, value("annotation"));
    EXPECT_EQ(cit->imageId, value("image"));
    EXPECT_EQ(cit->lineItemId, value("lineItem"));
    EXPECT_EQ(cit->sourceUrl, value("url"));
    EXPECT_EQ(cit->label, QStringLiteral("Label"));
    EXPECT_EQ(cit->pageNumber.has_value(), value("page").has_value());
    // A citation made from a link is written without "id".
    EXPECT_FALSE(cit->toJson().contains("id"));
    // Equality holds even though "id" was left out, because a missing id reads back as the same
    // empty string.
    EXPECT_EQ(LineItemCitation::fromJson(cit->toJson()), *cit);
  }
}

// The scheme must match as a whole but in either case, host and path are ignored, and a link
// without a query is still a citation. With a repeated parameter the last one wins, and a page
// that isn't a number is left unset without rejecting the link.
TEST(LineItemCitation, LinkParsingRules) {
  struct Case {
    const char* link;
    const char* label;
    bool isCitation;
    std::optional<QString> type;
    std::optional<qint64> page;
    // Expected label: a blank one becomes unset, while "  padded  " keeps its spaces.
    std::optional<QString> label_;
    std::optional<QString> file;
  } cases[] = {
      {"citation:?type=a+b&page=4&file=x", "L", true, QStringLiteral("a b"), 4, QStringLiteral("L"), QStringLiteral("x")},
      {"CITATION://x/y?type=t&type=last&page=two&file=f%2Bg", " ", true, QStringLiteral("last"), std::nullopt,
       std::nullopt, QStringLiteral("f+g")},
      {"citation:nothing", "  padded  ", true, std::nullopt, std::nullopt, QStringLiteral("  padded  "), std::nullopt},
      {"https://example.com/?type=t", "L", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"citationx:?type=t", "L", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto cit = LineItemCitation::fromDeepLink(QUrl(QString::fromLatin1(c.link)), QString::fromLatin1(c.label));
    ASSERT_EQ(cit.has_value(), c.isCitation) << c.link;
    if (!cit) continue;
    EXPECT_EQ(cit->type, c.type) << c.link;
    EXPECT_EQ(cit->pageNumber, c.page) << c.link;
    EXPECT_EQ(cit->label, c.label_) << c.link;
    EXPECT_EQ(cit->fileId, c.file) << c.link;
    EXPECT_EQ(cit->id, QString());
    EXPECT_FALSE(cit->excerpt.has_value());
  }
}

TEST(LineItemCitation, TargetsAndJson) {
  const auto c = LineItemCitation::fromJson(json::parse(std::string_view(
      R"({"id":"c","fileId":"   ","imageId":"i","annotationId":"","lineItemId":" l ","pageNumber":2.9,"chunkNumber":-1.5})")));
  // An id made up of spaces doesn't count as a target, yet the JSON below still writes it
  // unchanged.
  EXPECT_FALSE(c.hasDocumentTarget());
  EXPECT_TRUE(c.hasImageTarget());
  EXPECT_FALSE(c.hasAnnotationTarget());
  EXPECT_TRUE(c.hasLineItemTarget());
  // Fractions are cut towards zero: 2.9 gives 2 and -1.5 gives -1, where rounding down would give
  // -2.
  EXPECT_EQ(c.pageNumber, 2);
  EXPECT_EQ(c.chunkNumber, -1);
  EXPECT_EQ(json::dump(c.toJson()),
            QByteArray(R"({"id":"c","fileId":"   ","pageNumber":2,"imageId":"i","annotationId":"","lineItemId":" l ","chunkNumber":-1})"));

  struct External {
    std::optional<QString> url;
    bool expected;
  } externals[] = {
      {std::nullopt, false},
      {QStringLiteral("example.com/page"), false},
      {QStringLiteral("ftp://example.com/file"), false},
      {QStringLiteral("https:///path-only"), false},
      {QStringLiteral("mailto:a@b.c"), false},
      {QStringLiteral("  https://EXAMPLE.COM/x  "), true},
      {QStringLiteral("HTTP://example.com"), true},
  };
  for (const auto& e : externals) {
    LineItemCitation cit;
    cit.sourceUrl = e.url;
    EXPECT_EQ(cit.hasExternalTarget(), e.expected) << e.url.value_or("none").toStdString();
  }
  // Optional fields may be absent, but a value of the wrong kind fails the read instead of being
  // dropped.
  EXPECT_ANY_THROW(LineItemCitation::fromJson(json::parse(std::string_view(R"({"label":3})"))));
  EXPECT_ANY_THROW(LineItemCitation::fromJson(json::parse(std::string_view(R"({"confidence":"high"})"))));
}
