/*
 * Ties the document workspace's screen key to a builder that turns a matched route into the detail
 * screen, or into a placeholder when the route carries no assessment, and hands the screen a way
 * back to the assessments list.
 */
#include "kestrova/screens/assessments/tender/tender_screens.h"

#include <QPointer>
#include <QTimer>

#include "kestrova/core/router/app_router.h"
#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/assessments/tender/tender_assessment_detail_screen.h"
#include "kestrova/screens/screen_registry.h"

namespace kestrova {

void registerTenderScreens(ScreenRegistry& registry) {
  registry.add(screens::kTenderAssessmentDetailScreen,
               [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                 const AssessmentRouteArgs args = assessmentRouteArgs(match);
                 if (!args.assessment) return makePlaceholderScreen(match);
                 QPointer<AppRouter> router(&context.router);
                 // Leaving runs on the next turn: it replaces the very screen that asks for it.
                 auto onBack = [router] {
                   // The router is the timer's context object, so Qt drops the pending call if the
                   // router is destroyed before the next turn.
                   QTimer::singleShot(0, router.data(), [router] {
                     if (router) router->go(QStringLiteral("/assessments"));
                   });
                 };
                 return new TenderAssessmentDetailScreen(context.container, *args.assessment, args.isSnapshot,
                                                         onBack);
               });
}

}  // namespace kestrova
