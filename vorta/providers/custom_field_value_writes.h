#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/json.h"

namespace vorta {

// Saving one custom field value of an issue: a value sets the field, none removes its key, and
// the issue's whole "customFieldValues" text is sent as {"customFieldValues": text}. The saves
// of one issue run one at a time, each computing its text from the issue as the previous save
// left it, so quick edits of several fields all reach the service. Failures reach the caller.

// Through the issue's detail holder (the issue as that holder has it when the save's turn comes).
QCoro::Task<> saveIssueDetailFieldValue(brenk::ProviderContainer& container, QString issueId, QString fieldId,
                                        std::optional<brenk::Json> value);
// Through the project's issue list, for the given record (which the reply updates in place).
QCoro::Task<> saveIssueListFieldValue(brenk::ProviderContainer& container, QString projectId,
                                      std::shared_ptr<brenk::LineItem> issue, QString fieldId,
                                      std::optional<brenk::Json> value);

// The new "customFieldValues" text of `issue` after setting (value) or removing (none) a field.
QString customFieldValuesAfter(const brenk::LineItem& issue, const QString& fieldId,
                               const std::optional<brenk::Json>& value);

}  // namespace vorta
