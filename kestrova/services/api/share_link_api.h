#pragma once

#include <QString>
#include <string>

#include "brenk_common/api/api_client.h"
#include "kestrova/services/api/share_link.h"

namespace kestrova {

// What tells one kind of shareable item from another: its collection in the service's paths, the
// name of its identifier in failures, and its name in operation names ("Report" gives
// "createReportShareLink") and reply descriptions.
struct ShareableKind {
  const char* collection;  // "reports"
  const char* idName;      // "report id"
  const char* itemName;    // "Report"
};

// The share links of one kind of item: a link for people with access
// ("/go-api/<collection>/<id>/share-link"), and a public link anyone holding it may open until it
// is revoked ("/go-api/<collection>/<id>/public-share-link").
template <typename Link>
class ShareLinkApi : public brenk::ApiClient {
 public:
  ShareLinkApi(std::shared_ptr<brenk::HttpClientWrapper> http, std::optional<QString> baseUrl, ShareableKind kind)
      : brenk::ApiClient(std::move(http), std::move(baseUrl)), kind_(kind) {}

  QCoro::Task<Link> createShareLink(QString id) const {
    const QString address = linkUrl(id, "share-link");
    const QString operation = operationName("create", "ShareLink");
    const std::string what = noun() + " share link";
    const brenk::HttpResponse response = co_await post(address, {}, operation);
    co_return brenk::reply::record(response, &Link::fromJson, what);
  }

  QCoro::Task<Link> createPublicShareLink(QString id) const {
    const QString address = linkUrl(id, "public-share-link");
    const QString operation = operationName("createPublic", "ShareLink");
    const std::string what = noun() + " public share link";
    const brenk::HttpResponse response = co_await post(address, {}, operation);
    co_return brenk::reply::record(response, &Link::fromJson, what);
  }

  QCoro::Task<PublicShareLinkState> getPublicShareLink(QString id) const {
    const QString address = linkUrl(id, "public-share-link");
    const QString operation = operationName("getPublic", "ShareLink");
    const std::string what = noun() + " public share link";
    const brenk::HttpResponse response = co_await get(address, operation);
    co_return brenk::reply::record(response, &PublicShareLinkState::fromJson, what);
  }

  QCoro::Task<> revokePublicShareLink(QString id) const {
    const QString address = linkUrl(id, "public-share-link");
    const QString operation = operationName("revokePublic", "ShareLink");
    co_await del(address, operation);
  }

 private:
  QString linkUrl(const QString& id, const char* link) const {
    return url({kind_.collection, brenk::PathId(id, kind_.idName), link});
  }
  QString operationName(const char* verb, const char* object) const {
    return QString::fromLatin1(verb) + QString::fromLatin1(kind_.itemName) + QString::fromLatin1(object);
  }
  std::string noun() const { return QString::fromLatin1(kind_.itemName).toLower().toStdString(); }

  ShareableKind kind_;
};

}  // namespace kestrova
