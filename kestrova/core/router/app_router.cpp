/*
 * Turns a location into pages in two stages: resolve() follows redirects until a location settles
 * into a chain of matches, then applyChain() files that chain under a shell branch or on the root
 * stack and emits changed(). The session listener feeds the same path, re-running the redirect for
 * the page on show when the signed-in state flips. The free functions at the end drive the router
 * around sign-in, with a remembered link passed through pendingDeepLinkProvider: stored before the
 * redirect to the sign-in page, consumed on landing.
 */
#include "kestrova/core/router/app_router.h"

#include <QCoroTimer>
#include <QTimer>

#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "kestrova/core/router/pending_deep_link.h"
#include "kestrova/services/providers/page_actions_provider.h"

namespace kestrova {

namespace {

// More hops than this means two redirects send each other back and forth.
constexpr int kRedirectLimit = 8;

// Points into the shared route table, which setModuleRoutes() rebuilds, so the result must be used
// at once and not stored. Null when no route has the pattern.
const RouteDef* routeOf(const RouteMatch& match) {
  for (const RouteDef& def : appRoutes()) {
    if (def.pattern == match.pattern) return &def;
  }
  return nullptr;
}

QString pathOf(const QString& location) {
  const qsizetype at = location.indexOf(QLatin1Char('?'));
  const QString path = at < 0 ? location : location.left(at);
  return path.isEmpty() ? QStringLiteral("/") : path;
}

}  // namespace

// Kept alive so that a link stored by redirectFor() is still there when landAfterSignIn() consumes
// it.
const brenk::StateControllerProvider<PendingDeepLinkNotifier> pendingDeepLinkProvider(
    QStringLiteral("pendingDeepLinkProvider"), [](brenk::Ref&) { return std::make_unique<PendingDeepLinkNotifier>(); },
    brenk::Lifetime::KeepAlive);

const brenk::Provider<std::shared_ptr<AppRouter>> authRouterProvider(
    QStringLiteral("authRouterProvider"),
    [](brenk::Ref& ref) { return std::make_shared<AppRouter>(ref.container()); }, brenk::Lifetime::KeepAlive);

AppRouter::AppRouter(brenk::ProviderContainer& container, QObject* parent) : QObject(parent), container_(container) {
  // Set before listening, so that onSessionChanged() has a starting value to compare with. While
  // the user is still loading, "/" ends at "/login"; once a user arrives, the listener moves on to
  // "/post-sign-in".
  signedIn_ = computeSignedIn();
  session_ = container_.listen(brenk::authControllerProvider, this, [this](const auto&) { onSessionChanged(); });
  go(QStringLiteral("/"));
}

AppRouter::~AppRouter() = default;

bool AppRouter::computeSignedIn() const {
  const auto state = container_.read(brenk::authControllerProvider);
  // A failed operation (a profile save) keeps the user it still holds signed in; loading and
  // nobody count as signed out.
  return !state.isLoading() && state.valueOrNull() && *state.valueOrNull();
}

// The order of the checks matters: a signed-in user must be turned away from "/signup" before the
// check that lets "/signup" through. "/vorta" is rewritten for signed-out users too, and the next
// hop then sends them to "/login".
std::optional<QString> AppRouter::redirectFor(const QString& matchedLocation, const QString& fullLocation) {
  const bool signedIn = computeSignedIn();
  if (matchedLocation == QStringLiteral("/vorta")) return QStringLiteral("/vorta/today");
  if (signedIn && (matchedLocation == QStringLiteral("/login") || matchedLocation == QStringLiteral("/signup"))) {
    return QStringLiteral("/post-sign-in");
  }
  if (matchedLocation == QStringLiteral("/signup") || matchedLocation.startsWith(QStringLiteral("/auth/callback"))) {
    return std::nullopt;
  }
  if (signedIn) return std::nullopt;
  if (matchedLocation == QStringLiteral("/login")) return std::nullopt;
  // The full location is stored rather than the matched path, so the query of "/s/ab?x=1" survives
  // sign-in.
  if (fullLocation.startsWith(QStringLiteral("/s/"))) {
    container_.notifier(pendingDeepLinkProvider).remember(fullLocation);
  }
  return QStringLiteral("/login");
}

// Each hop starts over with the new location, so a redirect's target is checked like any other.
// Signed in, "/" takes two hops: its route redirects to "/dashboard", which then settles. The
// returned chain has at least one page, which applyChain() relies on.
AppRouter::Resolved AppRouter::resolve(QString location, std::any extra) {
  for (int hop = 0; hop < kRedirectLimit; ++hop) {
    QList<RouteMatch> chain = matchLocation(location);
    const QString matched = chain.isEmpty() ? pathOf(location) : chain.last().path;
    // Runs even when nothing matched, so a signed-out user with an unknown location gets the
    // sign-in page, not the not-found page.
    if (const auto target = redirectFor(matched, location)) {
      location = *target;
      continue;
    }
    if (!chain.isEmpty()) {
      const RouteDef* def = routeOf(chain.last());
      if (def && def->redirect) {
        if (const auto target = def->redirect(chain.last())) {
          location = *target;
          continue;
        }
      }
      RouteMatch& leaf = chain.last();
      // Moved only on the hop that settles, so the extra survives redirects. It must be in place
      // before chooseScreen, which may pick the screen by it.
      leaf.extra = std::move(extra);
      if (def && def->chooseScreen) leaf.screen = def->chooseScreen(leaf).name();
      return {std::move(chain)};
    }
    RouteMatch notFound;
    notFound.screen = screens::kNotFoundScreen.name();
    notFound.path = matched;
    notFound.location = location;
    return {{notFound}};
  }
  brenk::logWarning(QStringLiteral("[Router] too many redirects for ") + location);
  RouteMatch notFound;
  notFound.screen = screens::kNotFoundScreen.name();
  notFound.path = pathOf(location);
  notFound.location = location;
  return {{notFound}};
}

void AppRouter::applyChain(QList<RouteMatch> chain, bool pushing) {
  // Every navigation hands out fresh keys. RouterView caches widgets by key, so going to the
  // location already on show builds its page anew.
  for (RouteMatch& page : chain) page.pageKey = nextPageKey_++;
  const RouteMatch& leaf = chain.last();
  const int branch = leaf.branch;
  if (branch >= 0) {
    // Only the leaf goes on top of a visible, non-empty branch. In the other cases the whole
    // chain, parents included, becomes the branch's stack and root pages are dropped.
    if (pushing && shellShown() && !branches_[branch].isEmpty()) {
      activeBranch_ = branch;
      branches_[branch].append(leaf);
    } else {
      branches_[branch] = chain;
      activeBranch_ = branch;
      shellInStack_ = true;
      rootPages_.clear();
    }
  } else if (pushing && (shellInStack_ || !rootPages_.isEmpty())) {
    rootPages_.append(leaf);
  } else {
    // The branch stacks are left filled here, so the other branches still have their pages when a
    // later go() brings the shell back.
    shellInStack_ = false;
    rootPages_ = {leaf};
  }
  emit changed();
  scheduleActiveRouteWrite();
}

void AppRouter::go(const QString& location, std::any extra) {
  applyChain(resolve(location, std::move(extra)).chain, false);
}

void AppRouter::push(const QString& location, std::any extra) {
  applyChain(resolve(location, std::move(extra)).chain, true);
}

bool AppRouter::canPop() const {
  // A single root page can go only when the shell lies beneath it; otherwise nothing would be left
  // to show.
  if (!rootPages_.isEmpty()) return rootPages_.size() > 1 || shellInStack_;
  return shellInStack_ && branches_[activeBranch_].size() > 1;
}

void AppRouter::pop() {
  if (!canPop()) return;
  if (!rootPages_.isEmpty()) {
    rootPages_.removeLast();
  } else {
    branches_[activeBranch_].removeLast();
  }
  emit changed();
  scheduleActiveRouteWrite();
}

const RouteMatch& AppRouter::current() const {
  static const RouteMatch none;
  if (!rootPages_.isEmpty()) return rootPages_.last();
  if (shellInStack_ && !branches_[activeBranch_].isEmpty()) return branches_[activeBranch_].last();
  return none;
}

void AppRouter::onSessionChanged() {
  // A state that is still loading settles later; the redirect runs then.
  if (container_.read(brenk::authControllerProvider).isLoading()) return;
  const bool signedIn = computeSignedIn();
  if (signedIn == signedIn_) return;
  signedIn_ = signedIn;
  // A copy, because current() refers into the lists that are cleared below.
  const RouteMatch shown = current();
  const auto target = redirectFor(shown.path, shown.location);
  // go() to "/login" takes the shell off the stack but keeps branches_, so the branch stacks have
  // to be emptied here. Without a target no go() follows, and changed() is emitted directly.
  if (!signedIn) {
    // Nothing the previous user had open stays behind.
    for (auto& pages : branches_) pages.clear();
    const bool hadShell = shellInStack_;
    shellInStack_ = false;
    if (!target && hadShell && rootPages_.isEmpty()) rootPages_ = {shown};
    if (!target) emit changed();
  }
  if (target) go(*target);
}

void AppRouter::scheduleActiveRouteWrite() {
  if (!shellInStack_ || branches_[activeBranch_].isEmpty()) return;
  const QString location = branches_[activeBranch_].last().path;
  QPointer<AppRouter> self = this;
  // Deferred to the event loop, so the provider is written after the current navigation call has
  // returned. The location is captured now; of several navigations in one turn, the last write
  // stands.
  QTimer::singleShot(0, this, [self, location] {
    if (!self) return;
    if (self->container_.read(activeRouteLocationProvider) != location) {
      self->container_.set(activeRouteLocationProvider, location);
    }
  });
}

QCoro::Task<> landAfterSignIn(brenk::ProviderContainer& container, AppRouter& router, QPointer<QObject> alive) {
  QPointer<AppRouter> guard = &router;
  const auto state = container.read(brenk::authControllerProvider);
  if (state.isLoading() && !state.hasValue()) {
    try {
      co_await container.future(brenk::authControllerProvider);
    } catch (...) {
      // The redirect sends a user who is not signed in to the sign-in page.
    }
  }
  // Either object may have been destroyed during the wait, so both are checked before the router
  // is used.
  if (!alive || !guard) co_return;
  const std::optional<QString> link = container.notifier(pendingDeepLinkProvider).consume();
  guard->go(link.value_or(QStringLiteral("/dashboard")));
}

void openRequestedLocation(brenk::ProviderContainer& container, AppRouter& router, const QString& location) {
  if (!router.signedIn()) container.notifier(pendingDeepLinkProvider).remember(location);
  router.go(location);
}

QCoro::Task<> completeHostedSignIn(brenk::ProviderContainer& container, AppRouter& router, QPointer<QObject> alive,
                                   std::chrono::milliseconds delay) {
  QPointer<AppRouter> guard = &router;
  co_await QCoro::sleepFor(delay);
  if (!alive || !guard) co_return;
  // With a delay of 500 ms the checks fall at 0.5 s to 5 s, and the timeout is logged at 5.5 s,
  // after one last wait.
  for (int check = 0; check < 10 && alive && guard; ++check) {
    const auto state = container.read(brenk::authControllerProvider);
    if (state.valueOrNull() && *state.valueOrNull()) {
      guard->go(QStringLiteral("/post-sign-in"));
      co_return;
    }
    co_await QCoro::sleepFor(delay);
  }
  if (!alive || !guard) co_return;
  brenk::logWarning(QStringLiteral("OAuth callback timeout - redirecting to login"));
  guard->go(QStringLiteral("/login"));
}

}  // namespace kestrova
