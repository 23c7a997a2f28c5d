/*
 * Chooses for each request whether libcurl or Qt's own network code carries it out. Qt calls
 * createRequest() for get(), post() and the like; it asks goesThroughCurl() first and, for a
 * direct plain-HTTP URL, passes the redirect and time-out settings to a CurlReply on the shared
 * CurlMulti.
 */
#include "brenk_common/api/network_access_manager.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>

#include "brenk_common/api/curl_multi.h"
#include "brenk_common/api/curl_reply.h"

namespace brenk {

NetworkAccessManager::NetworkAccessManager(QObject* parent) : QNetworkAccessManager(parent) {}

NetworkAccessManager::~NetworkAccessManager() = default;

bool NetworkAccessManager::goesThroughCurl(const QUrl& url) const {
  if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) return false;
  QNetworkProxy chosen = proxy();
  // DefaultProxy means that no proxy was set on this manager, so its factory is asked, or else the
  // application-wide one. The first entry is the preferred one; an empty list counts as a direct
  // connection.
  if (chosen.type() == QNetworkProxy::DefaultProxy) {
    const QNetworkProxyQuery query(url);
    QNetworkProxyFactory* factory = proxyFactory();
    const QList<QNetworkProxy> proxies =
        factory ? factory->queryProxy(query) : QNetworkProxyFactory::proxyForQuery(query);
    chosen = proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.constFirst();
  }
  return chosen.type() == QNetworkProxy::NoProxy || chosen.type() == QNetworkProxy::DefaultProxy;
}

QNetworkReply* NetworkAccessManager::createRequest(Operation operation, const QNetworkRequest& request,
                                                   QIODevice* outgoingData) {
  if (!goesThroughCurl(request.url())) return QNetworkAccessManager::createRequest(operation, request, outgoingData);
  if (!multi_) multi_ = CurlMulti::create();
  CurlReply::Settings settings;
  const QVariant asked = request.attribute(QNetworkRequest::RedirectPolicyAttribute);
  const auto policy = asked.isValid() ? static_cast<QNetworkRequest::RedirectPolicy>(asked.toInt()) : redirectPolicy();
  settings.followRedirects = policy == QNetworkRequest::NoLessSafeRedirectPolicy;
  settings.maxRedirects = request.maximumRedirectsAllowed();
  // A positive time-out on the request wins; with 0 there and 30000 on the manager, 30000 applies.
  settings.transferTimeoutMs = request.transferTimeout() > 0 ? request.transferTimeout() : transferTimeout();
  return new CurlReply(multi_, operation, request, outgoingData, settings, this);
}

}  // namespace brenk
