/*
 * Holds the stateless rules behind a password form. A password is scored, and the score becomes a
 * level with its label, or a percentage. Separately, the form's entries are checked before a
 * change, and the text of a failed change is turned into a message for the user.
 */
#include "brenk_common/utils/password_rules.h"

#include <algorithm>

namespace brenk {

namespace {

bool containsWhere(const QString& text, bool (*test)(QChar)) { return std::any_of(text.begin(), text.end(), test); }

}  // namespace

double passwordStrength(const QString& password) {
  if (password.isEmpty()) return 0.0;
  double score = password.size() >= 8 ? 0.2 : 0.0;
  // Comes on top of the points for 8, so 12 units earn 0.3 for length.
  if (password.size() >= 12) score += 0.1;
  // Only ASCII letters count, here and for upper case: "é" earns nothing. "password" scores 0.2 +
  // 0.15 = 0.35, which is fair.
  if (containsWhere(password, [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); })) score += 0.15;
  if (containsWhere(password, [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); })) score += 0.15;
  if (containsWhere(password, [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); })) score += 0.2;
  if (containsWhere(password, [](QChar c) { return QStringLiteral("!@#$%^&*(),.?\":{}|<>").contains(c); })) score += 0.2;
  return std::clamp(score, 0.0, 1.0);
}

// Each bound belongs to the level above it: exactly 0.5 is good.
PasswordStrengthLevel passwordStrengthLevel(double score) {
  if (score < 0.3) return PasswordStrengthLevel::weak;
  if (score < 0.5) return PasswordStrengthLevel::fair;
  if (score < 0.7) return PasswordStrengthLevel::good;
  return PasswordStrengthLevel::strong;
}

QString passwordStrengthLabel(PasswordStrengthLevel level) {
  switch (level) {
    case PasswordStrengthLevel::weak:
      return QStringLiteral("Weak");
    case PasswordStrengthLevel::fair:
      return QStringLiteral("Fair");
    case PasswordStrengthLevel::good:
      return QStringLiteral("Good");
    // Leaves the switch for the return below, which also catches a level without a case of its
    // own.
    case PasswordStrengthLevel::strong:
      break;
  }
  return QStringLiteral("Strong");
}

QString passwordStrengthPercent(double score) {
  // The cast cuts off rather than rounds: 0.29 gives "28%", as 100 * 0.29 falls just under 29 in
  // double precision.
  return QString::number(static_cast<int>(100 * score)) + QStringLiteral("%");
}

// The order decides which message shows: a new password that is both short and unconfirmed reports
// its length first.
std::optional<QString> passwordFormProblem(const QString& current, const QString& proposed, const QString& confirmation) {
  if (current.isEmpty()) return QStringLiteral("Please enter your current password");
  if (proposed.isEmpty()) return QStringLiteral("Please enter a new password");
  if (proposed.size() < 8) return QStringLiteral("Password must be at least 8 characters");
  if (confirmation != proposed) return QStringLiteral("Passwords do not match");
  if (proposed == current) return QStringLiteral("New password must be different from current password");
  return std::nullopt;
}

QString passwordChangeFailureMessage(const QString& errorText) {
  // The first match wins and case matters, so a text that also mentions the password policy is
  // still reported as a wrong current password.
  if (errorText.contains(QStringLiteral("Incorrect username or password")) ||
      errorText.contains(QStringLiteral("NotAuthorizedException"))) {
    return QStringLiteral("Current password is incorrect");
  }
  // Both words must occur, in any order and not necessarily side by side.
  if (errorText.contains(QStringLiteral("password")) && errorText.contains(QStringLiteral("policy"))) {
    return QStringLiteral("Password does not meet requirements: must include uppercase, lowercase, number, and special character");
  }
  if (errorText.contains(QStringLiteral("LimitExceededException"))) return QStringLiteral("Too many attempts. Please try again later.");
  return QStringLiteral("Failed to change password");
}

}  // namespace brenk
