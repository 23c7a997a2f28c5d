#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// Entries of the Fergus pick-lists (customers, sites, jobs) and one page of each. Values compared
// field by field; numbers arrive as JSON numbers and are truncated toward zero.

struct FergusCustomer {
  qint64 id = 0;
  QString customerFullName;
  std::optional<QString> email;
  std::optional<QString> phone;

  static FergusCustomer fromJson(const Json& json);
  Json toJson() const;  // unset fields as null
  QString toString() const;
  friend bool operator==(const FergusCustomer&, const FergusCustomer&) = default;
};

struct FergusSite {
  qint64 id = 0;
  QString name;
  std::optional<QString> address;
  std::optional<QString> contactName;
  std::optional<qint64> customerId;
  std::optional<qint64> companyId;
  std::optional<QString> createdAt;  // as received
  std::optional<bool> isArchived;
  std::optional<QString> deletedAt;  // as received

  static FergusSite fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;
  friend bool operator==(const FergusSite&, const FergusSite&) = default;
};

struct FergusJob {
  qint64 id = 0;
  QString jobNumber;  // "jobNo"
  QString title;
  std::optional<QString> description;
  QString jobType;
  QString status;
  qint64 customerId = 0;
  std::optional<qint64> siteId;
  DateTime createdAt;
  DateTime updatedAt;

  static FergusJob fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;
  // "1042 - Roof repair (Active)", the label in the job picker
  QString displayName() const;
  friend bool operator==(const FergusJob&, const FergusJob&) = default;
};

// One page; pages compare their item lists by identity, not element by element.
template <typename Entry>
struct FergusPage {
  std::shared_ptr<const QList<Entry>> items = std::make_shared<const QList<Entry>>();
  qint64 total = 0;  // matches on the Fergus side
  bool hasMore = false;

  friend bool operator==(const FergusPage& a, const FergusPage& b) {
    return a.items == b.items && a.total == b.total && a.hasMore == b.hasMore;
  }
};

struct FergusCustomerListResponse : FergusPage<FergusCustomer> {
  static FergusCustomerListResponse fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;
};
struct FergusSiteListResponse : FergusPage<FergusSite> {
  static FergusSiteListResponse fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;
};
struct FergusJobListResponse : FergusPage<FergusJob> {
  static FergusJobListResponse fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;
};

size_t qHash(const FergusCustomer& value, size_t seed = 0);
size_t qHash(const FergusSite& value, size_t seed = 0);
size_t qHash(const FergusJob& value, size_t seed = 0);

}  // namespace brenk
