#pragma once

#include <QList>
#include <memory>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/line_item.h"

namespace vorta {

// One row of My Tasks and Today's Tasks: an issue with the project it was fetched from. The
// issue records are the rows' own, apart from the projects' issue lists.
struct MyTask {
  std::shared_ptr<brenk::LineItem> issue;
  std::shared_ptr<brenk::Assessment> project;
};

using MyTaskList = QList<MyTask>;

}  // namespace vorta
