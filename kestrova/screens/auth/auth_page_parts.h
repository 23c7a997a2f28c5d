#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"

class QVBoxLayout;

namespace kestrova {

// The program's logo asset.
QString logoAssetPath();
// The logo at a height; the product name as text (primary colour, weight 700, letter spacing
// 1.2, `textSize`) when the asset cannot be loaded.
brenk::BrandLogo* makeLogo(int height, int textSize, QWidget* parent);

// The header of the account forms: the logo, then the title (bold, centred) and the subtitle
// (70 % opacity, centred). Sizes none: the theme's title and body sizes.
struct AccountHeader {
  brenk::BrandLogo* logo;
  QLabel* title;
  QLabel* subtitle;
};
AccountHeader addAccountHeader(QVBoxLayout* column, QWidget* parent, const QString& title, const QString& subtitle,
                      int logoHeight, int logoTextSize, std::optional<int> titleSize, std::optional<int> subtitleSize);

// The layout of an account form inside `host`: the form's column (spacing 16, no inset: the page
// frame gives it) on its own widget, and `host`'s root layout that takes the page frame.
struct AccountFormColumn {
  QVBoxLayout* root;
  QWidget* form;
  QVBoxLayout* column;
};
AccountFormColumn addAccountFormColumn(QWidget* host);

// The "Verification Code" field of the confirmation forms (digits only), added to the column.
brenk::FormTextField* addVerificationCodeField(QVBoxLayout* column, QWidget* form, const QString& hint);

// The full-width primary button of the account forms (text 16 at weight 600, a 20-pixel ring
// in the on-primary colour while busy).
brenk::BusyButton* makeAccountPrimaryButton(const QString& text, QWidget* parent);

// The sign-up confirmation steps of the account forms; both fail with "No sign-in client is
// configured" when the form has no client.
QCoro::Task<> confirmSignUpWith(QPointer<brenk::CognitoAuth> client, QString username, QString code);
QCoro::Task<> resendSignUpCodeWith(QPointer<brenk::CognitoAuth> client, QString username);

// Runs one step of an account form (the task `start` makes) on behalf of `form`: `button` is busy
// and the banner cleared while it runs; then `onDone`, or the failure's text in the banner.
// Nothing happens after the form is gone.
void runAccountStep(QWidget* form, brenk::BusyButton* button, brenk::MessageBanner* banner,
                    const std::function<QCoro::Task<>()>& start, std::function<void()> onDone);

}  // namespace kestrova
