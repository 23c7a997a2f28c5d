#pragma once

#include "brenk_common/navigation/route_match.h"

class QWidget;

namespace brenk {

// The placeholder page of a screen not built yet: its name, the location, the path
// parameters, the query and the kind of extra value.
QWidget* makePlaceholderScreen(const RouteMatch& match);

}  // namespace brenk
