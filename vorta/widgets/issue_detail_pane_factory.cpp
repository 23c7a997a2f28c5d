/*
 * Keeps one process-wide pane factory in a function-local static, built empty on first use and
 * replaced whole by the setter.
 */
#include "vorta/widgets/issue_detail_pane_factory.h"

namespace vorta {

namespace {
IssueDetailPaneFactory& installed() {
  static IssueDetailPaneFactory factory;
  return factory;
}
}  // namespace

void setIssueDetailPaneFactory(IssueDetailPaneFactory factory) { installed() = std::move(factory); }

const IssueDetailPaneFactory& issueDetailPaneFactory() { return installed(); }

}  // namespace vorta
