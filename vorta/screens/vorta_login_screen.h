#pragma once

#include <QStringList>
#include <QWidget>

#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"

namespace brenk {
class SharedLoginScreen;
class SignInFlow;
}  // namespace brenk

namespace vorta {

// The module's own sign-in page when it runs stand-alone: the shared sign-in frame with the
// module's headings, logo and rotating taglines; once signed in it goes to "/projects".
class VortaLoginScreen : public QWidget {
  Q_OBJECT
 public:
  VortaLoginScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QWidget* parent = nullptr);

  static const QStringList& taglines();
  brenk::SharedLoginScreen* frame() const { return frame_; }

 private:
  brenk::ScreenNavigation navigation_;
  brenk::SignInFlow* flow_ = nullptr;
  brenk::SharedLoginScreen* frame_ = nullptr;
};

}  // namespace vorta
