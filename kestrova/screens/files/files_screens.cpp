/*
 * Registers the builders of the library page and the preview page. A builder runs when its route
 * is matched and returns a new widget made from the route's data. A preview route without a usable
 * item gives a plain notice in place of the viewer.
 */
#include "kestrova/screens/files/files_screens.h"

#include <QLabel>

#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/files/file_preview_screen.h"
#include "kestrova/screens/files/file_viewer_item.h"
#include "kestrova/screens/files/global_files_screen.h"
#include "kestrova/screens/screen_registry.h"

namespace kestrova {

namespace {

// The item and assessment id the "/file-preview" route carries: the bare item, or a map with
// "item" and "assessmentId".
std::optional<std::pair<FileViewerItem, QString>> previewArguments(const std::any& extra) {
  // The pointer form of any_cast gives null for another type where the reference form would throw,
  // so the two accepted shapes can be tried in turn. A bare item has no assessment, hence the
  // empty id.
  if (const auto* item = std::any_cast<FileViewerItem>(&extra)) return std::make_pair(*item, QString());
  const auto* map = std::any_cast<RouteExtraMap>(&extra);
  if (!map) return std::nullopt;
  const auto item = map->find(QStringLiteral("item"));
  if (item == map->end()) return std::nullopt;
  const auto* viewerItem = std::any_cast<FileViewerItem>(&item->second);
  if (!viewerItem) return std::nullopt;
  QString assessmentId;
  if (const auto id = map->find(QStringLiteral("assessmentId")); id != map->end()) {
    // A missing id, or one that is not a QString, leaves assessmentId empty and the item is still
    // shown.
    if (const auto* text = std::any_cast<QString>(&id->second)) assessmentId = *text;
  }
  return std::make_pair(*viewerItem, assessmentId);
}

}  // namespace

void registerFilesScreens(ScreenRegistry& registry) {
  // This test accepts the bare item alone; a map holding an item does not pass it.
  setFilePreviewItemTest([](const std::any& value) { return std::any_cast<FileViewerItem>(&value) != nullptr; });
  registry.add(screens::kGlobalFilesScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    return new GlobalFilesScreen(context.container, match);
  });
  registry.add(screens::kFilePreviewScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    auto arguments = previewArguments(match.extra);
    if (!arguments) {
      auto* label = new QLabel(QStringLiteral("File preview not available"));
      label->setAlignment(Qt::AlignCenter);
      return label;
    }
    return new FilePreviewScreen(context.container, arguments->first, arguments->second);
  });
}

}  // namespace kestrova
