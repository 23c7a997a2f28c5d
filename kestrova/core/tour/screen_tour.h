#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <any>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/core/tour/tour_plan.h"

namespace brenk {
class CognitoAuth;
}

namespace kestrova {

class MainWindow;

// The screen tour (--tour FILE): signs in with the account named by KESTROVA_TOUR_EMAIL and
// KESTROVA_TOUR_PASSWORD, then opens every route of the table with the demo data's ids (FILE:
// the stand-in's --demo-routes output) and the not-found page. For each page it waits until the
// window has stopped repainting, then writes to standard output
//   TOUR<TAB>log<TAB><name><TAB><level><TAB><message>   for each warning or error logged there
//   TOUR<TAB>page<TAB><name><TAB><status><TAB><location opened><TAB><location shown>
// (status "ok", "placeholder", "not found" or "error view", told by the page's views: the
// placeholder page, the not-found views, the error views) and waits for a line on standard input before
// the next page, so that whoever drives it can grab the screen. "TOUR<TAB>done" ends it and
// the program quits; "TOUR<TAB>failed<TAB><reason>" ends it with exit status 1.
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
  QCoro::Task<> settle();
  QCoro::Task<bool> awaitAnswer();
  QString statusOfShownPage() const;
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
