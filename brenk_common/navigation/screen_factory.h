#pragma once

#include <functional>

#include "brenk_common/navigation/route_match.h"

class QWidget;

namespace brenk {

// Makes the widget of one page from its match and what the host hands every screen (`Context`:
// the run's container and the host's navigation). The page's owner takes the widget.
template <typename Context>
using ScreenFactoryOf = std::function<QWidget*(const RouteMatch&, const Context&)>;

}  // namespace brenk
