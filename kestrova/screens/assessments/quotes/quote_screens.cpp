/*
 * Registers two builders that turn a matched route into the inputs of a quote detail screen. The
 * ids come from the route's parameters, while the records come from the extra value that travels
 * with a navigation and stay empty when it carries none. A screen gets the router as three
 * callbacks that hold it weakly, so a callback that runs after the router is gone does nothing.
 */
#include "kestrova/screens/assessments/quotes/quote_screens.h"

#include <QPointer>
#include <QTimer>

#include "brenk_common/models/customer_quote.h"
#include "brenk_common/models/quote_request_summary.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/assessments/quotes/customer_quote_detail_screen.h"
#include "kestrova/screens/assessments/quotes/quote_comparison_view.h"
#include "kestrova/screens/assessments/quotes/quote_request_detail_screen.h"
#include "kestrova/screens/screen_registry.h"

namespace kestrova {

namespace {

// An entry of the route's extra map, as the record itself or a shared pointer to it.
template <typename T>
std::optional<T> quoteExtraRecord(const RouteMatch& match, const QString& key) {
  // The pointer form of any_cast gives null instead of throwing when the extra is empty or holds
  // another type, so such a route ends in nullopt.
  const auto* map = std::any_cast<RouteExtraMap>(&match.extra);
  if (!map) return std::nullopt;
  const auto it = map->find(key);
  if (it == map->end()) return std::nullopt;
  const T* record = recordOf<T>(it->second);
  // The record is copied out, so the screen's inputs do not depend on how long the match lives.
  return record ? std::optional<T>(*record) : std::nullopt;
}

// Pages above the current one, and going back, through the router; a move runs on the next
// turn, since it can take away the very screen that asks for it.
QuoteScreenNavigation quoteNavigation(AppRouter& router) {
  QPointer<AppRouter> target(&router);
  QuoteScreenNavigation navigation;
  navigation.push = [target](const QString& location, std::any extra) {
    // The router is the timer's context, so its destruction drops a pending move. The location is
    // captured by value because the caller's reference may be gone by the next turn.
    QTimer::singleShot(0, target.data(), [target, location, extra = std::move(extra)] {
      if (target) target->push(location, extra);
    });
  };
  navigation.canGoBack = [target] { return target && target->canPop(); };
  navigation.goBack = [target] {
    QTimer::singleShot(0, target.data(), [target] {
      // Asked again here because the answer may have changed since the request: two goBack calls
      // in one turn queue two timers, and the second pops only if something is still left.
      if (target && target->canPop()) target->pop();
    });
  };
  return navigation;
}

}  // namespace

void registerQuoteScreens(ScreenRegistry& registry) {
  registry.add(screens::kQuoteRequestDetailScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    QuoteRequestDetailScreen::Inputs inputs;
    inputs.assessmentId = match.param(QStringLiteral("assessmentId"));
    inputs.quoteRequestId = match.param(QStringLiteral("quoteRequestId"));
    inputs.assessment = assessmentFromExtra(match).assessment;
    inputs.summary = quoteExtraRecord<brenk::QuoteRequestSummary>(match, QStringLiteral("summary"));
    return new QuoteRequestDetailScreen(context.container, std::move(inputs), quoteNavigation(context.router));
  });
  registry.add(screens::kCustomerQuoteDetailScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    CustomerQuoteDetailScreen::Inputs inputs;
    inputs.assessmentId = match.param(QStringLiteral("assessmentId"));
    inputs.customerQuoteId = match.param(QStringLiteral("customerQuoteId"));
    inputs.summary = quoteExtraRecord<brenk::CustomerQuoteSummary>(match, QStringLiteral("summary"));
    return new CustomerQuoteDetailScreen(context.container, std::move(inputs), quoteNavigation(context.router));
  });
}

}  // namespace kestrova
