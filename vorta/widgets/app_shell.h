#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "brenk_common/models/assessment.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/providers/project_providers.h"
#include "vorta/src/vorta_config.h"

class QToolButton;

namespace vorta {

class VortaSidebar;

// The module's navigation around its pages, by the window's width and the configuration of
// the scope it sits in: from 900 pixels the permanent sidebar, a 1-pixel divider and the
// pages; narrower, embedded, the pages over the bottom bar (none inside a project or an issue);
// narrower, stand-alone, the pages with the sidebar in a 240-wide drawer.
class AppShell : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kNarrowBelow = 900;
  static constexpr int kDrawerWidth = 240;

  // `content` shows the routed pages; the shell takes it.
  AppShell(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QWidget* content,
           QWidget* parent = nullptr);

  // True when the window of the widget is narrower than 900 pixels.
  static bool isNarrow(const QWidget* widget);
  // Opens the drawer of the shell around the widget; nothing when that shell shows none.
  static void openDrawer(const QWidget* widget);

  void openDrawer();
  void closeDrawer();
  bool drawerOpen() const;
  VortaSidebar* sidebar() const { return sidebar_; }
  VortaSidebar* drawerSidebar() const { return drawerSidebar_; }
  QWidget* bottomBar() const { return bottomBar_; }
  QWidget* content() const { return content_; }
  // The selected destination of the bottom bar: 0 Today, 1 My Tasks, 2 Projects.
  int bottomIndex() const { return bottomIndex_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyLayout();
  void onLocationChanged();
  void setProjects(const brenk::AsyncValue<ProjectList>& projects);
  QWidget* buildBottomBar();

  brenk::ProviderContainer& container_;
  std::shared_ptr<const VortaConfig> config_;
  brenk::ScreenNavigation navigation_;
  QWidget* content_ = nullptr;
  VortaSidebar* sidebar_ = nullptr;
  QWidget* divider_ = nullptr;
  QWidget* bottomBar_ = nullptr;
  QList<QToolButton*> bottomButtons_;
  int bottomIndex_ = 0;
  QWidget* scrim_ = nullptr;
  VortaSidebar* drawerSidebar_ = nullptr;
  QPointer<QWidget> watchedWindow_;
  QMetaObject::Connection locationWatch_;
  brenk::ProviderSubscription projectsWatch_;
};

}  // namespace vorta
