#include <gtest/gtest.h>

#include "brenk_common/models/integrations/fergus_pick_lists.h"

using namespace brenk;

namespace {

Json parseFergusPickLists(const char* text) { return json::parse(std::string_view(text)); }

}  // namespace

TEST(FergusPickLists, ReadEntriesStrictlyAndTruncateNumbers) {
  const auto ann = FergusCustomer::fromJson(parseFergusPickLists(R"({"id":12.9,"customerFullName":"Ann"})"));
  EXPECT_EQ(ann.id, 12);
  EXPECT_EQ(ann.toString(), QStringLiteral("FergusCustomer(id: 12, customerFullName: Ann, email: null, phone: null)"));
  EXPECT_EQ(json::dump(ann.toJson()), QByteArray(R"({"id":12,"customerFullName":"Ann","email":null,"phone":null})"));
  EXPECT_EQ(ann, FergusCustomer::fromJson(ann.toJson()));
  EXPECT_EQ(qHash(ann), qHash(FergusCustomer::fromJson(ann.toJson())));

  const auto site = FergusSite::fromJson(parseFergusPickLists(R"({"id":3,"name":"Depot"})"));
  EXPECT_EQ(json::dump(site.toJson()),
            QByteArray(R"({"id":3,"name":"Depot","address":null,"contactName":null,"customerId":null,)"
                       R"("companyId":null,"createdAt":null,"isArchived":null,"deletedAt":null})"));
  EXPECT_EQ(FergusSite::fromJson(parseFergusPickLists(R"({"id":3,"name":"D","createdAt":"whenever"})")).createdAt,
            QStringLiteral("whenever"));

  const auto job = FergusJob::fromJson(parseFergusPickLists(
      R"({"id":7,"jobNo":"1042","title":"Roof repair","jobType":"QUOTE","status":"Active","customerId":12,)"
      R"("createdAt":"2024-05-01T09:30:00Z","updatedAt":"2024-05-02T09:30:00Z"})"));
  EXPECT_EQ(job.displayName(), QStringLiteral("1042 - Roof repair (Active)"));
  EXPECT_EQ(json::dump(job.toJson()),
            QByteArray(R"({"id":7,"jobNo":"1042","title":"Roof repair","description":null,"jobType":"QUOTE",)"
                       R"("status":"Active","customerId":12,"siteId":null,"createdAt":"2024-05-01T09:30:00.000Z",)"
                       R"("updatedAt":"2024-05-02T09:30:00.000Z"})"));
  EXPECT_EQ(job, FergusJob::fromJson(job.toJson()));

  const char* failing[] = {
      R"({"id":"12","customerFullName":"Ann"})",
      R"({"customerFullName":"Ann"})",
      R"({"id":1,"customerFullName":"Ann","email":3})",
  };
  for (const char* text : failing) EXPECT_ANY_THROW(FergusCustomer::fromJson(parseFergusPickLists(text))) << text;
  EXPECT_ANY_THROW(FergusJob::fromJson(parseFergusPickLists(
      R"({"id":7,"jobNo":1042,"title":"R","jobType":"Q","status":"A","customerId":1,"createdAt":"2024-05-01","updatedAt":"2024-05-01"})")));
  EXPECT_ANY_THROW(FergusJob::fromJson(parseFergusPickLists(
      R"({"id":7,"jobNo":"1","title":"R","jobType":"Q","status":"A","customerId":1,"createdAt":"May","updatedAt":"2024-05-01"})")));
  EXPECT_ANY_THROW(FergusSite::fromJson(parseFergusPickLists(R"({"id":1,"name":"D","isArchived":"no"})")));
}

TEST(FergusPickLists, PagesReadTheirListKey) {
  const auto empty = FergusJobListResponse::fromJson(parseFergusPickLists(R"({"total":0,"hasMore":false})"));
  EXPECT_TRUE(empty.items->isEmpty());
  EXPECT_EQ(json::dump(empty.toJson()), QByteArray(R"({"jobs":[],"total":0,"hasMore":false})"));
  const auto page = FergusCustomerListResponse::fromJson(parseFergusPickLists(
      R"({"customers":[{"id":1,"customerFullName":"Ann"},{"id":2,"customerFullName":"Bo"}],"total":9,"hasMore":true})"));
  EXPECT_EQ(page.items->size(), 2);
  EXPECT_EQ(page.toString(),
            QStringLiteral("FergusCustomerListResponse(items: [FergusCustomer(id: 1, customerFullName: Ann, email: null, "
                           "phone: null), FergusCustomer(id: 2, customerFullName: Bo, email: null, phone: null)], "
                           "total: 9, hasMore: true)"));
  EXPECT_EQ(page, page);
  EXPECT_FALSE(page == FergusCustomerListResponse::fromJson(page.toJson()));  // another list object
  const char* failing[] = {R"({"hasMore":false})", R"({"total":"3","hasMore":false})", R"({"total":3})",
                           R"({"sites":[1],"total":1,"hasMore":false})",
                           R"({"sites":[{"id":1}],"total":1,"hasMore":false})"};
  for (const char* text : failing)
    EXPECT_ANY_THROW(FergusSiteListResponse::fromJson(parseFergusPickLists(text))) << text;
}
