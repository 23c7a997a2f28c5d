/*
 * Swaps widgets in and out of a host's layout so that one is current at a time. Loading, error and
 * filtered views all go through show(), which retires the old widget and records the state name
 * that showLoading() reads to decide whether it may replace the view. The host needs a layout
 * before the first show().
 */
#include "vorta/screens/project/tabs/tab_body.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"

namespace vorta {

void TabBody::show(QWidget* body, const QString& state) {
  // Passing the current body again skips the deletion, so it stays alive and just takes the new
  // state.
  if (current_ && current_ != body) {
    current_->hide();
    current_->deleteLater();
  }
  current_ = body;
  host_.layout()->addWidget(body);
  body->show();
  state_ = state;
}

void TabBody::showLoading() {
  if (current_ && state_ != QLatin1String("loading") && state_ != QLatin1String("error")) return;
  auto* holder = new QWidget(&host_);
  auto* layout = new QVBoxLayout(holder);
  layout->addWidget(new brenk::ProgressRing(32, 3, brenk::themeFor(&host_).colorScheme.primary, holder), 0,
                    Qt::AlignCenter);
  show(holder, QStringLiteral("loading"));
}

void TabBody::showError(const QString& text, const QString& name) {
  auto* label = new QLabel(text, &host_);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  show(label, QStringLiteral("error"));
}

FilteredIssuesView* TabBody::showFilteredIssues(const IssueRecords& issues, FilteredIssuesView::BodyBuilder builder,
                                                const QString& state) {
  if (filtered_ && current_ == filtered_) {
    // `builder` is not used on this path.
    filtered_->setIssues(issues);
    state_ = state;
    return filtered_.data();
  }
  auto* view = new FilteredIssuesView(issues, std::move(builder), &host_);
  filtered_ = view;
  show(view, state);
  return view;
}

}  // namespace vorta
