#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace vorta {

// Lets task rows inside it open an issue in their view's side pane instead of navigating:
// a row that finds a scope calls `openIssue` and shows itself selected while its issue is the
// selected one; `changed` tells the rows when that changes.
class TaskNavigationScope : public QWidget {
  Q_OBJECT
 public:
  using OpenIssue = std::function<void(const QString& issueId, const QString& projectId)>;
  explicit TaskNavigationScope(OpenIssue onOpenIssue, QWidget* parent = nullptr);

  // The nearest scope at or above the widget, or none.
  static TaskNavigationScope* of(const QWidget* widget);

  void openIssue(const QString& issueId, const QString& projectId) const;
  const std::optional<QString>& selectedIssueId() const { return selectedIssueId_; }
  void setSelectedIssueId(std::optional<QString> issueId);
  void setOnOpenIssue(OpenIssue onOpenIssue);

 signals:
  void changed();

 private:
  OpenIssue onOpenIssue_;
  std::optional<QString> selectedIssueId_;
};

}  // namespace vorta
