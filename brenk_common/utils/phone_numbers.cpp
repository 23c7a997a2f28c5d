/*
 * Splits a stored telephone text into calling code and local number, joins the two again and
 * checks the local part.
 */
#include "brenk_common/utils/phone_numbers.h"

namespace brenk {

SplitPhoneNumber splitPhoneNumber(const QString& telephone) {
  SplitPhoneNumber out;
  const QString text = telephone.trimmed();
  // Without a leading "+" no code is looked for: "0035312345" stays whole as the local number.
  if (!text.startsWith(QLatin1Char('+'))) {
    out.localNumber = text;
    return out;
  }
  qsizetype longest = 0;
  for (const CallingCodeEntry& entry : callingCodes()) {
    const QString prefix = QString::fromLatin1(entry.dialCode);
    // Table order does not matter for codes of different length, since only a longer match
    // replaces the one found.
    if (prefix.size() > longest && text.startsWith(prefix)) {
      longest = prefix.size();
      out.callingCode = entry.value;
    }
  }
  out.localNumber = out.callingCode ? text.mid(longest) : text;
  return out;
}

QString joinPhoneNumber(std::optional<CountryCallingCode> callingCode, const QString& localNumber) {
  const QString digits = localNumber.trimmed();
  if (digits.isEmpty() || !callingCode) return {};
  return dialCode(*callingCode) + digits;
}

std::optional<QString> validatePhoneNumber(const QString& localNumber) {
  if (localNumber.isEmpty()) return std::nullopt;
  if (localNumber.size() < 8) return QStringLiteral("Enter a valid phone number");
  return std::nullopt;
}

}  // namespace brenk
