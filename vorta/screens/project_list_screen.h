#pragma once

#include <QListView>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/providers/project_providers.h"
#include "vorta/utils/project_list_rules.h"

class QLabel;
class QStackedLayout;

namespace vorta {

class ProjectCardDelegate;
class ProjectListModel;
class TaskFilterBar;
class VortaAppBar;

// The painted list (below 720 px) or grid (from 720 px) of the project cards: one item view
// builds only the cards in view.
class ProjectCardsView : public QListView {
  Q_OBJECT
 public:
  static constexpr int kGridWidth = 720;
  static constexpr int kMaxTileWidth = 380;

  ProjectCardsView(brenk::ProviderContainer& container, ProjectListModel* model, QWidget* parent = nullptr);
  bool isGrid() const { return grid_; }
  ProjectCardDelegate* rowDelegate() const { return rows_; }
  ProjectCardDelegate* tileDelegate() const { return tiles_; }
  ProjectCardDelegate* activeDelegate() const;
  // The columns and the tile width for an available width.
  static int gridColumns(int availableWidth);
  // The cell of a row, in the viewport.
  QRect cellOf(int row) const;

 signals:
  void openRequested(std::shared_ptr<brenk::Assessment> project);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyForm(int width);

  brenk::ProviderContainer& container_;
  ProjectListModel* model_;
  ProjectCardDelegate* rows_ = nullptr;
  ProjectCardDelegate* tiles_ = nullptr;
  bool grid_ = false;
};

// The list screen's body once projects exist: the filter bar and the filtered cards (or the
// no-match view). Its filter lives as long as the body.
class ProjectsBody : public QWidget {
  Q_OBJECT
 public:
  ProjectsBody(brenk::ProviderContainer& container, ProjectRecords projects, QWidget* parent = nullptr);

  // A new list value: the options are computed again, the filter is applied again.
  void setProjects(ProjectRecords projects);
  const ProjectFilter& filter() const { return filter_; }
  void setFilter(ProjectFilter filter);
  ProjectRecords shownProjects() const;
  bool showsFilteredEmpty() const;
  TaskFilterBar* filterBar() const { return bar_; }
  ProjectCardsView* cards() const { return cards_; }
  ProjectListModel* model() const { return model_; }

 signals:
  void openRequested(std::shared_ptr<brenk::Assessment> project);

 private:
  void apply();

  ProjectRecords projects_;
  ProjectFilter filter_;
  TaskFilterBar* bar_ = nullptr;
  ProjectListModel* model_ = nullptr;
  ProjectCardsView* cards_ = nullptr;
  QWidget* filteredEmpty_ = nullptr;
  QStackedLayout* stack_ = nullptr;
};

// The module's list of every project the signed-in user sees, with "Refresh" and "New Project".
class ProjectListScreen : public QWidget {
  Q_OBJECT
 public:
  ProjectListScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QWidget* parent = nullptr);

  // "loading", "error", "empty" or "list".
  QString bodyState() const { return bodyState_; }
  ProjectsBody* projectsBody() const { return projects_; }
  VortaAppBar* appBar() const { return appBar_; }
  // Opens the create dialog; its result is not used (the dialog updates the list).
  void showCreateDialog();
  void openProject(const std::shared_ptr<brenk::Assessment>& project);

 private:
  void showValue(const brenk::AsyncValue<ProjectList>& value);
  void showBody(QWidget* body, const QString& state);
  QWidget* errorView(const QString& text);
  QWidget* emptyView();
  void refresh();

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  VortaAppBar* appBar_ = nullptr;
  QWidget* body_ = nullptr;
  QPointer<QWidget> current_;
  QPointer<ProjectsBody> projects_;
  QString bodyState_;
  brenk::ProviderSubscription watch_;
};

}  // namespace vorta
