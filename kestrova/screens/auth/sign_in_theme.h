#pragma once

#include "brenk_common/theme/theme_data.h"

namespace kestrova {

// The fixed theme of the sign-in pages: light, seeded from 0xFF39BF97, whatever the user's
// appearance settings are; inputs outlined with small corners and a 2-wide focused border,
// body text 14, button labels 14 at weight 500.
brenk::ThemeData buildSignInTheme();

}  // namespace kestrova
