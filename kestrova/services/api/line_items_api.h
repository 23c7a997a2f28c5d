#pragma once

#include <QList>

#include "brenk_common/models/line_item.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// Line items of an assessment's scope: created and deleted one at a time, linked to measurement
// annotations. Changes go through `LineItemEditService`.
class LineItemsApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  QCoro::Task<brenk::LineItem> create(brenk::Json fields) const;
  QCoro::Task<> remove(QString lineItemId) const;
  // The reply's "linked" flag (false when missing or null). Any success status counts: the link
  // has been made whether the service answers 200 or 201.
  QCoro::Task<bool> linkAnnotation(QString lineItemId, QString annotationId) const;
  QCoro::Task<bool> unlinkAnnotation(QString lineItemId, QString annotationId) const;
  // The scope as a tree reply object ("allItems", "headerGroups", totals). Only 200 is a reply;
  // another success status fails with "Failed to fetch line items tree: <status> <body>".
  QCoro::Task<brenk::Json> getLineItemsTree(QString assessmentId) const;
  // The reply object of the cheap fingerprint ("count", "totalCost"). Only 200 is a reply;
  // another success status fails with "Failed to fetch fingerprint: <status>".
  QCoro::Task<brenk::Json> getLineItemsFingerprint(QString assessmentId) const;
};

// The batch edit: partial changes of any number of line items in one request, instrumented
// (timed, logged, failures reported once and raised again).
class LineItemEditService : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // Sends the text of {"items": changes}; yields the reply's "items" (an empty list when the
  // reply is no object, or "items" is missing or null).
  QCoro::Task<QList<brenk::Json>> batchEditLineItems(QList<brenk::Json> changes) const;
};

}  // namespace kestrova
