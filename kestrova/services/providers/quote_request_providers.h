#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/models/quote_request.h"
#include "brenk_common/models/quote_request_summary.h"
#include "brenk_common/providers/providers.h"

namespace kestrova {

// The answer of the invitation operations: the address the contractor opens to submit a quote.
// "link" and "contractorQuoteUID" must be texts when present; only the link is kept (absent or
// null: "").
struct ContractorInvite {
  QString link;
  static ContractorInvite fromJson(const brenk::Json& json);
};

// An assessment's quote requests (GET ".../assessments/{id}/quote-requests") and one request in
// full. Both watch the shared client, so they load again when it is replaced; members are
// dropped when unwatched.
extern const brenk::FutureProviderFamily<QList<brenk::QuoteRequestSummary>, QString> quoteRequestsProvider;
extern const brenk::FutureProviderFamily<brenk::QuoteRequest, QString> quoteRequestDetailProvider;

// The operations of the quote screens. Each reads the shared client once, sends one request and,
// only once it succeeded, invalidates the holders whose content it changed. Failures (the
// wrapper's ApiError, a reply of the wrong shape) reach the caller; a failed request invalidates
// nothing.

// Gives the new request made locally from the reply's "uid" (empty when absent): status open,
// both dates now, no lists.
QCoro::Task<brenk::QuoteRequest> createQuoteRequest(brenk::ProviderContainer& container, QString assessmentId,
                                                   QString title, QStringList lineItemIds,
                                                   std::optional<QString> notes = std::nullopt,
                                                   QStringList fileIds = {}, QStringList imageIds = {});
QCoro::Task<> updateQuoteRequestAttachments(brenk::ProviderContainer& container, QString quoteRequestId,
                                            QStringList fileIds, QStringList imageIds);
QCoro::Task<> deleteQuoteRequest(brenk::ProviderContainer& container, QString assessmentId, QString quoteRequestId);
QCoro::Task<> closeQuoteRequest(brenk::ProviderContainer& container, QString assessmentId, QString quoteRequestId);
QCoro::Task<ContractorInvite> addContractorToQuoteRequest(brenk::ProviderContainer& container,
                                                          QString quoteRequestId, QString name,
                                                          std::optional<QString> email = std::nullopt);
QCoro::Task<> removeContractor(brenk::ProviderContainer& container, QString assessmentId, QString contractorQuoteId,
                               QString quoteRequestId);
QCoro::Task<ContractorInvite> resendContractorInvite(brenk::ProviderContainer& container, QString contractorQuoteId);
QCoro::Task<ContractorInvite> getContractorInviteLink(brenk::ProviderContainer& container, QString contractorQuoteId);
// Writes the contractor's prices into the assessment's line items on the service; then the
// assessment's quote requests, this request and the line-item tree load again and the line-items
// change counter is raised.
QCoro::Task<> applyContractorQuote(brenk::ProviderContainer& container, QString assessmentId,
                                   QString contractorQuoteId, QString quoteRequestId);

}  // namespace kestrova
