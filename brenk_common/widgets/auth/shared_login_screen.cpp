/*
 * Shows a sign-in flow one step at a time and swaps the view when the flow's step changes. rebuild
 * asks buildStep for the step's view: the built-in forms are wrapped in a Frame, which sets the
 * form beside a brand panel when there is room, while views from the host's builders and the
 * signed-in redirect go in unframed. The tagline index and the version text live in the screen and
 * are read by a Frame as it is built, so they outlast a change of step. AuthenticatedRedirect
 * waits for the auth controller to have a user, then calls the host's callback once.
 */
#include "brenk_common/widgets/auth/shared_login_screen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

#include "brenk_common/config.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/auth/sign_in_forms.h"
#include "brenk_common/widgets/theme_scope.h"

namespace brenk {

namespace {

// The stretches above and below hold the ring and its label in the vertical middle. The ring's
// colour is read from the parent's theme once, when the page is built.
QWidget* spinnerPage(const QString& text, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  auto* ring = new ProgressRing(36, 4, themeFor(parent).colorScheme.primary, page);
  column->addWidget(ring, 0, Qt::AlignHCenter);
  column->addSpacing(16);
  auto* label = makeTextLabel(text, 16, 400, page, Qt::AlignHCenter);
  column->addWidget(label);
  column->addStretch(1);
  return page;
}

}  // namespace

// ---- BrandPanel

BrandPanel::BrandPanel(LinearGradient gradient, QStringList taglines, QWidget* parent)
    : GradientPanel(std::move(gradient), parent), taglines_(std::move(taglines)) {
  setObjectName(QStringLiteral("brandPanel"));
  fade_.setStartValue(0.0);
  fade_.setEndValue(1.0);
  fade_.setDuration(500);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// Keeps the old index in previous_ so that paintEvent can fade that tagline out while the new one
// fades in. The same index again is ignored and starts no fade. The stop is needed because
// starting a running animation does nothing: a change in the middle of a fade would otherwise not
// restart it.
void BrandPanel::setIndex(int index) {
  if (index == index_) return;
  previous_ = index_;
  index_ = index;
  fade_.stop();
  fade_.start();
  update();
}

QString BrandPanel::currentTagline() const {
  // Must come before the modulo, which would divide by zero on an empty list. With 3 taglines,
  // index 5 gives entry 2.
  if (taglines_.isEmpty()) return {};
  return taglines_.value(index_ % taglines_.size());
}

// A small cache of laid-out documents: a fade repaints many times, and the HTML need not be parsed
// and laid out again while text, width, font and colour stay the same. On a miss the slots are
// overwritten in turn, so the returned reference holds only until its slot is reused; drawTagline
// uses it at once.
const BrandPanel::LaidOutTagline& BrandPanel::laidOutTagline(const QString& text, int width, const QFont& font,
                                                              const QColor& color) {
  for (const LaidOutTagline& kept : laidOut_) {
    if (kept.document && kept.width == width && kept.text == text && kept.color == color && kept.font == font) return kept;
  }
  LaidOutTagline& made = laidOut_[static_cast<size_t>(nextLaidOut_)];
  nextLaidOut_ = (nextLaidOut_ + 1) % static_cast<int>(laidOut_.size());
  auto doc = std::make_shared<QTextDocument>();
  doc->setDefaultFont(font);
  doc->setTextWidth(width);
  // The tagline is escaped, so markup in it shows as plain characters. Both values go into one arg
  // call; with two calls, a "%1" or "%2" inside the tagline could be taken for a place to fill.
  doc->setHtml(QStringLiteral("<p align=\"center\" style=\"line-height:140%; color:%1\">%2</p>")
                   .arg(color.name(), text.toHtmlEscaped()));
  made = LaidOutTagline{text, width, font, color, std::move(doc)};
  return made;
}

void BrandPanel::drawTagline(QPainter& p, const QString& text, double opacity) {
  if (text.isEmpty() || opacity <= 0) return;
  const ThemeData& theme = themeFor(this);
  const TextStyle& style = theme.textTheme.headlineSmall;
  QFont font = style.toFont(this->font());
  font.setWeight(QFont::Bold);
  // Leaves 48 pixels free on each side, matching the translate below: a panel 600 wide gives a
  // text width of 504. A panel narrower than 96 gives 0 instead of a negative width.
  QTextDocument& doc = *laidOutTagline(text, std::max(0, width() - 96), font, theme.colorScheme.onPrimary).document;
  const double y = (height() - doc.size().height()) / 2;
  // paintEvent may draw two taglines with the same painter, so the opacity and the offset must be
  // undone after each.
  p.save();
  p.setOpacity(opacity);
  p.translate(48, y);
  doc.drawContents(&p);
  p.restore();
}

void BrandPanel::paintEvent(QPaintEvent* event) {
  GradientPanel::paintEvent(event);
  if (taglines_.isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // When no fade runs, t is 1 and only the current tagline is drawn. During a fade the two
  // opacities add up to 1: at 0.25 the old tagline is drawn at 0.75 and the new one at 0.25. A
  // negative previous_ means there is nothing to fade out.
  const double t = fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toDouble() : 1.0;
  if (previous_ >= 0 && t < 1.0) drawTagline(p, taglines_.value(previous_ % taglines_.size()), 1.0 - t);
  drawTagline(p, currentTagline(), t);
}

// ---- AuthenticatedRedirect

AuthenticatedRedirect::AuthenticatedRedirect(std::function<void()> onAuthenticated, QWidget* parent)
    : QWidget(parent), onAuthenticated_(std::move(onAuthenticated)) {
  setObjectName(QStringLiteral("authenticatedRedirect"));
  auto* column = new QVBoxLayout(this);
  column->addWidget(spinnerPage(QStringLiteral("Loading\u2026"), this));
  subscription_ = globalProviderContainer().listen(authControllerProvider, this, [this](const auto&) { check(); });
  // Covers a user who is already there when the widget is made, for whom no further change need
  // come.
  check();
}

// Runs on each change of the auth state, but goes on only with a non-null user and a state that is
// no longer loading; a user held while a load still runs has to wait for the next change. fired_
// is set before the callback is queued, so further changes can't queue it twice.
void AuthenticatedRedirect::check() {
  if (fired_) return;
  const auto state = globalProviderContainer().read(authControllerProvider);
  const std::shared_ptr<User>* user = state.valueOrNull();
  if (!user || !*user || state.isLoading()) return;
  fired_ = true;
  QPointer<AuthenticatedRedirect> self(this);
  // Deferred to the event loop because check can run inside the constructor or a provider
  // notification, where the host's callback might tear down this widget.
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    logInfo(QStringLiteral("SharedLoginScreen: auth ready \u2014 calling onAuthenticated"));
    if (self->onAuthenticated_) self->onAuthenticated_();
  });
}

// ---- the frame of one step

class SharedLoginScreen::Frame : public QWidget {
 public:
  // Takes over the body by moving it under content_. The widgets are made here once; sizes,
  // margins, the logo and the column's order are left to apply, which must come last because it
  // uses them all.
  Frame(SharedLoginScreen* screen, QString title, QString subtitle, QWidget* body, bool wide, QWidget* parent)
      : QWidget(parent), screen_(screen), body_(body) {
    setObjectName(QStringLiteral("loginFrame"));
    const ThemeData& theme = themeFor(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("loginFormSide"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* side = new QWidget();
    side->setObjectName(QStringLiteral("loginFormSurface"));
    side->setAutoFillBackground(true);
    QPalette pal = side->palette();
    pal.setColor(QPalette::Window, theme.colorScheme.surface);
    side->setPalette(pal);
    // The id selector keeps the background to this one widget; a bare rule would pass down to its
    // children.
    side->setStyleSheet(QStringLiteral("#loginFormSurface { background: %1; }").arg(theme.colorScheme.surface.name()));
    sideLayout_ = new QHBoxLayout(side);
    content_ = new QWidget(side);
    content_->setObjectName(QStringLiteral("loginContent"));
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    sideLayout_->addStretch(1);
    // The content gets nearly all the width until it reaches the maximum set in apply; from there
    // the equal stretches beside it keep it centred.
    sideLayout_->addWidget(content_, 100);
    sideLayout_->addStretch(1);
    scroll_->setWidget(side);

    title_ = makeTextLabel(title, 24, 700, content_);
    title_->setObjectName(QStringLiteral("loginTitle"));
    subtitle_ = makeTextLabel(subtitle, 14, 400, content_);
    subtitle_->setObjectName(QStringLiteral("loginSubtitle"));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colorScheme.onSurface.name()));
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colorScheme.onSurfaceVariant.name()));
    body_->setParent(content_);
    privacy_ = makeLinkButton(QStringLiteral("Privacy Policy"), content_, true);
    privacy_->setObjectName(QStringLiteral("privacyLink"));
    QObject::connect(privacy_, &QPushButton::clicked, screen_, &SharedLoginScreen::openPrivacyPolicy);
    version_ = new QLabel(content_);
    version_->setObjectName(QStringLiteral("versionLabel"));
    version_->setAlignment(Qt::AlignHCenter);
    version_->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme::withAlpha(theme.colorScheme.onSurface, 0.5).name(QColor::HexArgb)));

    const SharedLoginOptions& o = screen_->options_;
    brand_ = new BrandPanel(o.brandGradient ? *o.brandGradient : GradientPresets::sunsetGlow().toLinearGradient(),
                            o.taglines, this);
    // A new step's panel goes on from the screen's current tagline instead of starting over at the
    // first.
    brand_->setIndex(screen_->taglineIndex_);
    row->addWidget(scroll_, 1);
    row->addWidget(brand_, 1);
    apply(wide);
  }

  BrandPanel* brand() const { return brand_; }
  bool wide() const { return wide_; }
  void refreshVersion() {
    version_->setText(QStringLiteral("Version ") + screen_->version_);
    // With no version known, the label is hidden instead of showing a bare "Version".
    version_->setVisible(!screen_->version_.isEmpty());
  }

  // Switches between the two-pane and the single-pane layout. It can run again on the same frame,
  // so it first empties the column: deleting the layout items removes the gaps but not the
  // widgets, which stay children of content_ and are added again below.
  void apply(bool wide) {
    wide_ = wide;
    brand_->setVisible(wide);
    const int margin = wide ? 48 : 24;
    sideLayout_->setContentsMargins(margin, margin, margin, margin);
    content_->setMaximumWidth(wide ? 400 : 380);
    auto setSize = [](QWidget* w, int px) {
      QFont f = w->font();
      f.setPixelSize(px);
      w->setFont(f);
    };
    setSize(title_, wide ? 24 : 22);
    setSize(subtitle_, wide ? 14 : 13);
    const int footerSize = wide ? 12 : 11;
    privacy_->setStyleSheet(linkButtonStyle(themeFor(this).colorScheme.primary, true, footerSize));
    setSize(version_, footerSize);
    refreshVersion();

    // Rebuild the column with this layout's logo and gaps.
    while (QLayoutItem* item = column_->takeAt(0)) delete item;
    // The logo is made for a fixed height (56 or 40), so it is replaced, unlike the other widgets.
    if (logo_) {
      logo_->hide();
      delete logo_.data();
    }
    const SharedLoginOptions& o = screen_->options_;
    const int logoHeight = wide ? 56 : 40;
    logo_ = o.logoBuilder ? o.logoBuilder(logoHeight, content_) : new BrandLogo(QString(), logoHeight, content_);
    logo_->setParent(content_);
    logo_->show();
    column_->addStretch(1);
    column_->addWidget(logo_, 0, Qt::AlignHCenter);
    column_->addSpacing(wide ? 40 : 32);
    column_->addWidget(title_);
    column_->addSpacing(8);
    column_->addWidget(subtitle_);
    column_->addSpacing(wide ? 32 : 24);
    column_->addWidget(body_);
    column_->addSpacing(wide ? 24 : 16);
    column_->addWidget(privacy_, 0, Qt::AlignHCenter);
    column_->addSpacing(12);
    column_->addWidget(version_);
    column_->addStretch(1);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= SharedLoginScreen::kWideFrom;
    // The column is rebuilt only when the width crosses the limit, not on each resize.
    if (wide != wide_) apply(wide);
  }

 private:
  SharedLoginScreen* screen_;
  QWidget* body_;
  QScrollArea* scroll_;
  QHBoxLayout* sideLayout_;
  QWidget* content_;
  QVBoxLayout* column_;
  QPointer<QWidget> logo_;
  QLabel* title_;
  QLabel* subtitle_;
  QPushButton* privacy_;
  QLabel* version_;
  BrandPanel* brand_;
  bool wide_ = false;
};

// ---- SharedLoginScreen

SharedLoginScreen::SharedLoginScreen(SharedLoginOptions options, SignInFlow& flow, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), flow_(&flow) {
  setObjectName(QStringLiteral("sharedLoginScreen"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  // The steps are built under scope_, so a theme given in the options applies to them alone;
  // without one, a plain widget takes its place and the layout stays the same.
  if (options_.theme) {
    scope_ = new ThemeScope(*options_.theme, this);
  } else {
    scope_ = new QWidget(this);
  }
  root->addWidget(scope_);
  scopeLayout_ = new QVBoxLayout(scope_);
  scopeLayout_->setContentsMargins(0, 0, 0, 0);

  // Tagline rotation.
  if (!options_.taglines.isEmpty()) {
    taglineTimer_.setInterval(options_.taglineInterval);
    connect(&taglineTimer_, &QTimer::timeout, this, [this] {
      // The index moves on even when no brand panel is showing, and wraps: with 3 taglines, 2 is
      // followed by 0.
      taglineIndex_ = (taglineIndex_ + 1) % options_.taglines.size();
      if (BrandPanel* panel = brandPanel()) panel->setIndex(taglineIndex_);
    });
    taglineTimer_.start();
  }

  // The installed version.
  try {
    // The host's function may throw; the screen then still opens, with an empty version. This has
    // to come before rebuild, since the first frame reads version_.
    version_ = options_.appVersion ? options_.appVersion() : Config::values().appVersion;
  } catch (...) {
    logWarning(QStringLiteral("SharedLoginScreen: failed to load app version: ") + errorText(std::current_exception()));
    version_.clear();
  }

  connect(flow_, &SignInFlow::stepChanged, this, [this] { rebuild(); });
  rebuild();
}

SharedLoginScreen::~SharedLoginScreen() = default;

// Null when the step's view is not a Frame, such as a host's own view, or when the frame is narrow
// and its panel hidden. Frame has no Q_OBJECT, hence dynamic_cast.
BrandPanel* SharedLoginScreen::brandPanel() const {
  auto* frame = dynamic_cast<Frame*>(stepView_.data());
  if (!frame || !frame->wide()) return nullptr;
  return frame->brand();
}

void SharedLoginScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  wide_ = event->size().width() >= kWideFrom;
}

void SharedLoginScreen::openPrivacyPolicy() {
  const QUrl url(options_.privacyPolicyUrl);
  // The tests run left to right, so neither the host's opener nor the desktop's is called for an
  // invalid address or a scheme other than http and https. Such a case is only logged, like a
  // failed launch.
  const bool opened = url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
                      (options_.openUrl ? options_.openUrl(url) : QDesktopServices::openUrl(url));
  if (!opened) {
    logWarning(QStringLiteral("SharedLoginScreen: could not launch privacy policy URL: ") + options_.privacyPolicyUrl);
  }
}

void SharedLoginScreen::rebuild() {
  if (!flow_) return;
  // The step left is hidden and kept until the next change: at a sign-in its teardown would hold
  // the account's load; the screen takes it along when the router retires the screen.
  if (leftStep_) leftStep_->deleteLater();
  // At most two steps are held: going from A to B hides A, and going on to C deletes A and hides
  // B. Hiding also protects a link in the step being left, whose click handler may be what caused
  // this call. The hidden view takes no room in the layout.
  leftStep_ = stepView_;
  if (stepView_) stepView_->hide();
  QWidget* view = buildStep(flow_->step(), scope_);
  stepView_ = view;
  if (view) {
    scopeLayout_->addWidget(view);
    // Before the screen shows, the step shows with it; showing it now would lay it out and
    // style every widget in it while the screen may still be moved into its window.
    if (isVisible()) view->show();
  }
}

// Puts the body and a link to another step into one holder, so that framed can treat them as a
// single body. The link changes only the flow's step; the new view then comes through stepChanged
// and rebuild. The flow is held by a guarded pointer, since it may go before the button does.
QWidget* SharedLoginScreen::withPrompt(QWidget* body, const QString& prompt, const QString& link, AuthStep target) {
  auto* holder = new QWidget(scope_);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  body->setParent(holder);
  column->addWidget(body);
  column->addSpacing(16);
  QPushButton* button = makeLinkButton(link, holder);
  button->setObjectName(QStringLiteral("switchStepLink"));
  QPointer<SignInFlow> flow = flow_;
  connect(button, &QPushButton::clicked, holder, [flow, target] {
    if (flow) flow->setStep(target);
  });
  column->addWidget(makePromptRow(prompt, button, holder));
  return holder;
}

QWidget* SharedLoginScreen::framed(const QString& title, const QString& subtitle, QWidget* body, QWidget* parent) {
  // A parent not laid out yet (the first step, made before its window shows) will be about as
  // wide as its window: the column is built once for that width instead of once narrow and again
  // when the window first lays it out.
  const int width = parent->testAttribute(Qt::WA_Resized) ? parent->width() : parent->window()->width();
  auto* frame = new Frame(this, title, subtitle, body, width >= kWideFrom, parent);
  // A new child widget starts at Qt's small default size; this gives it the parent's size at once.
  // If the width guessed above proves wrong, the frame corrects its layout in resizeEvent.
  frame->resize(parent->size());
  return frame;
}

// Returns the step's view, or null, which rebuild accepts. The forms are created under parent and
// then moved into the holder or the frame that wraps them.
QWidget* SharedLoginScreen::buildStep(AuthStep step, QWidget* parent) {
  SignInFlow& flow = *flow_;
  switch (step) {
    case AuthStep::signIn: {
      QWidget* body = new SignInForm(flow, parent);
      if (options_.signUpEnabled) {
        body = withPrompt(body, QStringLiteral("Don't have an account? "), QStringLiteral("Sign up"), AuthStep::signUp);
      }
      return framed(options_.signInTitle, options_.signInSubtitle, body, parent);
    }
    case AuthStep::signUp: {
      // Tested before the host's sign-up builder, so a disabled sign-up wins over a custom view.
      if (!options_.signUpEnabled) {
        QPointer<SharedLoginScreen> self(this);
        // Setting the step right here would enter rebuild again before it had stored this view.
        // The step is tested once more because it may have changed before the timer fires.
        QTimer::singleShot(0, this, [self] {
          if (self && self->flow_ && self->flow_->step() == AuthStep::signUp) self->flow_->setStep(AuthStep::signIn);
        });
        auto* ring = new QWidget(parent);
        auto* l = new QVBoxLayout(ring);
        l->addWidget(new ProgressRing(36, 4, themeFor(parent).colorScheme.primary, ring), 0, Qt::AlignHCenter);
        return framed(options_.signInTitle, options_.signInSubtitle, ring, parent);
      }
      if (options_.signUpViewBuilder) return options_.signUpViewBuilder(flow, parent);
      QWidget* body = withPrompt(new SignUpForm(flow, parent), QStringLiteral("Already have an account? "),
                                 QStringLiteral("Sign in"), AuthStep::signIn);
      return framed(QStringLiteral("Create your account"), options_.signUpSubtitle, body, parent);
    }
    case AuthStep::confirmSignUp:
      if (options_.confirmSignUpViewBuilder) return options_.confirmSignUpViewBuilder(flow, parent);
      return framed(QStringLiteral("Confirm your email"), QStringLiteral("Enter the verification code we sent to your inbox."),
                    new ConfirmSignUpForm(flow, parent), parent);
    case AuthStep::resetPassword:
      return framed(QStringLiteral("Reset password"),
                    QStringLiteral("Enter your email and we will send a reset link your way."),
                    new ResetPasswordForm(flow, parent), parent);
    case AuthStep::confirmResetPassword:
      return framed(QStringLiteral("Set a new password"), QStringLiteral("Enter the code we sent and choose a new password."),
                    new ConfirmResetPasswordForm(flow, parent), parent);
    case AuthStep::signedIn:
      // A host's view replaces the redirect, and with it the call to onAuthenticated.
      if (options_.signedInViewBuilder) return options_.signedInViewBuilder(parent);
      return new AuthenticatedRedirect(options_.onAuthenticated, parent);
  }
  return nullptr;
}

}  // namespace brenk
