#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/screens/project/tabs/tab_body.h"
#include "vorta/utils/task_filters.h"

namespace vorta {

class BoardBody;
struct BoardViewState;
class FilteredIssuesView;

// A project's issues as a board of status columns under the task filter bar: the whole project
// (watching its issue list), or (scoped) exactly the issues it is given.
class BoardTab : public QWidget {
  Q_OBJECT
 public:
  BoardTab(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId,
           QWidget* parent = nullptr, std::optional<IssueRecords> scoped = std::nullopt);
  ~BoardTab() override;

  // "loading", "error" or "board".
  QString bodyState() const { return body_.state(); }
  QString errorText() const;
  FilteredIssuesView* filteredView() const;
  // The board below the filter bar, none while the filters match nothing.
  BoardBody* board() const;

 private:
  void showValue(const brenk::AsyncValue<IssueRecords>& value);
  void showIssues(const IssueRecords& issues);

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  QString projectId_;
  std::shared_ptr<BoardViewState> state_;
  TabBody body_;
  QString errorText_;
  std::optional<brenk::AsyncValue<IssueRecords>> pending_;  // the holder's latest value during a card's drag
  QMetaObject::Connection waitingForDrag_;
  brenk::ProviderSubscription watch_;
};

// Makes the project screen's "tab_board" (and the scoped page's board) a BoardTab.
void installBoardTab();

}  // namespace vorta
