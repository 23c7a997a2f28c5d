#pragma once

#include <QNetworkAccessManager>
#include <memory>

namespace brenk {

class CurlMulti;

// The program's network access manager. Plain `http://` requests without a proxy are carried out
// by libcurl (CurlReply on this manager's CurlMulti), which refuses an answer that broke off
// whatever its framing; the toolkit's own plain-HTTP path takes a chunked body cut before its last
// chunk as whole. Everything else (HTTPS, proxies, other schemes) stays with the toolkit.
class NetworkAccessManager : public QNetworkAccessManager {
 public:
  explicit NetworkAccessManager(QObject* parent = nullptr);
  ~NetworkAccessManager() override;

 protected:
  QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoingData) override;

 private:
  bool goesThroughCurl(const QUrl& url) const;

  // Made with the first plain-HTTP request; its replies hold it too.
  std::shared_ptr<CurlMulti> multi_;
};

}  // namespace brenk
