#pragma once

#include <QString>

namespace brenk {

// Turns the raw text of any failure that reaches the chat into one short sentence for the user.
class ErrorMessageFormatter {
 public:
  // One of the fixed sentences; never fails.
  static QString format(const QString& raw);
};

}  // namespace brenk
