#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "brenk_common/theme/gradient_config.h"

class QWidget;

namespace brenk {
class Ref;
}

namespace vorta {

// Where the module lives and how it is hosted. Fixed when the routes are built; views read it
// through `VortaConfig::of`.
struct VortaConfig {
  // Reads the sidebar's background from holders of the run; what it watches through the
  // `Ref` repaints the sidebar when it changes. None: the module's own appearance.
  using GradientBuilder = std::function<brenk::LinearGradient(brenk::Ref& ref)>;

  QString basePath;
  bool embedded = false;
  GradientBuilder gradientBuilder;

  // The full route path of a module path beginning with "/": the base path for "/" (or "/"
  // when the base path is empty), otherwise the base path followed by the path.
  QString resolve(const QString& path) const;

  // The shared default (empty base path, stand-alone, no gradient builder).
  static const std::shared_ptr<const VortaConfig>& defaults();
  // The configuration of the nearest scope around the widget, or the default one.
  static const VortaConfig& of(const QWidget* widget);
  static std::shared_ptr<const VortaConfig> sharedOf(const QWidget* widget);
};

}  // namespace vorta
