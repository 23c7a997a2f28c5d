#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace brenk {

// How strong a new password looks, for display only (the identity service enforces its own
// policy): 0.2 for at least 8 UTF-16 units, 0.1 more for at least 12, then 0.15 for a lower-case
// letter, 0.15 for an upper-case letter, 0.2 for a digit and 0.2 for one of
// !@#$%^&*(),.?":{}|<>, added in that order in double precision and clamped to 0..1; an
// empty password scores 0.
double passwordStrength(const QString& password);

enum class PasswordStrengthLevel { weak, fair, good, strong };
// Below 0.3 weak, below 0.5 fair, below 0.7 good, else strong.
PasswordStrengthLevel passwordStrengthLevel(double score);
// "Weak", "Fair", "Good", "Strong".
QString passwordStrengthLabel(PasswordStrengthLevel level);
// 100 × score truncated, followed by "%".
QString passwordStrengthPercent(double score);

// The password form's own checks, the first failing one: both passwords given, the new one at
// least 8 units, confirmed, and different from the current one. Nothing is trimmed.
std::optional<QString> passwordFormProblem(const QString& current, const QString& proposed, const QString& confirmation);

// The message for a failed change, chosen from the failure's text.
QString passwordChangeFailureMessage(const QString& errorText);

}  // namespace brenk
