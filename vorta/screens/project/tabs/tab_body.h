#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "vorta/utils/task_filters.h"
#include "vorta/widgets/filtered_issues_view.h"

namespace vorta {

// The one view a project tab shows in its layout, and the name of what it shows ("loading",
// "error", "list", ...). A view that gives way is hidden at once and deleted later, so a signal
// of it may still be running.
class TabBody {
 public:
  explicit TabBody(QWidget& host) : host_(host) {}

  // Shows `body` in place of the current view.
  void show(QWidget* body, const QString& state);
  // A progress ring in the middle: "loading". While a list or another page of content is on show
  // (not the loading or error page) it stays, with what the user set in it, until the new value
  // comes: a reload never throws the shown view away.
  void showLoading();
  // `text` centred and wrapped, in a label named `name`: "error".
  void showError(const QString& text, const QString& name);
  // The issues under the task filters: the filtered view on show takes the new list; otherwise a
  // new one shows whose body `builder` makes from the filtered issues.
  FilteredIssuesView* showFilteredIssues(const IssueRecords& issues, FilteredIssuesView::BodyBuilder builder,
                                         const QString& state);

  QWidget* current() const { return current_.data(); }
  // Whether `view` is the one on show (a view that gave way may still wait for its deletion).
  bool isShowing(const QWidget* view) const { return view && current_ == view; }
  const QString& state() const { return state_; }
  // The last filtered view made, until it is deleted.
  FilteredIssuesView* filtered() const { return filtered_.data(); }

 private:
  QWidget& host_;
  QPointer<QWidget> current_;
  QPointer<FilteredIssuesView> filtered_;
  QString state_;
};

}  // namespace vorta
