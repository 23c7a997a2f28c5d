#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/navigation/route_def.h"
#include "brenk_common/navigation/route_match.h"
#include "brenk_common/navigation/screen_factory.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/src/vorta_config.h"
#include "vorta/src/vorta_screen_keys.h"

class QWidget;

namespace vorta {

// What the host hands every page of the module: the run's container and its navigation.
struct VortaPageContext {
  brenk::ProviderContainer& container;
  brenk::ScreenNavigation navigation;
};

using VortaPageBuilder = brenk::ScreenFactoryOf<VortaPageContext>;
// Frames the shell route's page stack: `content` is the stack the host shows its pages in.
using VortaShellBuilder = std::function<QWidget*(QWidget* content, const VortaPageContext& context)>;

// One route of the module. `def` holds the resolved pattern, the screen key and, for a child,
// the index of its parent within the shell route's children; the host sets the branch.
// `elementKey` names the page's view ("project_" + id); empty for pages without one.
struct VortaRoute {
  brenk::RouteDef def;
  std::function<QString(const brenk::RouteMatch&)> elementKey;
  VortaPageBuilder build;
};

// The shell route: one frame (its own stack) around every page of its children.
struct VortaShellRoute {
  std::shared_ptr<const VortaConfig> config;
  QList<VortaRoute> children;
  VortaShellBuilder frame;
};

// The module's routes: stand-alone, first the sign-in route (never prefixed, outside the
// shell); then the shell route with "/today", "/my-tasks", "/projects", "/file-preview",
// "/projects/:id" and its child "issues/:issueId", and stand-alone "/settings" and "/profile".
// Building them also installs the project screens' board, flow, Gantt and files tabs and the
// issue pane.
struct VortaRoutes {
  QList<VortaRoute> outsideShell;
  VortaShellRoute shell;
};
VortaRoutes buildVortaRoutes(const VortaConfig& config);

// Whether the file preview route's extra value is a `FilePreviewItem` (itself or shared).
bool isFilePreviewExtra(const brenk::RouteMatch& match);
// That item, when it is one.
std::optional<FilePreviewItem> filePreviewExtra(const brenk::RouteMatch& match);

}  // namespace vorta
