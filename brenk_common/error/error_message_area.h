#pragma once

#include <QString>

namespace brenk {

// The message area of a screen in which the central error reporter tells the user about a
// failure: the text on the theme's error colour with one "Dismiss" action; it stays until the
// user dismisses it. Screens implement it; code without widgets only holds the interface.
class ErrorMessageArea {
 public:
  static constexpr const char* kDismissLabel = "Dismiss";
  virtual ~ErrorMessageArea() = default;
  virtual void showErrorMessage(const QString& text) = 0;
};

}  // namespace brenk
