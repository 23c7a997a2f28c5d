#pragma once

#include <QLabel>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"

namespace kestrova {

class AppRouter;
class ScreenRegistry;

// The router's own pages: not found, assessment not found, file preview not available, the
// post-sign-in landing and the hosted sign-in callback.
void registerRouterPages(ScreenRegistry& registry);

// "404", "Page not found: <path>" and a button to the dashboard.
class NotFoundPage : public QWidget {
  Q_OBJECT
 public:
  NotFoundPage(const QString& path, AppRouter& router, QWidget* parent = nullptr);
};

// A centred message on a plain page ("Assessment not found", "File preview not available").
QWidget* makeMessagePage(const QString& text, const QString& objectName = QStringLiteral("pageMessage"));

// The landing after sign-in: a progress indicator (or the user state's error) while it opens
// the remembered share link or the dashboard. A page made once the user is signed in lands on
// the next turn and makes no indicator.
class PostSignInLandingPage : public QWidget {
  Q_OBJECT
 public:
  PostSignInLandingPage(brenk::ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);

 private:
  void refresh();
  void makeErrorView();
  void scheduleRedirectCheck();

  brenk::ProviderContainer& container_;
  AppRouter& router_;
  brenk::ProviderSubscription user_;
  bool redirecting_ = false;
  QWidget* progress_ = nullptr;
  QWidget* error_ = nullptr;
  QLabel* errorText_ = nullptr;
};

// The page the hosted sign-in returns to: "Completing sign-in..." while it waits for the user.
class OAuthCallbackPage : public QWidget {
  Q_OBJECT
 public:
  OAuthCallbackPage(brenk::ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
};

// The view shown in place of a screen whose set-up failed: an error icon and the failure's text
// in the error colour on the error-container surface.
QWidget* makeErrorView(const QString& text, QWidget* parent = nullptr);

}  // namespace kestrova
