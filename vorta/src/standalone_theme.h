#pragma once

#include <QObject>
#include <QString>

#include "brenk_common/providers/provider_container.h"

namespace vorta {

// Themes the program from the module's own appearance holders while the module runs on its
// own: the theme mode (system follows the desktop), the accent (a gradient's first colour while
// one is on) and the style; a change that keeps these applies nothing.
class StandaloneTheme : public QObject {
  Q_OBJECT
 public:
  explicit StandaloneTheme(brenk::ProviderContainer& container, QObject* parent = nullptr);

 private:
  void apply();

  brenk::ProviderContainer& container_;
  bool systemDark_ = false;
  QString applied_;
  brenk::ProviderSubscription preferences_;
  brenk::ProviderSubscription mode_;
};

}  // namespace vorta
