#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantAnimation>
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/sign_in_flow.h"
#include "brenk_common/theme/gradient_config.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"

class QTextDocument;

class QScrollArea;
class QVBoxLayout;

namespace brenk {

// What a host gives the shared sign-in frame.
struct SharedLoginOptions {
  QStringList taglines;
  // Builds the logo at a height (56 on wide layouts, 40 on narrow ones).
  std::function<QWidget*(int height, QWidget* parent)> logoBuilder;
  // Called once when the user is signed in and no signed-in view builder is given.
  std::function<void()> onAuthenticated;
  QString privacyPolicyUrl;
  QString signInTitle = QStringLiteral("Welcome back");
  QString signInSubtitle;
  QString signUpTitle = QStringLiteral("Create your account");
  QString signUpSubtitle;
  // Fills the brand panel; none: the Sunset Glow preset.
  std::optional<LinearGradient> brandGradient;
  bool signUpEnabled = true;
  // Replace the whole sign-up or confirm-sign-up step (no frame).
  std::function<QWidget*(SignInFlow& flow, QWidget* parent)> signUpViewBuilder;
  std::function<QWidget*(SignInFlow& flow, QWidget* parent)> confirmSignUpViewBuilder;
  // The theme of the whole frame; none: the program's.
  std::optional<ThemeData> theme;
  // Shown once signed in, in place of the frame's own redirect.
  std::function<QWidget*(QWidget* parent)> signedInViewBuilder;
  // Opens an address in the external browser, answering whether it did.
  std::function<bool(const QUrl&)> openUrl;
  // The installed version (empty: none shown).
  std::function<QString()> appVersion;
  std::chrono::milliseconds taglineInterval{5000};
};

// The brand half of the wide layout: the gradient and the current tagline, cross-faded over
// 500 ms when it changes.
class BrandPanel : public GradientPanel {
  Q_OBJECT

 public:
  BrandPanel(LinearGradient gradient, QStringList taglines, QWidget* parent = nullptr);
  void setIndex(int index);
  int index() const { return index_; }
  // The tagline shown (empty when there are none).
  QString currentTagline() const;
  // Whether the last tagline still fades into the new one.
  bool fading() const { return fade_.state() == QAbstractAnimation::Running; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawTagline(QPainter& p, const QString& text, double opacity);

  // A tagline laid out for one width, font and colour: kept while those stay (the panel paints
  // on every frame of a fade), for the two taglines a fade shows.
  struct LaidOutTagline {
    QString text;
    int width = -1;
    QFont font;
    QColor color;
    std::shared_ptr<QTextDocument> document;
  };
  const LaidOutTagline& laidOutTagline(const QString& text, int width, const QFont& font, const QColor& color);

  QStringList taglines_;
  int index_ = 0;
  int previous_ = -1;
  QVariantAnimation fade_;
  std::array<LaidOutTagline, 2> laidOut_;
  int nextLaidOut_ = 0;  // the place the next laid-out tagline takes
};

// Shown once signed in when the host brings no view of its own: a spinner with "Loading…";
// when the session holder shows a user (not loading) it calls `onAuthenticated` once, after
// the current event-loop turn.
class AuthenticatedRedirect : public QWidget {
  Q_OBJECT

 public:
  AuthenticatedRedirect(std::function<void()> onAuthenticated, QWidget* parent = nullptr);
  bool hasFired() const { return fired_; }

 private:
  void check();

  std::function<void()> onAuthenticated_;
  bool fired_ = false;
  ProviderSubscription subscription_;
};

// The branded frame around every step of signing in: logo, title, subtitle, the step's view,
// a privacy link and the installed version; from 900 pixels wide a brand panel with the
// gradient and rotating taglines stands beside the form. The frame keeps no step of its own:
// it shows the step of its SignInFlow.
class SharedLoginScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideFrom = 900;

  SharedLoginScreen(SharedLoginOptions options, SignInFlow& flow, QWidget* parent = nullptr);
  ~SharedLoginScreen() override;

  SignInFlow& flow() const { return *flow_; }
  bool isWide() const { return wide_; }
  int taglineIndex() const { return taglineIndex_; }
  bool taglineTimerActive() const { return taglineTimer_.isActive(); }
  QString versionText() const { return version_; }
  // The view of the current step (framed or the host's).
  QWidget* stepView() const { return stepView_; }
  // The brand panel of the framed step, or null (narrow, or an unframed step).
  BrandPanel* brandPanel() const;
  void openPrivacyPolicy();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Frame;
  void rebuild();
  QWidget* buildStep(AuthStep step, QWidget* parent);
  QWidget* framed(const QString& title, const QString& subtitle, QWidget* body, QWidget* parent);
  QWidget* withPrompt(QWidget* body, const QString& prompt, const QString& link, AuthStep target);

  SharedLoginOptions options_;
  QPointer<SignInFlow> flow_;
  QWidget* scope_;
  QVBoxLayout* scopeLayout_;
  QPointer<QWidget> stepView_;
  // The step shown before, hidden; it goes at the next change of step or with the screen.
  QPointer<QWidget> leftStep_;
  QTimer taglineTimer_;
  int taglineIndex_ = 0;
  QString version_;
  bool wide_ = false;
};

}  // namespace brenk
