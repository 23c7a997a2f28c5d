#pragma once

#include <QWidget>
#include <memory>

#include "vorta/src/vorta_config.h"

namespace vorta {

// Hands one configuration to every view inside it (the module's shell sits in one).
class VortaConfigScope : public QWidget {
  Q_OBJECT
 public:
  explicit VortaConfigScope(std::shared_ptr<const VortaConfig> config, QWidget* parent = nullptr);
  const std::shared_ptr<const VortaConfig>& config() const { return config_; }
  // The nearest scope at or above the widget, or none.
  static const VortaConfigScope* nearest(const QWidget* widget);

 private:
  std::shared_ptr<const VortaConfig> config_;
};

}  // namespace vorta
