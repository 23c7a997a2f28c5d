/*
 * Supplies the shared pieces of the account forms: logo and header, form column, code field,
 * primary button, and the confirm and resend steps. A form first gets its column, fills it with
 * these widgets and puts its page frame into the returned root layout. Its network steps go
 * through runAccountStep, which ties a task to a button's busy state and an error banner, so
 * failures thrown by the steps end up as banner text.
 */
#include "kestrova/screens/auth/auth_page_parts.h"

#include <QLabel>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/theme_scope.h"

// Stays outside the namespace because Q_INIT_RESOURCE declares a function of the resource file,
// which has to be found at global scope.
static void initKestrovaAssets() { Q_INIT_RESOURCE(kestrova_assets); }

namespace kestrova {

QString logoAssetPath() {
  // The static's initialiser runs the registration once, on the first call, before the path is
  // handed out.
  static const bool loaded = (initKestrovaAssets(), true);
  Q_UNUSED(loaded);
  return QStringLiteral(":/assets/images/logo.png");
}

brenk::BrandLogo* makeLogo(int height, int textSize, QWidget* parent) {
  auto* logo = new brenk::BrandLogo(logoAssetPath(), height, parent, textSize);
  logo->setObjectName(QStringLiteral("logo"));
  return logo;
}

AccountHeader addAccountHeader(QVBoxLayout* column, QWidget* parent, const QString& title, const QString& subtitle,
                      int logoHeight, int logoTextSize, std::optional<int> titleSize, std::optional<int> subtitleSize) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  brenk::BrandLogo* logo = makeLogo(logoHeight, logoTextSize, parent);
  column->addWidget(logo, 0, Qt::AlignHCenter);
  auto* titleLabel = brenk::makeTextLabel(title, titleSize.value_or(static_cast<int>(theme.textTheme.headlineSmall.fontSize)),
                                          700, parent, Qt::AlignHCenter);
  titleLabel->setObjectName(QStringLiteral("formTitle"));
  column->addWidget(titleLabel);
  auto* subtitleLabel = brenk::makeTextLabel(
      subtitle, subtitleSize.value_or(static_cast<int>(theme.textTheme.bodyMedium.fontSize)), 400, parent, Qt::AlignHCenter);
  subtitleLabel->setObjectName(QStringLiteral("formSubtitle"));
  // HexArgb keeps the alpha in the colour's name; the default format would drop it and draw the
  // subtitle fully opaque.
  subtitleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(
      brenk::theme::withAlpha(theme.colorScheme.onSurface, 0.7).name(QColor::HexArgb)));
  column->addWidget(subtitleLabel);
  return {logo, titleLabel, subtitleLabel};
}

AccountFormColumn addAccountFormColumn(QWidget* host) {
  auto* root = new QVBoxLayout(host);
  root->setContentsMargins(0, 0, 0, 0);
  // Starts as a child of the host but is in no layout yet: the root is returned empty, and the
  // page frame later takes the form as its own child.
  auto* form = new QWidget(host);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  return {root, form, column};
}

brenk::FormTextField* addVerificationCodeField(QVBoxLayout* column, QWidget* form, const QString& hint) {
  auto* code = new brenk::FormTextField(QStringLiteral("Verification Code"), form);
  code->setHint(hint);
  code->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(code);
  return code;
}

brenk::BusyButton* makeAccountPrimaryButton(const QString& text, QWidget* parent) {
  auto* button = new brenk::BusyButton(text, 20, parent);
  button->setObjectName(QStringLiteral("primaryAction"));
  brenk::setButtonKind(button, brenk::ButtonKind::filled);
  button->setRingColor(brenk::themeFor(parent).colorScheme.onPrimary);
  button->setMinimumHeight(48);
  QFont font = button->font();
  font.setPixelSize(16);
  font.setWeight(QFont::DemiBold);
  button->setFont(font);
  return button;
}

// The parameters are taken by value because the coroutine may still be suspended after the
// caller's arguments are gone. The QPointer reads as null once the client is destroyed, and the
// resulting exception is kept in the task and surfaces where that is awaited.
QCoro::Task<> confirmSignUpWith(QPointer<brenk::CognitoAuth> client, QString username, QString code) {
  if (!client) throw brenk::StateError(QStringLiteral("No sign-in client is configured"));
  co_await client->confirmSignUp(username, code);
}

QCoro::Task<> resendSignUpCodeWith(QPointer<brenk::CognitoAuth> client, QString username) {
  if (!client) throw brenk::StateError(QStringLiteral("No sign-in client is configured"));
  co_await client->resendSignUpCode(username);
}

void runAccountStep(QWidget* form, brenk::BusyButton* button, brenk::MessageBanner* banner,
                    const std::function<QCoro::Task<>()>& start, std::function<void()> onDone) {
  // Set before start() runs, so a form that tests isBusy() on this button refuses a second run
  // from the first moment.
  button->setBusy(true);
  banner->setMessage(std::nullopt);
  brenk::spawnFor(
      form, start(),
      [button, onDone = std::move(onDone)] {
        // The button is released before onDone, which may lead away from the form.
        button->setBusy(false);
        if (onDone) onDone();
      },
      [button, banner](std::exception_ptr failure) {
        button->setBusy(false);
        banner->setMessage(brenk::errorText(failure));
      });
}

}  // namespace kestrova
