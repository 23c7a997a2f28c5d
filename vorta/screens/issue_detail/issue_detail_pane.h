#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"

class QVBoxLayout;

namespace vorta {

// The side pane of an issue beside an issue tree: a header ("Details", then "Refresh", "Open
// full page" and "Close") over the issue's detail holder: a spinner while the first load runs,
// the error with "Retry", "Issue not found", the sprint overview for a sprint and the embedded
// issue body otherwise. Content on show stays while a refresh runs, and a newer record of the
// same kind reaches it, so what is being edited is kept.
class IssueDetailPane : public QWidget {
  Q_OBJECT
 public:
  enum class View { loading, error, notFound, sprint, body };

  IssueDetailPane(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString issueId,
                  QString projectId, std::function<void()> close, QWidget* parent = nullptr);

  View view() const { return view_; }
  // The sprint overview or the issue body; none without an issue.
  QWidget* issueView() const { return issueView_.data(); }

 private:
  void show(const brenk::AsyncValue<std::shared_ptr<brenk::LineItem>>& state);
  void replaceContent(QWidget* content, View view);
  QWidget* errorView(const QString& text);
  void refresh();
  void openFullPage();

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  QString issueId_;
  QString projectId_;
  std::function<void()> close_;
  View view_ = View::loading;
  bool shown_ = false;
  QVBoxLayout* column_ = nullptr;
  QPointer<QWidget> content_;
  QPointer<QWidget> issueView_;
  brenk::ProviderSubscription watch_;
};

// Installs the pane as the one the issue lists open beside their tree on wide windows.
void installIssueDetailPane();

}  // namespace vorta
