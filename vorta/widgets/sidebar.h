#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/theme/gradient_config.h"
#include "vorta/providers/project_providers.h"
#include "vorta/src/vorta_config.h"

class QLabel;
class QVBoxLayout;

namespace vorta {

// One row of the sidebar: an 18-point icon and a label in the text colour of the sidebar's
// gradient, on that colour at 20 % opacity while selected.
class SidebarRow : public QAbstractButton {
  Q_OBJECT
 public:
  SidebarRow(char16_t glyph, const QString& label, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void setIndent(int indent);
  // The trailing chevron of the projects header (up when expanded); none: no chevron.
  void setChevron(std::optional<bool> expanded);
  // Where the chevron sits (a click there toggles instead of navigating).
  QRect chevronRect() const;
  QSize sizeHint() const override;

 signals:
  void chevronClicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  char16_t glyph_;
  bool selected_ = false;
  int indent_ = 0;
  std::optional<bool> chevron_;
  // Weight and opacity of a project row that is not selected.
  bool dimWhenIdle_ = false;
  friend class ProjectsSection;
};

// The projects of the sidebar: a header to the project list with a chevron that folds the
// section, and, unfolded, the starred projects that are not archived, by name.
class ProjectsSection : public QWidget {
  Q_OBJECT
 public:
  // `location` gives the current location when the section first shows (its fold starts open
  // only when that is a project page).
  ProjectsSection(std::shared_ptr<const VortaConfig> config, std::function<QString()> location,
                  QWidget* parent = nullptr);
  void setLocation(const QString& location);
  void setProjects(const brenk::AsyncValue<ProjectList>& projects);
  bool expanded() const { return expanded_; }
  void setExpanded(bool expanded);
  // The projects listed, in order (for tests).
  QStringList listedProjectIds() const;
  // Repaints the rows and the hint in the sidebar's text colour (after its gradient changed).
  void refreshInk();

  // The starred projects whose status is not ARCHIVED, by name ignoring case.
  static ProjectList starredProjects(const ProjectList& projects);

 signals:
  void navigate(const QString& path);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();

  std::shared_ptr<const VortaConfig> config_;
  std::function<QString()> currentLocation_;
  QString location_;
  bool expanded_ = false;
  bool expandedSet_ = false;
  std::optional<ProjectList> projects_;
  SidebarRow* header_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
};

// The sidebar of the module's shell, 220 wide, on the configuration's gradient (stand-alone,
// the module's own appearance), with "Today's Tasks", "My Tasks" and the projects; stand-alone
// also with the title, the appearance picker, the profile and settings buttons and the
// signed-in user.
class VortaSidebar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 220;
  VortaSidebar(brenk::ProviderContainer& container, std::shared_ptr<const VortaConfig> config,
               brenk::ScreenNavigation navigation, const QString& elementKey, QWidget* parent = nullptr);

  void setLocation(const QString& location);
  void setProjects(const brenk::AsyncValue<ProjectList>& projects);
  ProjectsSection* projects() const { return projects_; }
  const brenk::LinearGradient& gradient() const { return gradient_; }
  // The text colour on the gradient (readable in either mode), and that colour for secondary
  // text at `alpha` opacity where the gradient leaves room for it.
  QColor ink() const;
  QColor secondaryInk(double alpha) const;
  // Runs before a row navigates (the shell closes its drawer there).
  void setBeforeNavigate(std::function<void()> beforeNavigate) { beforeNavigate_ = std::move(beforeNavigate); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void navigateTo(const QString& path);
  QWidget* buildUserTile();
  void applyInk();
  void refreshUserTile();

  brenk::ProviderContainer& container_;
  std::shared_ptr<const VortaConfig> config_;
  brenk::ScreenNavigation navigation_;
  std::function<void()> beforeNavigate_;
  brenk::Provider<brenk::LinearGradient> gradientSource_;
  brenk::ProviderSubscription gradientWatch_;
  brenk::ProviderSubscription userWatch_;
  brenk::LinearGradient gradient_;
  SidebarRow* today_ = nullptr;
  SidebarRow* myTasks_ = nullptr;
  ProjectsSection* projects_ = nullptr;
  QLabel* avatar_ = nullptr;
  QLabel* userName_ = nullptr;
  QLabel* userEmail_ = nullptr;
};

}  // namespace vorta
