/*
 * Creates, reads and revokes share links of a record, with one request per call. The public link
 * has a single address used with three methods: POST creates it, GET reads its state and DELETE
 * revokes it. The ordinary link has its own address and just a create call here.
 */
#include "kestrova/services/api/records_share_api.h"

using namespace brenk;

namespace kestrova {

QCoro::Task<RecordShareLink> RecordsShareApi::createShareLink(QString recordId) const {
  const QString address = url({"records", PathId(recordId, "record id"), "share-link"});
  const HttpResponse response = co_await post(address, {}, QStringLiteral("createRecordShareLink"));
  co_return reply::record(response, &RecordShareLink::fromJson, "record share link");
}

QCoro::Task<RecordShareLink> RecordsShareApi::createPublicShareLink(QString recordId) const {
  const QString address = url({"records", PathId(recordId, "record id"), "public-share-link"});
  const HttpResponse response = co_await post(address, {}, QStringLiteral("createPublicRecordShareLink"));
  co_return reply::record(response, &RecordShareLink::fromJson, "record public share link");
}

// Answers a PublicShareLinkState, not a RecordShareLink, so the caller gets the active flag and
// can see that there is no link: `link` is then unset, where RecordShareLink would hold "".
QCoro::Task<PublicShareLinkState> RecordsShareApi::getPublicShareLink(QString recordId) const {
  const QString address = url({"records", PathId(recordId, "record id"), "public-share-link"});
  const HttpResponse response = co_await get(address, QStringLiteral("getPublicRecordShareLink"));
  co_return reply::record(response, &PublicShareLinkState::fromJson, "record public share link");
}

QCoro::Task<> RecordsShareApi::revokePublicShareLink(QString recordId) const {
  const QString address = url({"records", PathId(recordId, "record id"), "public-share-link"});
  co_await del(address, QStringLiteral("revokePublicRecordShareLink"));
}

}  // namespace kestrova
