#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <any>
#include <array>
#include <chrono>
#include <memory>

#include "brenk_common/providers/providers.h"
#include "brenk_common/navigation/route_match.h"
#include "kestrova/core/router/route_table.h"

namespace kestrova {

// The program's router: one for the whole run. It maps locations to pages, keeps a stack of
// pages on the root navigator and one per shell branch, and runs the redirects before every
// navigation: signed-out users stay on the sign-in pages (a share link they opened is
// remembered and opened after sign-in), signed-in users leave the sign-in pages through the
// post-sign-in landing. A change of the signed-in state re-runs the redirect of the location
// on show; signing out also drops every page the previous user had open.
class AppRouter : public QObject {
  Q_OBJECT

 public:
  explicit AppRouter(brenk::ProviderContainer& container, QObject* parent = nullptr);
  ~AppRouter() override;

  // Replaces the pages with those of the location (a shell location replaces only its branch's
  // stack and makes the branch active; the other branches keep theirs).
  void go(const QString& location, std::any extra = {});
  // Opens the location on top of the current page.
  void push(const QString& location, std::any extra = {});
  bool canPop() const;
  void pop();

  // The page on show.
  const RouteMatch& current() const;
  QString currentLocation() const { return current().location; }
  QString currentPath() const { return current().path; }
  // Whether the shell (with its branches) is on the root stack, and shown (nothing above it).
  bool shellInStack() const { return shellInStack_; }
  bool shellShown() const { return shellInStack_ && rootPages_.isEmpty(); }
  int activeBranch() const { return activeBranch_; }
  // Pages on the root navigator above the shell (or alone when the shell is not in the stack).
  const QList<RouteMatch>& rootPages() const { return rootPages_; }
  const QList<RouteMatch>& branchPages(int branch) const { return branches_.at(branch); }
  // The signed-in flag the redirects use.
  bool signedIn() const { return signedIn_; }

  // The redirect of one location for the current signed-in state (none: no redirect).
  std::optional<QString> redirectFor(const QString& matchedLocation, const QString& fullLocation);

 signals:
  // The pages changed (after every navigation).
  void changed();

 private:
  struct Resolved {
    QList<RouteMatch> chain;
  };
  Resolved resolve(QString location, std::any extra);
  void applyChain(QList<RouteMatch> chain, bool pushing);
  void onSessionChanged();
  void scheduleActiveRouteWrite();
  bool computeSignedIn() const;

  brenk::ProviderContainer& container_;
  brenk::ProviderSubscription session_;
  bool signedIn_ = false;
  bool shellInStack_ = false;
  int activeBranch_ = 0;
  std::array<QList<RouteMatch>, kShellBranchCount> branches_;
  QList<RouteMatch> rootPages_;
  quint64 nextPageKey_ = 1;
};

// The router of the run, made on first use and kept.
extern const brenk::Provider<std::shared_ptr<AppRouter>> authRouterProvider;

// The post-sign-in landing: waits for the user state to settle when it is still loading
// without any user, then opens the remembered share link, else "/dashboard". `alive` ends it
// early when the page is gone.
QCoro::Task<> landAfterSignIn(brenk::ProviderContainer& container, AppRouter& router, QPointer<QObject> alive);

// Opens a location asked for from outside (the command line) as a share link is opened: a
// signed-out user is sent to the sign-in page and the location is remembered for the landing
// after sign-in; a signed-in user goes there at once.
void openRequestedLocation(brenk::ProviderContainer& container, AppRouter& router, const QString& location);

// The hosted sign-in callback page: after `delay`, checks up to 10 times (waiting `delay`
// between checks) whether a user is signed in and goes to "/post-sign-in"; otherwise logs the
// timeout and goes to "/login".
QCoro::Task<> completeHostedSignIn(brenk::ProviderContainer& container, AppRouter& router, QPointer<QObject> alive,
                                   std::chrono::milliseconds delay = std::chrono::milliseconds(500));

}  // namespace kestrova
