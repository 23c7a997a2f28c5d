#pragma once

#include <QString>
#include <string_view>

namespace brenk {

// The name of a screen as the route table and the screen registry share it. Each key is declared
// once as a constant and both sides use the constant, so a misspelt screen does not compile
// (a name typed twice could silently miss and show a placeholder).
class ScreenKey {
 public:
  constexpr ScreenKey() = default;
  constexpr explicit ScreenKey(const char* name) : name_(name) {}
  QString name() const { return QString::fromLatin1(name_); }
  constexpr bool isEmpty() const { return name_[0] == '\0'; }
  friend constexpr bool operator==(ScreenKey a, ScreenKey b) {
    return std::string_view(a.name_) == std::string_view(b.name_);
  }

 private:
  const char* name_ = "";
};

}  // namespace brenk
