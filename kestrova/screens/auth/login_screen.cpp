/*
 * Puts the sign-in page together and moves a signed-in user on to the landing path. The
 * constructor fills the options of the shared frame, whose builder callbacks create the sign-up
 * form, the confirmation form and the waiting view. The waiting view listens to the session, and
 * onUserState turns the current state into a text; once a user is fully loaded it queues
 * navigateNow and starts fallback_. When that timer ends, fallbackFired asks again if the location
 * is still the login page. changedWhileHidden_ carries a change missed by the hidden page over to
 * showEvent.
 */
#include "kestrova/screens/auth/login_screen.h"

#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "brenk_common/config.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/widgets/after_paint.h"
#include "brenk_common/widgets/auth/shared_login_screen.h"
#include "brenk_common/widgets/theme_scope.h"
#include "kestrova/screens/auth/auth_page_parts.h"
#include "kestrova/screens/auth/custom_confirm_sign_up_form.h"
#include "kestrova/screens/auth/custom_sign_up_form.h"
#include "kestrova/screens/auth/sign_in_theme.h"

namespace kestrova {

namespace {

QPointer<brenk::CognitoAuth> sessionSignInClient() {
  return brenk::globalProviderContainer().notifier(brenk::authControllerProvider).signInClient();
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QStringList& LoginScreen::taglines() {
  static const QStringList lines = {
      QStringLiteral("Sign in to find out why your spirit level now calls you 'boss'."),
      QStringLiteral("Behind this login screen lies the ability to measure buildings with your mind. Well, almost."),
      QStringLiteral("Enter your credentials to activate your building X-ray vision. No spandex required."),
      QStringLiteral("Sign in to discover why tape measures are filing for unemployment."),
      QStringLiteral("Login now and watch as your productivity goes from 'meh' to 'how is that even possible?'"),
      QStringLiteral("The magic happens after login. The REAL magic, not the sad party trick kind."),
      QStringLiteral("Your building assessment superpowers are just one login away. Cape not included."),
      QStringLiteral("Sign in to join the secret society of people who finish work before lunch."),
      QStringLiteral("Login to discover why your competitors keep giving you suspicious looks."),
      QStringLiteral("Enter now to find out why building inspectors are calling us 'that unfair advantage'."),
      QStringLiteral("Behind this door: The ability to impress clients so much they'll think you're cheating."),
      QStringLiteral("Sign in to access technology so advanced, it's basically sorcery with a user interface."),
      QStringLiteral("Login to transform from 'regular building professional' to 'building assessment wizard'."),
      QStringLiteral("Your password unlocks the ability to finish a week's work before your coffee gets cold."),
      QStringLiteral("Sign in to discover why manual measurements are going extinct faster than dinosaurs."),
      QStringLiteral("Login to join the elite club of people who laugh at the phrase 'it'll take all day'."),
      QStringLiteral("Enter your credentials to activate your building whisperer abilities."),
      QStringLiteral("Sign in to find out why clipboards are organizing a protest against us."),
      QStringLiteral("Login to discover the real reason your colleagues think you've cloned yourself."),
      QStringLiteral("Log in and let the ladder enjoy a well-earned day off."),
  };
  return lines;
}

LoginScreen::LoginScreen(QPointer<brenk::CognitoAuth> client, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("loginScreen"));
  // Has to come before the flow is made, because the flow takes this client and the sign-up and
  // confirmation forms get theirs from flow.client().
  if (!client) client = sessionSignInClient();
  flow_ = new brenk::SignInFlow(client, this);
  // Only set up here; onUserState starts it. While it runs it also marks that a navigation has
  // been queued.
  fallback_.setSingleShot(true);
  fallback_.setInterval(2000);
  connect(&fallback_, &QTimer::timeout, this, &LoginScreen::fallbackFired);

  const brenk::ThemeData theme = buildSignInTheme();
  brenk::SharedLoginOptions options;
  options.taglines = taglines();
  options.logoBuilder = [](int height, QWidget* parent) -> QWidget* {
    // The second size is 0.6 of the first with the fraction cut off: 48 gives 28.8 and so 28.
    return makeLogo(height, static_cast<int>(height * 0.6), parent);
  };
  // The waiting view asks for the same navigation through onUserState, so whoever handles it must
  // accept more than one request for the same path.
  options.onAuthenticated = [this] { navigateNow(); };
  options.privacyPolicyUrl = brenk::Config::websiteUrl() + QStringLiteral("/privacy");
  options.signInTitle = QStringLiteral("Welcome back");
  options.signInSubtitle =
      QStringLiteral("Sign in to your account to continue your supernatural building assessment journey");
  options.signUpTitle = QStringLiteral("Create your account");
  options.signUpSubtitle = QStringLiteral("Join the building assessment revolution.");
  options.brandGradient = brenk::primaryDiagonalGradient(theme);
  options.signUpEnabled = true;
  options.signUpViewBuilder = [](brenk::SignInFlow& flow, QWidget* parent) -> QWidget* {
    // The form's callbacks may run after the flow is gone, so they hold a guarded pointer.
    // Finishing the sign-up and choosing "Sign in" both lead to the sign-in step, and the e-mail
    // handed over is not used.
    QPointer<brenk::SignInFlow> f(&flow);
    auto toSignIn = [f] {
      if (f) f->setStep(brenk::AuthStep::signIn);
    };
    return new CustomSignUpForm(flow.client(), [toSignIn](const QString&) { toSignIn(); }, toSignIn, parent);
  };
  options.confirmSignUpViewBuilder = [](brenk::SignInFlow& flow, QWidget* parent) -> QWidget* {
    QPointer<brenk::SignInFlow> f(&flow);
    // The user name is read when this view is built, so the form shows the one the flow holds at
    // that moment.
    return new CustomConfirmSignUpForm(
        flow.client(), flow.username(),
        [f] {
          if (f) f->setStep(brenk::AuthStep::signIn);
        },
        [f] {
          if (f) f->setStep(brenk::AuthStep::signUp);
        },
        parent);
  };
  options.theme = theme;
  options.signedInViewBuilder = [this](QWidget* parent) { return buildAuthenticatedChild(parent); };

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  // The options are moved away here, so every setting has to be made above this line.
  frame_ = new brenk::SharedLoginScreen(std::move(options), *flow_, this);
  root->addWidget(frame_);
}

LoginScreen::~LoginScreen() = default;

QWidget* LoginScreen::buildAuthenticatedChild(QWidget* parent) {
  auto* holder = new QWidget(parent);
  holder->setObjectName(QStringLiteral("authenticatedChild"));
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  // The waiting page: the ring in the primary colour, 16 below it the text at size 16. It is made
  // once for the signed-in step; each change of the session changes its text, or hides both while
  // there is nothing to wait for.
  auto* page = new QWidget(holder);
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  waitingRing_ = new brenk::ProgressRing(36, 4, brenk::themeFor(parent).colorScheme.primary, page);
  column->addWidget(waitingRing_, 0, Qt::AlignHCenter);
  column->addSpacing(16);
  waitingText_ = brenk::makeTextLabel(QString(), 16, 400, page, Qt::AlignHCenter);
  waitingText_->setObjectName(QStringLiteral("waitingText"));
  column->addWidget(waitingText_);
  column->addStretch(1);
  layout->addWidget(page);
  // Lets the listener ignore a change that arrives after this view is gone. Building the view
  // again assigns a new subscription in place of the earlier one.
  QPointer<QWidget> guard(holder);
  userSubscription_ = brenk::globalProviderContainer().listen(brenk::authControllerProvider, holder, [this, guard](const auto&) {
    if (!guard) return;
    // Once signed in the router has usually replaced this page already: nobody would see the
    // waiting view, and the router lands the user itself.
    if (!isVisible()) {
      changedWhileHidden_ = true;
      return;
    }
    onUserState();
  });
  // Fills the page from the present state, so that it does not have to wait for the next change.
  onUserState();
  return holder;
}

// Reads the state afresh instead of taking it as an argument, so it can be called at any time and
// shows the latest one. Both pointers have to be tested: the outer one is null when there is no
// value, the inner one when the value holds no user.
void LoginScreen::onUserState() {
  // Both are empty before the waiting view is built and after it is destroyed.
  if (!waitingRing_ || !waitingText_) return;
  const auto state = brenk::globalProviderContainer().read(brenk::authControllerProvider);
  const std::shared_ptr<brenk::User>* user = state.valueOrNull();
  QString waiting;
  // Applies only while no user is known. Loading with a user already present goes to the next
  // branch, which shows the welcome text but does not navigate until loading has ended.
  if (state.isLoading() && !(user && *user)) {
    waiting = QStringLiteral("Loading your account...");
  } else if (!state.hasError() && user && *user) {
    // A running timer means a navigation was queued within the last 2 s, so a burst of state
    // changes queues just one.
    if (!state.isLoading() && !fallback_.isActive()) {
      QPointer<LoginScreen> self(this);
      // Waits for the next turn of the event loop, because this method also runs inside the
      // session listener and before buildAuthenticatedChild has returned its widget. Navigating
      // there could remove the view while it is still in use.
      QTimer::singleShot(0, this, [self] {
        if (!self) return;
        brenk::logInfo(QStringLiteral("Auth fully ready - navigating directly to dashboard (CDN fix)"));
        self->navigateNow();
      });
      fallback_.start();
    }
    waiting = QStringLiteral("Welcome! Taking you to dashboard...");
  } else {
    if (state.hasError()) brenk::logWarning(QStringLiteral("Auth state has error: ") + state.errorText());
  }
  // Nothing to wait for: the page stays blank.
  waitingText_->setText(waiting);
  waitingRing_->setVisible(!waiting.isEmpty());
  waitingText_->setVisible(!waiting.isEmpty());
}

void LoginScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The sign-in's first numbers are worked out once the page is drawn, while the user types.
  brenk::callAfterFirstPaint(this, [this] { flow_->prepareSignIn(); });
  // The flag is cleared as it is read. Several changes while hidden need only one refresh, since
  // onUserState shows the current state.
  if (std::exchange(changedWhileHidden_, false)) onUserState();
}

// Tells listeners through the signal and then calls the router's function if one is set.
// Exceptions stop here because this runs from event handlers, and Qt does not support exceptions
// passing through its event loop.
void LoginScreen::navigateNow() {
  try {
    emit navigationRequested(landingPath_);
    if (navigation_.go) navigation_.go(landingPath_);
  } catch (...) {
    brenk::logError(QStringLiteral("Direct navigation failed: ") + brenk::errorText(std::current_exception()));
  }
}

void LoginScreen::fallbackFired() {
  try {
    // Without a location function there is no telling whether the user has moved on, so nothing is
    // forced.
    if (!navigation_.location) return;
    // Cuts off the query before comparing: "/login?next=a" becomes "/login" and still counts as
    // the login page.
    const QString path = navigation_.location().section(QLatin1Char('?'), 0, 0);
    if (path != QLatin1String("/login")) return;
    brenk::logInfo(QStringLiteral("Fallback timer triggered - forcing navigation to dashboard (CDN safety net)"));
    emit navigationRequested(landingPath_);
    if (navigation_.go) navigation_.go(landingPath_);
  } catch (...) {
    brenk::logWarning(QStringLiteral("Fallback timer navigation failed (likely disposed): ") +
                      brenk::errorText(std::current_exception()));
  }
}

}  // namespace kestrova
