/*
 * Writes change order quantities, money amounts and acceptance dates as text without consulting
 * the locale. Both number formats go through patternNumber, which rounds the magnitude, trims
 * optional zeros, settles the sign and then adds the commas.
 */
#include "vorta/utils/change_order_format.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace vorta {

namespace {

// The whole part with commas between groups of three digits.
QString groupedDigits(const QString& digits) {
  QString out;
  const int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    // A comma goes in when the digits still to come, this one included, are a multiple of three:
    // "1234567" gets one at i = 1 and i = 4, giving 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
    out += digits.at(i);
  }
  return out;
}

// `value` rounded to `decimals` places, grouped, with `minDecimals` to `decimals` places shown.
QString patternNumber(double value, int decimals, int minDecimals) {
  // Infinity and NaN have no digits to group or trim.
  if (!std::isfinite(value)) return QString::number(value);
  QString fixed = QString::number(std::fabs(value), 'f', decimals);
  QString whole = fixed;
  QString fraction;
  const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    whole = fixed.left(dot);
    fraction = fixed.mid(dot + 1);
  }
  while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
  // The sign is judged on the rounded digits, so a quantity of -0.00001 becomes "0.0000", is
  // trimmed to "0" and gets no minus.
  const bool negative = value < 0 && (whole.count(QLatin1Char('0')) != whole.size() ||
                                      fraction.count(QLatin1Char('0')) != fraction.size());
  QString out = (negative ? QStringLiteral("-") : QString()) + groupedDigits(whole);
  if (!fraction.isEmpty()) out += QLatin1Char('.') + fraction;
  return out;
}

}  // namespace

QString formatChangeOrderQuantity(double value) { return patternNumber(value, 4, 0); }

QString formatChangeOrderMoney(double value) { return QStringLiteral("$") + patternNumber(value, 2, 2); }

QString formatAcceptanceDate(const brenk::DateTime& moment) {
  const QDateTime when = moment.toQDateTime();
  const QDate date = moment.isUtc() ? when.toUTC().date() : when.toLocalTime().date();
  return QStringLiteral("%1-%2-%3")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace vorta
