#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "vorta/widgets/issue_card.h"

namespace vorta {

// Builds the side pane that shows one issue beside a task list: issue id, project id, the close
// action and the parent. Installed once by the issue detail's code; while none is installed,
// the lists open a clicked issue on its route whatever the window's width.
using IssueDetailPaneFactory = std::function<QWidget*(const TaskViewEnv& env, const QString& issueId,
                                                      const QString& projectId, std::function<void()> close,
                                                      QWidget* parent)>;

void setIssueDetailPaneFactory(IssueDetailPaneFactory factory);
const IssueDetailPaneFactory& issueDetailPaneFactory();

}  // namespace vorta
