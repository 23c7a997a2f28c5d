/*
 * Turns the options collected by an export panel into what is sent: a CSV download address, or a
 * typed request for a connected service. For a service, sendServiceExport builds the request with
 * exportRequestFor and awaits the reply from the integrations controller. For CSV, csvExportUrl
 * makes the address, and csvExportFileName reads a file name from the reply's header. Apart from
 * constant lists and one compiled pattern, no state is kept between calls.
 */
#include "kestrova/screens/assessments/export/export_requests.h"

#include <QRegularExpression>
#include <QUrl>

#include "brenk_common/api/service_url.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/models/integrations/fergus.h"
#include "brenk_common/models/integrations/myob.h"
#include "brenk_common/models/integrations/quickbooks.h"
#include "brenk_common/models/integrations/xero.h"
#include "kestrova/services/providers/integrations_provider.h"

namespace kestrova {

namespace {

// A missing key and an invalid or null variant all give nullopt, which leaves the request's field
// unset.
std::optional<QString> exportOptionText(const ExportOptions& options, const char* key) {
  const auto found = options.constFind(QLatin1String(key));
  if (found == options.constEnd() || !found->isValid() || found->isNull()) return std::nullopt;
  return found->toString();
}

}  // namespace

// Built once on first use and kept, so the returned reference stays valid. A renamed column has to
// be changed in defaultCsvExportColumns too.
const QStringList& csvExportColumns() {
  static const QStringList columns{QStringLiteral("Name"),       QStringLiteral("Type"),     QStringLiteral("Quantity"),
                                   QStringLiteral("Unit"),       QStringLiteral("Unit Price"), QStringLiteral("Margin"),
                                   QStringLiteral("Discount"),   QStringLiteral("Total Cost"), QStringLiteral("Source")};
  return columns;
}

// The full list without "Margin" and "Discount".
const QStringList& defaultCsvExportColumns() {
  static const QStringList columns{QStringLiteral("Name"),       QStringLiteral("Type"),       QStringLiteral("Quantity"),
                                   QStringLiteral("Unit"),       QStringLiteral("Unit Price"), QStringLiteral("Total Cost"),
                                   QStringLiteral("Source")};
  return columns;
}

QString csvExportUrl(const QString& assessmentId, const ExportOptions& options) {
  const QString path =
      brenk::apiUrl({"assessments", brenk::PathId(assessmentId, "assessment id"), "line-items-csv"});
  QStringList columns;
  // Each name is encoded before joining, so a comma inside a name becomes %2C and cannot be taken
  // for a separator. "Unit Price" and "Type" give ?columns=Unit%20Price,Type; a missing option
  // gives an empty list and a bare "?columns=".
  for (const QString& name : options.value(QStringLiteral("columns")).toStringList()) {
    columns << QString::fromLatin1(QUrl::toPercentEncoding(name));
  }
  const bool hide = options.value(QStringLiteral("hideLeafItems")).toBool();
  return path + QStringLiteral("?columns=") + columns.join(QLatin1Char(',')) + QStringLiteral("&hideLeafItems=") +
         (hide ? QStringLiteral("true") : QStringLiteral("false"));
}

QString csvExportFileName(const QString& contentDisposition) {
  const QString fallback = QStringLiteral("lineitems_export.csv");
  // Needs at least one character after the optional quote, so filename="" does not match and the
  // fallback is used.
  static const QRegularExpression pattern(QStringLiteral("filename=\"?([^\"]+)"));
  const QRegularExpressionMatch match = pattern.match(contentDisposition);
  if (!match.hasMatch()) return fallback;
  QString name = match.captured(1);
  // Both kinds of slash count as folder separators on every platform: a/b\report.csv has them at 1
  // and 3, so the cut at 3 leaves report.csv.
  const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  if (cut >= 0) name = name.mid(cut + 1);
  QString bare;
  for (const QChar c : name) {
    if (c.category() != QChar::Other_Control) bare += c;
  }
  // Trimmed after the control characters are gone, since removing them can leave blanks at the
  // ends. The rest may be empty, as for "folder/", and "." or ".." would name a folder.
  bare = bare.trimmed();
  if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String("..")) return fallback;
  return bare;
}

// The key picks the concrete request type, and the caller sees just the shared base. Options the
// chosen service has no field for are ignored, so groupBy has an effect for quickbooks and myob
// but not for xero or fergus.
std::shared_ptr<const brenk::ExportRequest> exportRequestFor(const QString& serviceKey, const QString& assessmentId,
                                                             const ExportOptions& options) {
  if (serviceKey == QLatin1String("xero")) {
    auto request = std::make_shared<brenk::XeroExportRequest>();
    request->assessmentId = assessmentId;
    request->contactId = exportOptionText(options, "contactId");
    request->accountCode = exportOptionText(options, "accountCode");
    request->taxType = exportOptionText(options, "taxType");
    return request;
  }
  if (serviceKey == QLatin1String("quickbooks")) {
    auto request = std::make_shared<brenk::QuickBooksExportRequest>();
    request->assessmentId = assessmentId;
    request->customerId = exportOptionText(options, "customerId");
    request->itemId = exportOptionText(options, "itemId");
    request->taxCodeRef = exportOptionText(options, "taxCodeRef");
    request->groupBy = exportOptionText(options, "groupBy");
    return request;
  }
  if (serviceKey == QLatin1String("myob")) {
    auto request = std::make_shared<brenk::MyobExportRequest>();
    request->assessmentId = assessmentId;
    request->customerUid = exportOptionText(options, "customerUid");
    request->accountUid = exportOptionText(options, "accountUid");
    request->taxCodeUid = exportOptionText(options, "taxCodeUid");
    request->groupBy = exportOptionText(options, "groupBy");
    return request;
  }
  if (serviceKey == QLatin1String("fergus")) {
    auto request = std::make_shared<brenk::FergusExportRequest>();
    request->assessmentId = assessmentId;
    request->customerId = exportOptionText(options, "customerId");
    request->siteId = exportOptionText(options, "siteId");
    request->jobId = exportOptionText(options, "jobId");
    return request;
  }
  throw brenk::ArgumentError(QStringLiteral("no export request for ") + serviceKey);
}

// The texts and options are taken by value so that the coroutine owns them while it waits; the
// container is a reference and must outlive the call.
QCoro::Task<std::shared_ptr<const brenk::ExportResponse>> sendServiceExport(brenk::ProviderContainer& container,
                                                                            QString serviceKey,
                                                                            std::optional<QString> instanceId,
                                                                            QString assessmentId, ExportOptions options) {
  const std::shared_ptr<const brenk::ExportRequest> request = exportRequestFor(serviceKey, assessmentId, options);
  IntegrationsController& controller = container.notifier(integrationsControllerProvider);
  // An empty id goes the integration's own way: splitExportTargetValue turns "xero:" into "xero"
  // with an empty id, which names no instance.
  if (instanceId && !instanceId->isEmpty()) {
    QCoro::Task<std::shared_ptr<const brenk::ExportResponse>> sending =
        controller.exportViaInstance(serviceKey, *instanceId, request);
    std::shared_ptr<const brenk::ExportResponse> reply = co_await std::move(sending);
    co_return reply;
  }
  QCoro::Task<std::shared_ptr<const brenk::ExportResponse>> sending = controller.exportViaIntegration(serviceKey, request);
  std::shared_ptr<const brenk::ExportResponse> reply = co_await std::move(sending);
  co_return reply;
}

}  // namespace kestrova
