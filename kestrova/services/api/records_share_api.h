#pragma once

#include "kestrova/services/api/api_client.h"
#include "kestrova/services/api/share_link.h"

namespace kestrova {

// Share links of a voice record: a link for people with access, and a public link anyone holding
// it may open until it is revoked.
class RecordsShareApi : public ApiClient {
 public:
  using ApiClient::ApiClient;

  QCoro::Task<RecordShareLink> createShareLink(QString recordId) const;
  QCoro::Task<RecordShareLink> createPublicShareLink(QString recordId) const;
  QCoro::Task<PublicShareLinkState> getPublicShareLink(QString recordId) const;
  QCoro::Task<> revokePublicShareLink(QString recordId) const;
};

}  // namespace kestrova
