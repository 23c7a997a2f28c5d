#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSize>
#include <any>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/core/tour/tour_plan.h"

class QWidget;

namespace brenk {
class CognitoAuth;
}

namespace kestrova {

// What the screen tour knows of a page it opened: whether it was opened for a record of the
// demo data, and which screen its route declares and which one it shows.
struct TourPageFacts {
  bool forDemoRecord = false;
  QString declaredScreen;  // empty when the route does not declare one
  QString shownScreen;
  bool sameRoute = true;  // the router still shows the route opened (no redirect)
};

// The status of a page, told by its views, the first that applies:
//   "error view"     an error view ("errorView") is on show;
//   "not found"      a view that says the record or page was not found;
//   "not available"  a text on show says something is "not available";
//   "other page"     the route shows another screen than its own (an unusable value);
//   "empty"          a page of a demo record shows an empty state (a view named "...empty..."
//                    or with the property "emptyState") over a quarter of its area or more;
//   "placeholder"    the placeholder page (property "placeholderScreen", also inside a frame);
//   "ok"             none of these.
QString tourPageStatus(const QWidget* page, const TourPageFacts& facts);

// The name of the empty state on show over a quarter of the page or more (its object name, else
// its class), or the empty text.
QString shownEmptyState(const QWidget* page);

class AppRouter;
class MainWindow;

// The screen tour (--tour FILE): signs in with the account named by KESTROVA_TOUR_EMAIL and
// KESTROVA_TOUR_PASSWORD, then opens every route of the table with the demo data's ids (FILE:
// the stand-in's --demo-routes output) and the not-found page. For each page it waits until the
// window has stopped repainting, then writes to standard output
//   TOUR<TAB>log<TAB><name><TAB><level><TAB><message>   for each warning or error logged there
//   TOUR<TAB>page<TAB><name><TAB><status><TAB><location opened><TAB><location shown>
// (status as `tourPageStatus` above tells it from the page's views) and waits for a line on standard input before
// the next page, so that whoever drives it can grab the screen. "TOUR<TAB>done" ends it and
// the program quits; "TOUR<TAB>failed<TAB><reason>" ends it with exit status 1. The pages are
// visited once per window size (KESTROVA_TOUR_SIZES, "1280x800,900x800" by default), each round
// after "TOUR<TAB>size<TAB><w>x<h>". A page is settled when for a while nothing was painted or
// laid out and no REST answer was awaited (`restExchangesInFlight`). The previews are handed a
// processed file of the demo library, as the file lists hand one.
// With KESTROVA_TOUR_WINDOWS set ("first": before the pages, "only": instead of them) it first
// opens each window of `windowStops()` through its control, waits until it has painted, and writes
//   TOUR<TAB>window<TAB><name><TAB><status><TAB><x> <y> <w> <h><TAB><card x> <card y> <w> <h>
// (status "shown" or why not; the window's rectangle on the screen and its card's, the part it
// draws), waits for the driver's line, then closes it.
class ScreenTour : public QObject {
  Q_OBJECT

 public:
  struct Timing {
    int minimumMs = 800;    // every page is given this long before it counts as settled
    int quietMs = 600;      // ... and then this long without repainting
    int longestMs = 8000;   // a page that keeps repainting (a spinner) is taken after this
    int answerMs = 120000;  // the wait for the driver's line
  };

  ScreenTour(brenk::ProviderContainer& container, MainWindow& window, brenk::CognitoAuth* auth, QList<TourStop> stops,
             Timing timing);
  ScreenTour(brenk::ProviderContainer& container, MainWindow& window, brenk::CognitoAuth* auth, QList<TourStop> stops);
  ~ScreenTour() override;

  // Reads the tour file; raises brenk::Error when it cannot be read.
  static QList<TourStop> stopsFromFile(const QString& path);

  QCoro::Task<> run();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<bool> signIn();
  QCoro::Task<bool> visitWindows();
  QCoro::Task<std::any> handedOver(const TourStop& stop);
  // A processed file of the user's library whose name ends with `extension`.
  QCoro::Task<std::optional<brenk::AssessmentFile>> demoLibraryFile(QString extension);
  // Every page once at the window's present size; false when the tour ended on the way.
  QCoro::Task<bool> visitPages(AppRouter& router);
  static QList<QSize> tourWindowSizes();
  QCoro::Task<> settle();
  QCoro::Task<bool> awaitAnswer();
  QString statusOfShownPage(const TourStop& stop) const;
  void takeLine();
  void note(const QString& level, const QString& message);
  void finish(int exitCode);

  brenk::ProviderContainer& container_;
  QPointer<MainWindow> window_;
  QPointer<brenk::CognitoAuth> auth_;
  QList<TourStop> stops_;
  Timing timing_;
  QString currentStop_;
  QStringList notes_;
  qint64 lastPaintMs_ = 0;
  int answers_ = 0;
  bool stdinClosed_ = false;
};

}  // namespace kestrova
