/*
 * Runs the module in a window of its own, with a small router in place of the program's. The
 * history is a pair of parallel lists, locations and extras; go, push and pop change both and then
 * call show(), which builds the page for the top entry. Pages outside the shell, such as sign-in,
 * sit directly in the top stack, while the others sit in an inner stack framed by the module's
 * shell. A change of session comes in through the auth subscription and ends in the same go().
 */
#include "kestrova/core/vorta_standalone_window.h"

#include <QTimer>

#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/widgets/enter_activates_buttons.h"
#include "brenk_common/widgets/popup_placement.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/src/standalone_theme.h"

namespace kestrova {

namespace {

// The route whose pattern matches the path segment by segment (":name" takes one), with its
// parameters; none when no route does.
const vorta::VortaRoute* matchRoute(const QList<vorta::VortaRoute>& routes, const QString& path,
                                    QMap<QString, QString>* params) {
  // Empty parts are skipped, so "/projects/" equals "/projects". The caller must have cut off the
  // query, which would otherwise stick to the last segment.
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  // The first match in list order wins: a fixed segment has to come before a ":" one of the same
  // length to be reached.
  for (const vorta::VortaRoute& route : routes) {
    const QStringList pattern = route.def.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pattern.size() != parts.size()) continue;
    // A new map for each route, so values from a pattern that fails halfway do not leak into the
    // next. "/projects/:id" against "/projects/42" gives id = "42".
    QMap<QString, QString> found;
    bool same = true;
    for (int i = 0; i < parts.size() && same; ++i) {
      if (pattern[i].startsWith(QLatin1Char(':'))) found.insert(pattern[i].mid(1), parts[i]);
      else same = pattern[i] == parts[i];
    }
    // The caller's map is written on a match only; a failed search leaves it as it was.
    if (same) {
      *params = found;
      return &route;
    }
  }
  return nullptr;
}

}  // namespace

VortaStandaloneWindow::VortaStandaloneWindow(brenk::ProviderContainer& container, QWidget* parent)
    : QMainWindow(parent), container_(container) {
  setObjectName(QStringLiteral("vorta_standalone_window"));
  setWindowTitle(QStringLiteral("Kestrova Vorta"));
  brenk::installEnterActivatesButtons();
  brenk::installDialogPlacement();
  resize(1280, 800);
  vorta::VortaConfig config;
  config.embedded = false;
  // The routes and the top stack must be in place before the go() below, because show() uses both
  // at once.
  routes_ = vorta::buildVortaRoutes(config);
  top_ = new QStackedWidget(this);
  setCentralWidget(top_);
  new vorta::StandaloneTheme(container_, this);
  // Signing in or out moves between the sign-in page and the module's pages, on the next turn:
  // the holders that follow the session (its REST client among them) may hear of the change
  // after this window, and the new pages load through them.
  sessionWatch_ = container_.listen(brenk::authControllerProvider, this, [this](const auto&) {
    QTimer::singleShot(0, this, &VortaStandaloneWindow::followSession);
  });
  go(container_.notifier(brenk::authControllerProvider).currentUser() ? QStringLiteral("/projects") : QStringLiteral("/login"));
}

VortaStandaloneWindow::~VortaStandaloneWindow() = default;

void VortaStandaloneWindow::followSession() {
  // Moves only when the page does not fit the session. Any other auth change, such as one while a
  // signed-in user is on "/projects/42", leaves the page alone.
  const bool signedIn = bool(container_.notifier(brenk::authControllerProvider).currentUser());
  if (!signedIn && location() != QLatin1String("/login")) go(QStringLiteral("/login"));
  if (signedIn && location() == QLatin1String("/login")) go(QStringLiteral("/projects"));
}

brenk::ScreenNavigation VortaStandaloneWindow::navigation() {
  brenk::ScreenNavigation out;
  // Pages keep these functions and may call them late, so each one checks that the window still
  // exists.
  QPointer<VortaStandaloneWindow> self(this);
  out.go = [self](const QString& path) {
    if (self) self->go(path);
  };
  out.location = [self] { return self ? self->location() : QString(); };
  out.push = [self](const QString& path, const QVariant& extra) {
    if (!self) return;
    self->stack_.append(path);
    // Both lists grow together, as show() pairs the last location with the last extra. An extra
    // that is not a preview item is stored as empty.
    self->extras_.append(extra.canConvert<vorta::FilePreviewItem>() ? std::any(extra.value<vorta::FilePreviewItem>()) : std::any());
    self->show(path);
  };
  out.pop = [self] {
    // The bottom entry stays, so last() below has something to return. The page underneath is
    // built anew from its location and kept extra; its old widget is not brought back.
    if (!self || self->stack_.size() < 2) return;
    self->stack_.removeLast();
    self->extras_.removeLast();
    self->show(self->stack_.last());
  };
  out.canPop = [self] { return self && self->stack_.size() > 1; };
  out.onLocationChanged = [self](QObject* context, std::function<void()> changed) {
    if (!self) return QMetaObject::Connection();
    // The connection ends with the context object or the window, whichever goes first.
    return QObject::connect(self.data(), &VortaStandaloneWindow::locationChanged, context, [changed] { changed(); });
  };
  return out;
}

void VortaStandaloneWindow::go(const QString& location) {
  // Replaces the whole history: after "/projects" and a pushed "/projects/42", go("/login") leaves
  // one entry and nothing to pop.
  stack_ = {location};
  extras_ = {std::any()};
  show(location);
}

void VortaStandaloneWindow::show(const QString& location) {
  // Matching uses the bare path, "/projects" for "/projects?tab=a", while the page still receives
  // the full location.
  const QString path = location.section(QLatin1Char('?'), 0, 0);
  const bool signedIn = bool(container_.notifier(brenk::authControllerProvider).currentUser());
  const vorta::VortaPageContext context{container_, navigation()};
  QMap<QString, QString> params;
  brenk::RouteMatch match;
  match.location = location;
  match.path = path;
  if (!extras_.isEmpty() && stack_.size() == extras_.size()) match.extra = extras_.last();
  // Outside pages are looked up first, so they open with or without a session. Without one, a path
  // that matches none of them gets the first outside page, with no parameters.
  if (const vorta::VortaRoute* outside = matchRoute(routes_.outsideShell, path, &params); outside || !signedIn) {
    if (!outside) outside = &routes_.outsideShell.first();
    match.pattern = outside->def.pattern;
    match.params = params;
    QWidget* next = outside->build(match, context);
    top_->addWidget(next);
    top_->setCurrentWidget(next);
    // The old page may be the one whose handler asked for this navigation, so it is deleted once
    // control is back in the event loop, after the new page has taken its place.
    if (outside_) outside_->deleteLater();
    outside_ = next;
    emit locationChanged();
    return;
  }
  const vorta::VortaRoute* route = matchRoute(routes_.shell.children, path, &params);
  // An unknown path falls back to the projects page. The module's routes must contain it, since
  // the result is used without another check.
  if (!route) route = matchRoute(routes_.shell.children, QStringLiteral("/projects"), &params);
  match.pattern = route->def.pattern;
  match.params = params;
  match.screen = route->def.screen.name();
  // The shell is framed once, for the first page that needs it, and then reused; later navigation
  // changes only the page in its inner stack. It keeps the context of that first call, whose
  // navigation reads the window's current state.
  if (!shell_) {
    pages_ = new QStackedWidget;
    shell_ = routes_.shell.frame(pages_, context);
    top_->addWidget(shell_);
  }
  QWidget* next = route->build(match, context);
  pages_->addWidget(next);
  pages_->setCurrentWidget(next);
  if (page_) page_->deleteLater();
  page_ = next;
  top_->setCurrentWidget(shell_);
  // Clearing the pointer marks that no outside page is left, so the next one does not try to
  // delete this one again.
  if (outside_) {
    outside_->deleteLater();
    outside_ = nullptr;
  }
  // Sent last, so listeners find the new page already on show.
  emit locationChanged();
}

}  // namespace kestrova
