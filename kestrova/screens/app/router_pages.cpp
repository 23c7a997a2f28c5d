/*
 * Builds the router's own simple pages and the view for a failed screen set-up from a few shared
 * label and spinner helpers. registerRouterPages ties screen keys to builders, which hand the
 * route's path, the container or the router on to the page they make. The two sign-in pages show
 * their state while a spawned task, landAfterSignIn or completeHostedSignIn, carries the sign-in
 * on. PostSignInLandingPage also listens to the auth state: refresh() turns it into a spinner, an
 * error or a scheduled landing, and redirecting_ keeps that landing from starting twice.
 */
#include "kestrova/screens/app/router_pages.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/screens/screen_registry.h"

namespace kestrova {

namespace {

// Plain text format keeps markup in a route path or an error message from being rendered. The
// minimum width for a text 200 pixels wide is 202; one of 900 pixels gets 480 and wraps.
QLabel* makeLabel(const QString& text, int pixelSize, bool bold, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  // A wrapping label in a centred column is only as wide as its narrowest line would allow:
  // short texts keep one line, long ones wrap at a readable width.
  label->setMinimumWidth(std::min(QFontMetrics(font).horizontalAdvance(text) + 2, 480));
  return label;
}

QWidget* makeSpinner(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setRange(0, 0);  // busy
  bar->setTextVisible(false);
  bar->setFixedSize(160, 4);
  return bar;
}

}  // namespace

void registerRouterPages(ScreenRegistry& registry) {
  registry.add(screens::kNotFoundScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    return new NotFoundPage(match.path, context.router);
  });
  // The explicit object name replaces the default "pageMessage", which the file preview page below
  // keeps.
  registry.add(screens::kAssessmentNotFoundScreen,
               [](const RouteMatch&, const ScreenContext&) { return makeMessagePage(QStringLiteral("Assessment not found"), QStringLiteral("assessmentNotFound")); });
  registry.add(screens::kFilePreviewUnavailableScreen, [](const RouteMatch&, const ScreenContext&) {
    return makeMessagePage(QStringLiteral("File preview not available"));
  });
  registry.add(screens::kPostSignInLandingScreen, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    return new PostSignInLandingPage(context.container, context.router);
  });
  registry.add(screens::kOAuthCallbackHandler, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    return new OAuthCallbackPage(context.container, context.router);
  });
}

NotFoundPage::NotFoundPage(const QString& path, AppRouter& router, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(0);
  column->addWidget(makeLabel(QStringLiteral("404"), 48, true, this));
  column->addSpacing(16);
  auto* message = makeLabel(QStringLiteral("Page not found: ") + path, 16, false, this);
  message->setObjectName(QStringLiteral("notFoundMessage"));
  column->addWidget(message);
  column->addSpacing(24);
  auto* button = new QPushButton(QStringLiteral("Go to Dashboard"), this);
  brenk::setButtonKind(button, brenk::ButtonKind::filled);
  // The guarded pointer turns null when the router is destroyed, so a later click does nothing.
  QPointer<AppRouter> target = &router;
  connect(button, &QPushButton::clicked, this, [target] {
    if (target) target->go(QStringLiteral("/dashboard"));
  });
  column->addWidget(button, 0, Qt::AlignHCenter);
}

// The page is created without a parent, so the receiver must adopt or delete it.
QWidget* makeMessagePage(const QString& text, const QString& objectName) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setAlignment(Qt::AlignCenter);
  auto* label = makeLabel(text, 16, false, page);
  label->setObjectName(objectName);
  column->addWidget(label);
  return page;
}

PostSignInLandingPage::PostSignInLandingPage(brenk::ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), container_(container), router_(router) {
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  user_ = container_.listen(brenk::authControllerProvider, this, [this](const auto&) { refresh(); });
  // Called directly so that the page reflects the present state without waiting for a change.
  refresh();
  scheduleRedirectCheck();
}

void PostSignInLandingPage::makeErrorView() {
  // Made when a sign-in fails: the page of a sign-in that goes through shows the spinner alone (or
  // nothing, when it lands at once).
  error_ = new QWidget(this);
  auto* errorColumn = new QVBoxLayout(error_);
  errorColumn->setAlignment(Qt::AlignCenter);
  auto* icon = new QLabel(error_);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(brenk::iconFontIcon(0xE001, brenk::currentTheme().colorScheme.error, 64).pixmap(64, 64));
  errorColumn->addWidget(icon);
  errorColumn->addSpacing(16);
  auto* title = makeLabel(QStringLiteral("Sign-in could not be completed"), 22, false, error_);
  title->setProperty("textRole", "titleLarge");
  errorColumn->addWidget(title);
  errorColumn->addSpacing(8);
  errorText_ = makeLabel(QString(), 14, false, error_);
  errorText_->setObjectName(QStringLiteral("signInErrorText"));
  errorColumn->addWidget(errorText_);
  layout()->addWidget(error_);
}

void PostSignInLandingPage::refresh() {
  const auto state = container_.read(brenk::authControllerProvider);
  // An error still carried while a new attempt is loading does not count as failed, so the page
  // goes back to the spinner.
  const bool failed = state.hasError() && !state.isLoading();
  // A page that finds the user signed in lands on the next turn, before a frame could show it:
  // the spinner is made only for a page that waits for the sign-in.
  const bool landsNow = !state.isLoading() && state.valueOrNull() && *state.valueOrNull();
  if (!failed && !progress_ && !landsNow) {
    progress_ = makeSpinner(this);
    // Index 0 keeps the spinner above an error view that was added first. The cast holds because
    // the constructor installs a QVBoxLayout, and insertWidget belongs to QBoxLayout, not QLayout.
    static_cast<QBoxLayout*>(layout())->insertWidget(0, progress_, 0, Qt::AlignCenter);
  }
  if (progress_) progress_->setVisible(!failed);
  // makeErrorView() also sets errorText_, so it has to run before the text is written below. The
  // view is built once, then only shown or hidden.
  if (failed && !error_) makeErrorView();
  if (error_) error_->setVisible(failed);
  if (failed) errorText_->setText(state.errorText());
  // The first test asks whether there is a value, the second whether that value holds a user.
  if (!redirecting_ && state.valueOrNull() && *state.valueOrNull()) scheduleRedirectCheck();
}

// The zero timer lets the constructor or the listener callback return before the landing starts.
// For a user already signed in, both refresh() and the constructor schedule a check; the first one
// to run sets redirecting_ and the second returns.
void PostSignInLandingPage::scheduleRedirectCheck() {
  QPointer<PostSignInLandingPage> self = this;
  QTimer::singleShot(0, this, [self] {
    if (!self || self->redirecting_) return;
    // Set before the spawn, so a state change during the landing cannot schedule another one.
    // Nothing in this class clears it.
    self->redirecting_ = true;
    brenk::spawn(landAfterSignIn(self->container_, self->router_, self.data()));
  });
}

OAuthCallbackPage::OAuthCallbackPage(brenk::ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  column->addWidget(makeSpinner(this), 0, Qt::AlignCenter);
  column->addSpacing(16);
  column->addWidget(makeLabel(QStringLiteral("Completing sign-in..."), 16, false, this));
  // Started last, when the spinner and text are in place, and directly from the constructor rather
  // than through a timer.
  brenk::spawn(completeHostedSignIn(container, router, this));
}

// Separate from the member of the same name: inside PostSignInLandingPage an unqualified call
// finds the member, not this function.
QWidget* makeErrorView(const QString& text, QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  const QColor surface = scheme.errorContainer.isValid() ? scheme.errorContainer : scheme.error;
  auto* view = new QWidget(parent);
  view->setObjectName(QStringLiteral("errorView"));
  // Without this a plain child QWidget would not paint the Window colour set below.
  view->setAutoFillBackground(true);
  QPalette palette = view->palette();
  palette.setColor(QPalette::Window, surface);
  view->setPalette(palette);
  auto* column = new QVBoxLayout(view);
  column->setAlignment(Qt::AlignCenter);
  auto* icon = new QLabel(view);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(brenk::iconFontIcon(0xE001, scheme.error, 48).pixmap(48, 48));
  column->addWidget(icon);
  column->addSpacing(16);
  auto* label = makeLabel(text, 14, false, view);
  label->setObjectName(QStringLiteral("errorViewText"));
  // name() gives the form #rrggbb, so a pure red yields "color: #ff0000;" and any alpha is
  // dropped.
  label->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
  column->addWidget(label);
  return view;
}

}  // namespace kestrova
