#pragma once

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_manager.h"

namespace testsupport {

// Applies again, as it goes, the theme that was applied when it was made: a test that switches
// the theme leaves the tests after it the one it found.
class ThemeRestorer {
 public:
  ThemeRestorer() : theme_(brenk::ThemeManager::instance().theme()) {}
  ~ThemeRestorer() { brenk::ThemeManager::instance().apply(theme_); }
  ThemeRestorer(const ThemeRestorer&) = delete;
  ThemeRestorer& operator=(const ThemeRestorer&) = delete;

 private:
  brenk::ThemeData theme_;
};

}  // namespace testsupport
