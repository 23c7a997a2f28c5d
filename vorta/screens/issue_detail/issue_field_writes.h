#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/utils/date_range_edit.h"

namespace vorta {

// The writes of one issue's page, each through the issue's detail holder. They touch no view
// after their picker closed, so they may outlive the page; failures reach the caller.
struct IssueWriteTarget {
  brenk::ProviderContainer* container;
  QString issueId;
};

// A picked status that differs from the present one is written.
QCoro::Task<> pickStatus(QWidget* anchor, IssueWriteTarget target, std::optional<brenk::ProcessingStatus> current);
// A new priority is written; clearing a present one removes it.
QCoro::Task<> pickPriority(QWidget* anchor, IssueWriteTarget target, std::optional<QString> current);
// A picked type that differs from the present one is written.
QCoro::Task<> pickType(QWidget* anchor, IssueWriteTarget target, brenk::LineItemType current,
                       std::optional<brenk::LineItemType> parent);
// The difference of the picked assignees is written; the picked list shows at once and the
// previous one comes back when the write fails. After it, the issue and the task lists reload.
QCoro::Task<> pickAssignees(QWidget* anchor, IssueWriteTarget target, std::shared_ptr<brenk::LineItem> issue);
// The dates an editor result changed; nothing for an empty payload.
QCoro::Task<> saveDates(IssueWriteTarget target, DateRangeEditResult result);
// "Task dates" for the two dates, then `saveDates` of a changed result.
QCoro::Task<> editDates(QWidget* anchor, IssueWriteTarget target, std::optional<brenk::DateTime> start,
                        std::optional<brenk::DateTime> end);

}  // namespace vorta
