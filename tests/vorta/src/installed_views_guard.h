#pragma once

#include "vorta/screens/project/project_tabs.h"
#include "vorta/widgets/issue_detail_pane_factory.h"

namespace vortatest {

// Building the module's routes installs the project tabs and the issue pane for the whole run;
// a test that builds them holds one of these, which puts the built-in tabs back and takes the
// pane away when it goes.
class InstalledViewsGuard {
 public:
  InstalledViewsGuard() = default;
  InstalledViewsGuard(const InstalledViewsGuard&) = delete;
  InstalledViewsGuard& operator=(const InstalledViewsGuard&) = delete;
  ~InstalledViewsGuard() {
    for (const char* key : {"tab_board", "tab_flow", "tab_gantt", "tab_files"}) {
      vorta::setProjectTabFactory(QString::fromLatin1(key), {});
    }
    vorta::setIssueDetailPaneFactory({});
  }
};

}  // namespace vortatest
