#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QStringList>
#include <any>

#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/src/vorta_routes.h"

namespace kestrova {

// The project-management module on its own (`kestrova --vorta-standalone`): the module's
// stand-alone routes in one window, the sign-in page while nobody is signed in, then the
// module's shell around its pages; themed from the module's own appearance holders. Locations
// go through a small stack of its own (go replaces it, push adds, pop goes back); a file item
// pushed for the preview travels with its location.
class VortaStandaloneWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit VortaStandaloneWindow(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  ~VortaStandaloneWindow() override;

  QString location() const { return stack_.isEmpty() ? QString() : stack_.last(); }
  void go(const QString& location);

 signals:
  void locationChanged();

 private:
  void show(const QString& location);
  // The sign-in page while nobody is signed in, the project list once somebody is.
  void followSession();
  brenk::ScreenNavigation navigation();

  brenk::ProviderContainer& container_;
  vorta::VortaRoutes routes_;
  QStringList stack_;
  QList<std::any> extras_;  // the extra value of each location of the stack
  QStackedWidget* top_ = nullptr;
  QWidget* outside_ = nullptr;
  QWidget* shell_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* page_ = nullptr;
  brenk::ProviderSubscription sessionWatch_;
};

}  // namespace kestrova
