#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/utils/date_time.h"

// What a property's own page shows, without widgets: the header's cost and dates, the history
// list and its texts, and the documents' names, dates and kinds.
namespace kestrova::properties {

// Tab labels of the property page: wide switcher and narrow bottom bar.
QString propertyDetailTabLabel(int index, bool compact);

// "$12,346": a dollar sign, no decimals, thousands grouped by commas; none reads "$0".
QString totalCostText(std::optional<double> cost);
// "Mar 5, 2025", or "Not available".
QString headerDateText(const std::optional<brenk::DateTime>& date);

// Where the property's assessments stand, as its header says: none at all, the newest still
// open, or the newest finished (completed or approved).
enum class PropertyAssessmentState { none, pending, completed };
PropertyAssessmentState propertyAssessmentState(const brenk::Property& property);
// "No assessments yet", "Pending Assessment", "Assessment Completed".
QString propertyAssessmentStateLabel(PropertyAssessmentState state);
// Under "Last Assessment": the property's last update, or "Not available" while it has no
// assessment at all.
QString lastAssessmentText(const brenk::Property& property);

// The property's assessments and those of its claims, each id once (the first place kept, the
// later record), newest created first (none created counts as 1 January 1970, local time).
QList<std::shared_ptr<brenk::Assessment>> assessmentHistory(const brenk::Property& property);
// "Completed", "Pending", ...; "Unknown" without a status.
QString assessmentStatusLabel(const std::optional<brenk::ProcessingStatus>& status);
// "Mar 05, 2025" of the creation, else of the inspection, else "Unknown date".
QString assessmentDateText(const brenk::Assessment& assessment);
// "€1500" (the symbol, else "$", and the value rounded, halves up), or "N/A" for no value, zero
// or less.
QString assessmentValueText(const brenk::Assessment& assessment);
// Where an assessment opens: "/assessments/tender/<id>" for a document-based one, else
// "/assessments/<id>".
QString assessmentLocation(const brenk::Assessment& assessment);

// The last "/"-separated segment of the key (the whole key without one).
QString documentFileName(const brenk::S3Object& document);
// "Uploaded on March 5, 2025", or "Upload date unknown".
QString documentUploadDateText(const brenk::S3Object& document);
enum class DocumentIcon { document, image, spreadsheet, video, file };
DocumentIcon documentIcon(const std::optional<QString>& contentType);

}  // namespace kestrova::properties
