/*
 * Builds the sign-in page by filling an options object with the module's texts, logo builder and
 * success callback, then handing it with a sign-in flow to the shared frame, which fills the whole
 * widget. The flow gets its client from the auth controller's notifier. Control returns here only
 * through the callbacks: one makes the logo at the height the frame asks for, the other navigates
 * once the user is authenticated.
 */
#include "vorta/screens/vorta_login_screen.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

#include "brenk_common/config.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/services/sign_in_flow.h"
#include "brenk_common/widgets/auth/shared_login_screen.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"

namespace vorta {

namespace {

// The module's word mark at the requested height.
QWidget* makeLogo(int height, QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("VORTA"), parent);
  label->setObjectName(QStringLiteral("vorta_logo"));
  QFont font = label->font();
  // The letters take 60 percent of the height, cut to whole pixels: 48 gives 28. A height of 1
  // would give 0, which Qt rejects as a pixel size, so 1 is the least.
  font.setPixelSize(qMax(1, static_cast<int>(height * 0.6)));
  font.setWeight(QFont::Bold);
  // Absolute spacing is in pixels and does not scale with the height, so a small mark looks more
  // widely spaced than a large one.
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  label->setFont(font);
  label->setFixedHeight(height);
  label->setAlignment(Qt::AlignCenter);
  // The theme's style sheet colours every label of the page; the mark's own colour wins over it.
  label->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(brenk::themeFor(parent).colorScheme.primary)));
  return label;
}

}  // namespace

const QStringList& VortaLoginScreen::taglines() {
  // Built once, on the first call; the returned reference stays valid until the program ends.
  static const QStringList lines{
      QStringLiteral("Sign in to tame the chaos of twelve open tabs and one deadline."),
      QStringLiteral("Login and transform 'I'll do it later' into 'I already did it'."),
      QStringLiteral("Your vorta on every project, even the ones no one wants to touch."),
      QStringLiteral("Enter to see what 'done' actually looks like, for once."),
      QStringLiteral("Sign in \u2014 because standups deserve better than 'uhh, working on it'."),
      QStringLiteral("Login to turn your backlog from a black hole into a roadmap."),
      QStringLiteral("Where tasks go to get finished, not forgotten."),
      QStringLiteral("Sign in and make Gantt charts jealous of how smooth things are running."),
      QStringLiteral("Login to catch bottlenecks before they catch you."),
      QStringLiteral("Your team's heartbeat, without the panic monitor."),
      QStringLiteral("Sign in to ship on time, for real this time."),
      QStringLiteral("Login and discover what happens when nothing falls through the cracks."),
      QStringLiteral("Enter now to find out why your PM stopped sending 'gentle reminders'."),
      QStringLiteral("Sign in \u2014 the place where 'who owns this?' stops being a question."),
      QStringLiteral("Login to spend less time reporting status and more time making it."),
  };
  return lines;
}

VortaLoginScreen::VortaLoginScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                                   QWidget* parent)
    : QWidget(parent), navigation_(std::move(navigation)) {
  setObjectName(QStringLiteral("vorta_login_screen"));
  // Created before the frame, which takes it by reference; as a child of the screen it is deleted
  // with the screen.
  flow_ = new brenk::SignInFlow(container.notifier(brenk::authControllerProvider).signInClient(), this);

  brenk::SharedLoginOptions options;
  options.taglines = taglines();
  // This `parent` is the one the frame passes in, not the screen's own; the label belongs to it
  // and takes its theme colour from it.
  options.logoBuilder = [](int height, QWidget* parent) { return makeLogo(height, parent); };
  options.onAuthenticated = [this] {
    // The callback runs after the constructor has returned, hence the `navigation_` member.
    // Without a `go` function the page stays where it is.
    if (navigation_.go) navigation_.go(QStringLiteral("/projects"));
  };
  options.privacyPolicyUrl = brenk::Config::websiteUrl() + QStringLiteral("/privacy");
  options.signInTitle = QStringLiteral("Welcome back");
  options.signInSubtitle = QStringLiteral("Sign in to keep your projects moving without the drama.");
  options.signUpTitle = QStringLiteral("Create your account");
  options.signUpSubtitle = QStringLiteral("Start tracking projects that actually finish on time.");
  options.signUpEnabled = true;

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  // The options are moved away here, so each of them has to be set above this line.
  frame_ = new brenk::SharedLoginScreen(std::move(options), *flow_, this);
  root->addWidget(frame_);
}

}  // namespace vorta
