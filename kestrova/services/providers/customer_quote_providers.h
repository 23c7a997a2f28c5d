#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "brenk_common/models/customer_quote.h"
#include "brenk_common/models/message.h"
#include "brenk_common/providers/providers.h"

namespace kestrova {

// (assessment id, customer-quote id): the assessment is part of the key so that operations can
// name the holder of one assessment's quote; only the quote id goes into the request.
using CustomerQuoteKey = std::pair<QString, QString>;

// An assessment's customer quotes and one quote in full; both watch the shared client and are
// dropped when unwatched.
extern const brenk::FutureProviderFamily<QList<brenk::CustomerQuoteSummary>, QString> customerQuotesProvider;
extern const brenk::FutureProviderFamily<brenk::CustomerQuote, CustomerQuoteKey> customerQuoteDetailProvider;

// The operations of the quote screens and the create dialog: one request each through the
// shared client, read once; holders are invalidated only after the request succeeded. Every
// reply that is read must be a JSON object.

// The new quote's "uid" (a text, else the operation fails after the list was invalidated).
QCoro::Task<QString> createCustomerQuote(brenk::ProviderContainer& container, QString assessmentId, QString title,
                                         QString customerName, std::optional<QString> customerEmail,
                                         QStringList lineItemIds, std::optional<QString> notes = std::nullopt,
                                         QStringList fileIds = {}, QStringList imageIds = {});
// The customer's link ("" when absent or null).
QCoro::Task<QString> sendCustomerQuote(brenk::ProviderContainer& container, QString assessmentId, QString quoteId);
// The new revision's "uid"; read before anything is invalidated.
QCoro::Task<QString> reviseCustomerQuote(brenk::ProviderContainer& container, QString assessmentId, QString quoteId);
QCoro::Task<QString> resendCustomerQuote(brenk::ProviderContainer& container, QString assessmentId, QString quoteId);
QCoro::Task<> cancelCustomerQuote(brenk::ProviderContainer& container, QString assessmentId, QString quoteId);
// The project-management project linked to the assessment, or none.
QCoro::Task<std::optional<brenk::LinkedProjectSummary>> fetchLinkedProject(brenk::ProviderContainer& container,
                                                                          QString assessmentId);
QCoro::Task<brenk::LinkedProjectSummary> createProjectFromAssessment(brenk::ProviderContainer& container,
                                                                     QString assessmentId);

}  // namespace kestrova
