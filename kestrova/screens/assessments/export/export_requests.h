#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "brenk_common/models/integrations/integration_settings.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/export/export_options.h"

namespace kestrova {

// The columns the CSV export offers, in display order, and the ones ticked at first (in order).
const QStringList& csvExportColumns();
const QStringList& defaultCsvExportColumns();

// The address of the CSV of an assessment's line items for the CSV panel's options: the
// assessment id as one encoded path segment; each column name percent-encoded on its own (a
// blank as %20) and the names joined with literal commas; "hideLeafItems" true or false.
QString csvExportUrl(const QString& assessmentId, const ExportOptions& options);

// The file name the save dialog proposes for a CSV reply's "content-disposition" value: the
// text after the first `filename=` (one opening double quote skipped) up to the next double
// quote or the end, reduced to a bare file name (no folder part, no control characters);
// "lineitems_export.csv" when nothing usable is there.
QString csvExportFileName(const QString& contentDisposition);

// The export request of a service key ("xero", "myob", "quickbooks", "fergus") for the
// collected options, each taken as text and left unset when absent. Raises ArgumentError for
// another key.
std::shared_ptr<const brenk::ExportRequest> exportRequestFor(const QString& serviceKey, const QString& assessmentId,
                                                             const ExportOptions& options);

// Sends the export of a service key with the collected options through the integrations state:
// through the instance's path for a non-empty instance id, else through the integration's own.
// The reply is the service's, whatever its success flag says; failures are raised.
QCoro::Task<std::shared_ptr<const brenk::ExportResponse>> sendServiceExport(brenk::ProviderContainer& container,
                                                                            QString serviceKey,
                                                                            std::optional<QString> instanceId,
                                                                            QString assessmentId, ExportOptions options);

}  // namespace kestrova
