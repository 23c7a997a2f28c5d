/*
 * Plugs the module into the program's shell: its route records go to the route table, its page
 * builders to the screen registry and its frame to the shell branch. The pages are built later,
 * when the registry or the branch calls the stored functions. Each such call makes a fresh page
 * context from the container and router it is given, so nothing here keeps hold of either.
 */
#include "kestrova/core/vorta_mount.h"

#include "brenk_common/providers/providers.h"
#include "kestrova/core/router/route_table.h"
#include "kestrova/screens/screen_navigation_support.h"
#include "kestrova/screens/screen_registry.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/widgets/layouts/shell_layout.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/src/vorta_routes.h"

namespace kestrova {

namespace {

// The module's navigation over the router; a file item pushed for the preview travels as itself.
vorta::VortaPageContext pageContext(brenk::ProviderContainer& container, AppRouter& router) {
  const ShellRouting routing = shellRouting(router);
  brenk::ScreenNavigation navigation = routing.navigation();
  // The capture copies the original push before the member is overwritten; calling navigation.push
  // from inside would call this function again. A preview item is unwrapped from its QVariant and
  // handed to the router as its own type, while other extras take the original way.
  navigation.push = [routing, fallback = navigation.push](const QString& path, const QVariant& extra) {
    if (extra.canConvert<vorta::FilePreviewItem>()) {
      routing.push(path, extra.value<vorta::FilePreviewItem>());
    } else if (fallback) {
      fallback(path, extra);
    }
  };
  return vorta::VortaPageContext{container, navigation};
}

vorta::VortaConfig hostConfig() {
  vorta::VortaConfig config;
  config.basePath = QStringLiteral("/vorta");
  config.embedded = true;
  // The program's active gradient, the default preferences' while they load.
  config.gradientBuilder = [](brenk::Ref& ref) {
    const auto preferences = ref.watch(uIPreferencesControllerProvider);
    // No value yet means null here, and the defaults below supply the gradient, so the builder has
    // a result in either case.
    if (const AppUIPreferences* loaded = preferences.valueOrNull()) return loaded->getActiveGradient();
    return AppUIPreferences().getActiveGradient();
  };
  return config;
}

}  // namespace

void mountVortaModule() {
  // Set before the work starts, so a second call neither registers the screens nor sets the routes
  // again.
  static bool mounted = false;
  if (mounted) return;
  mounted = true;
  const vorta::VortaRoutes routes = vorta::buildVortaRoutes(hostConfig());
  QList<RouteDef> defs;
  for (const vorta::VortaRoute& route : routes.shell.children) {
    defs.append(route.def);
    // The builder is copied into the function because the route list is local and gone once
    // mounting ends. The key is the one in the record handed to the route table, so the router's
    // screen and the registered builder agree.
    ScreenRegistry::instance().add(route.def.screen, [build = route.build](const RouteMatch& match,
                                                                          const ScreenContext& context) {
      return build(match, pageContext(context.container, context.router));
    });
  }
  setModuleRoutes(std::move(defs));
  // The frame is copied for the same reason, and it gets its navigation from the same helper as
  // the pages.
  setBranchFrame(static_cast<int>(ShellBranch::vorta),
                 [frame = routes.shell.frame](QStackedWidget* stack, brenk::ProviderContainer& container,
                                              AppRouter& router) { return frame(stack, pageContext(container, router)); });
}

}  // namespace kestrova
