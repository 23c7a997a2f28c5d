#pragma once

#include "kestrova/services/api/share_link_api.h"

namespace kestrova {

// Share links of a voice record: a link for people with access, and a public link anyone holding
// it may open until it is revoked.
class RecordsShareApi : public ShareLinkApi<RecordShareLink> {
 public:
  explicit RecordsShareApi(std::shared_ptr<brenk::HttpClientWrapper> http,
                           std::optional<QString> baseUrl = std::nullopt)
      : ShareLinkApi(std::move(http), std::move(baseUrl), {"records", "record id", "Record"}) {}
};

}  // namespace kestrova
