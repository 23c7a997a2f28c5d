/*
 * Drives the running program through its pages, and on request its windows, in a dialogue with
 * another process: tab-separated TOUR lines go out on standard output, and a newline on standard
 * input answers each page or window reported. After signing in, the tour goes through the stops
 * once per window size, waiting for each to settle before it reports a status. Log records and
 * toolkit messages that arrive while a stop is current become its notes, printed just before its
 * result. The tour can be destroyed during a wait, so the loops check a QPointer to it before
 * going on.
 */
#include "kestrova/core/tour/screen_tour.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>
#include <QApplication>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QWidget>
#include <cstdio>
#include <functional>

#include "brenk_common/api/exchanges_in_flight.h"
#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/api/service_url.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/event.h"
#include "kestrova/services/providers/properties_providers.h"
#include "kestrova/services/providers/records_providers.h"
#include "kestrova/services/providers/service_calls.h"
#include "brenk_common/logging/open_observe_logging_service.h"
#include "brenk_common/logging/secret_redaction.h"
#include "brenk_common/platform/cognito/cognito_auth.h"
#include "kestrova/core/main_window.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/core/router_view.h"
#include "kestrova/core/tour/window_stops.h"
#include "kestrova/screens/files/file_viewer_item.h"
#include "vorta/models/file_preview_item.h"
#include "brenk_common/widgets/see_through_window.h"

namespace kestrova {

namespace {

// Qt's message handler is a plain function with no user data, so it finds the tour through these
// variables. They hold a single tour at a time.
ScreenTour* activeTour = nullptr;
QtMessageHandler previousHandler = nullptr;
void (*noteToolkitMessage)(ScreenTour*, const QString&, const QString&) = nullptr;

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Tabs separate the fields and a newline ends the record, so free text must hold neither: "a",
// tab, "b", newline, "c" becomes "a b | c".
QString oneLine(QString text) {
  text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QStringLiteral(" | "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return text;
}

void writeLine(const QStringList& fields) {
  const QByteArray line = (QStringLiteral("TOUR\t") + fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  // Output to a pipe is buffered; without the flush the driver would wait for a line still held
  // here while the tour waits for its answer.
  std::fflush(stdout);
}

void onToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // The earlier handler runs first, so messages still go where they went before the tour,
  // including the debug and info ones the tour skips.
  if (previousHandler) previousHandler(type, context, message);
  if (!activeTour || !noteToolkitMessage || type == QtDebugMsg || type == QtInfoMsg) return;
  noteToolkitMessage(activeTour, type == QtWarningMsg ? QStringLiteral("warning") : QStringLiteral("error"), message);
}

QString levelOf(brenk::Severity severity) {
  switch (severity) {
    case brenk::Severity::warning: return QStringLiteral("warning");
    case brenk::Severity::error: return QStringLiteral("error");
    case brenk::Severity::critical: return QStringLiteral("critical");
    // An empty level means the record is not noted.
    default: return {};
  }
}

}  // namespace

namespace {

// Whether the page, or a view inside it that is on show, is one `isView` picks.
bool pageShowsView(const QWidget* page, const std::function<bool(const QWidget&)>& isView) {
  if (!page) return false;
  if (isView(*page)) return true;
  for (const QWidget* child : page->findChildren<QWidget*>()) {
    // isVisibleTo leaves out views on hidden tabs or in collapsed parts, yet does not depend on
    // the window itself being on screen.
    if (isView(*child) && child->isVisibleTo(page)) return true;
  }
  return false;
}

// A view's name for the tour's notes: its object name, else its class.
QString viewName(const QWidget& w) {
  return w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
}

bool isEmptyStateView(const QWidget& w) {
  return w.property("emptyState").toBool() || w.objectName().contains(QLatin1String("empty"), Qt::CaseInsensitive);
}

}  // namespace

QString shownEmptyState(const QWidget* page) {
  if (!page) return {};
  if (isEmptyStateView(*page)) return viewName(*page);
  // An empty state that takes up a good part of the page stands for the page; a small one is a
  // hint for a section beside the page's content (a task's empty list of sub-tasks, say).
  const qint64 pageArea = qint64(page->width()) * page->height();
  for (const QWidget* child : page->findChildren<QWidget*>()) {
    const qint64 area = qint64(child->width()) * child->height();
    // At least a quarter of the page is needed: on a page of 1000 by 800, a view of 500 by 400
    // counts (200000 * 4 = 800000) and one of 500 by 390 does not. The test for a positive area
    // keeps an unsized view from matching a page that has no size yet.
    if (isEmptyStateView(*child) && child->isVisibleTo(page) && area > 0 && area * 4 >= pageArea) {
      return viewName(*child);
    }
  }
  return {};
}

// The first match wins, so the order ranks the findings: a page with both an error view and an
// empty state is reported as "error view".
QString tourPageStatus(const QWidget* page, const TourPageFacts& facts) {
  static const QStringList notFoundNames{QStringLiteral("notFoundMessage"), QStringLiteral("eventNotFound"),
                                         QStringLiteral("assessmentNotFound"), QStringLiteral("reportNotFound")};
  if (pageShowsView(page, [](const QWidget& w) { return w.objectName() == QLatin1String("errorView"); })) {
    return QStringLiteral("error view");
  }
  if (pageShowsView(page, [](const QWidget& w) { return notFoundNames.contains(w.objectName()); })) {
    return QStringLiteral("not found");
  }
  const auto saysNotAvailable = [](const QWidget& w) {
    const auto* label = qobject_cast<const QLabel*>(&w);
    return label && label->text().contains(QLatin1String("not available"), Qt::CaseInsensitive);
  };
  if (pageShowsView(page, saysNotAvailable)) return QStringLiteral("not available");
  // Only compared when the router still shows the route asked for. After a redirect the screen
  // differs by nature, and the locations in the page line show that instead.
  if (facts.sameRoute && !facts.declaredScreen.isEmpty() && facts.shownScreen != facts.declaredScreen) {
    return QStringLiteral("other page");
  }
  // An empty list page can be right, but a page opened for a demo record should have content, so
  // only there is an empty state reported.
  if (facts.forDemoRecord && !shownEmptyState(page).isEmpty()) return QStringLiteral("empty");
  if (pageShowsView(page, [](const QWidget& w) { return w.property("placeholderScreen").toBool(); })) {
    return QStringLiteral("placeholder");
  }
  return QStringLiteral("ok");
}

ScreenTour::ScreenTour(brenk::ProviderContainer& container, MainWindow& window, brenk::CognitoAuth* auth,
                       QList<TourStop> stops)
    : ScreenTour(container, window, auth, std::move(stops), Timing{}) {}

ScreenTour::ScreenTour(brenk::ProviderContainer& container, MainWindow& window, brenk::CognitoAuth* auth,
                       QList<TourStop> stops, Timing timing)
    : container_(container), window_(&window), auth_(auth), stops_(std::move(stops)), timing_(timing) {
  activeTour = this;
  noteToolkitMessage = [](ScreenTour* tour, const QString& level, const QString& message) {
    tour->note(level, message);
  };
  // Installed after the two pointers above are set, so the first message to come through already
  // finds the tour.
  previousHandler = qInstallMessageHandler(onToolkitMessage);
  connect(&brenk::OpenObserveLoggingService::instance(), &brenk::OpenObserveLoggingService::recorded, this,
          [this](brenk::Severity severity, const QString& message) {
            const QString level = levelOf(severity);
            if (!level.isEmpty()) note(level, message);
          });
  // Standard input is read only when the event loop reports it ready, so waiting for the driver
  // never blocks painting or network replies.
  auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
  connect(input, &QSocketNotifier::activated, this, [this, input] {
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      stdinClosed_ = true;
      // A closed input stays readable for ever; left enabled, the notifier would fire on each turn
      // of the event loop.
      input->setEnabled(false);
      return;
    }
    for (ssize_t i = 0; i < got; ++i) {
      // Newlines are counted, not reads: two answers arriving in one read count as two, and a line
      // split over two reads counts once.
      if (buffer[i] == '\n') ++answers_;
    }
  });
  // On the application object the filter sees the events of all widgets, including windows opened
  // later; settle depends on that.
  qApp->installEventFilter(this);
}

ScreenTour::~ScreenTour() {
  if (activeTour == this) {
    activeTour = nullptr;
    qInstallMessageHandler(previousHandler);
  }
}

QList<TourStop> ScreenTour::stopsFromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw brenk::ArgumentError(QStringLiteral("The tour file ") + path + QStringLiteral(" cannot be read"));
  }
  brenk::Json routes;
  try {
    routes = brenk::json::parse(file.readAll());
  } catch (const brenk::Error& e) {
    throw brenk::ArgumentError(QStringLiteral("The tour file ") + path + QStringLiteral(" is not JSON: ") +
                               e.toString());
  }
  // Outside the try block, so an error raised while making the stops is not reported as bad JSON.
  return tourStops(routes);
}

bool ScreenTour::eventFilter(QObject* watched, QEvent* event) {
  // A page is still settling while anything on it is painted or laid out.
  const QEvent::Type type = event->type();
  if (type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::LayoutRequest) {
    if (watched->isWidgetType()) lastPaintMs_ = nowMs();
  }
  // Events are only observed here and go on to their receivers.
  return QObject::eventFilter(watched, event);
}

void ScreenTour::note(const QString& level, const QString& message) {
  // Messages between stops belong to no page and are dropped. Secrets are redacted before the text
  // is stored, as notes end up on standard output. The tab after the level makes level and message
  // separate fields of the log line.
  if (currentStop_.isEmpty()) return;
  notes_ << level + QLatin1Char('\t') + oneLine(brenk::redactSecrets(message));
}

QCoro::Task<bool> ScreenTour::signIn() {
  QPointer<ScreenTour> self = this;
  const QString email = qEnvironmentVariable("KESTROVA_TOUR_EMAIL");
  const QString password = qEnvironmentVariable("KESTROVA_TOUR_PASSWORD");
  if (!auth_ || email.isEmpty()) {
    writeLine({QStringLiteral("failed"), QStringLiteral("no sign-in client or no KESTROVA_TOUR_EMAIL")});
    co_return false;
  }
  std::exception_ptr failure;
  try {
    co_await auth_->signIn(email, password);
  } catch (...) {
    failure = std::current_exception();
  }
  // The tour may have gone during the sign-in, so this comes before anything that uses its
  // members, the failure report included.
  if (!self) co_return false;
  if (failure) {
    writeLine({QStringLiteral("failed"), QStringLiteral("sign-in: ") + oneLine(brenk::errorText(failure))});
    co_return false;
  }
  AppRouter& router = *container_.read(authRouterProvider);
  const qint64 until = nowMs() + 30000;
  // Waits up to 30 seconds for the dashboard, looking every 100 ms. Running out of time is not
  // itself a failure: the check below asks only whether the router is signed in.
  while (self && nowMs() < until && router.currentPath() != QStringLiteral("/dashboard")) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
  }
  if (!self) co_return false;
  if (!router.signedIn()) {
    writeLine({QStringLiteral("failed"),
               QStringLiteral("signed in, but the program still shows ") + router.currentLocation()});
    co_return false;
  }
  writeLine({QStringLiteral("signed-in"), email});
  co_return true;
}

// Waits until the page has been quiet for quietMs and at least minimumMs have passed, but no
// longer than about longestMs. With a quiet time of 300 and a minimum of 500, a page last painted
// at 400 ms settles at about 700 ms.
QCoro::Task<> ScreenTour::settle() {
  QPointer<ScreenTour> self = this;
  const qint64 start = nowMs();
  // Paints from before the call must not count, so the quiet time starts afresh.
  lastPaintMs_ = start;
  while (self) {
    const qint64 now = nowMs();
    // An answer still awaited counts as activity: the page's data has not all come.
    const int awaited = brenk::restExchangesInFlight();
    if (awaited > 0) lastPaintMs_ = now;
    if (now - start >= timing_.longestMs) {
      // Reaching the limit leaves a note and the tour goes on; the page is still reported with
      // whatever it shows by then.
      note(QStringLiteral("tour"), awaited > 0 ? QStringLiteral("not settled after %1 ms: %2 answers awaited").arg(timing_.longestMs).arg(awaited)
                                               : QStringLiteral("not settled after %1 ms: still repainting").arg(timing_.longestMs));
      break;
    }
    if (now - start >= timing_.minimumMs && now - lastPaintMs_ >= timing_.quietMs) break;
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
  }
}

QCoro::Task<bool> ScreenTour::awaitAnswer() {
  QPointer<ScreenTour> self = this;
  // Counted from now, so earlier surplus lines do not answer this stop: with 3 answers so far, the
  // fourth is awaited. Callers print their result and call this without returning to the event
  // loop, so a quick reply cannot be counted too early.
  const int wanted = answers_ + 1;
  const qint64 until = nowMs() + timing_.answerMs;
  while (self && answers_ < wanted && !stdinClosed_ && nowMs() < until) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
  }
  // The tour is tested first because answers_ is a member and cannot be read once it is gone.
  co_return self&& answers_ >= wanted;
}

QString ScreenTour::statusOfShownPage(const TourStop& stop) const {
  const QWidget* page = window_ && window_->routerView() ? window_->routerView()->currentPage() : nullptr;
  const RouteMatch& shown = container_.read(authRouterProvider)->current();
  TourPageFacts facts;
  // A pattern with a parameter, such as "/records/:recordId", stands for a single record, and it
  // is a demo record only if the data had all the ids.
  facts.forDemoRecord = stop.pattern.contains(QLatin1Char(':')) && stop.missingIds.isEmpty();
  facts.sameRoute = !stop.pattern.isEmpty() && shown.pattern == stop.pattern;
  facts.shownScreen = shown.screen;
  for (const RouteDef& route : appRoutes()) {
    // A pattern that is not in the table leaves this empty, which switches off the "other page"
    // check.
    if (route.pattern == stop.pattern) facts.declaredScreen = route.screen.name();
  }
  return tourPageStatus(page, facts);
}

namespace {

QString rectText(const QRect& r) {
  return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Top-level windows on the screen now (tooltips aside).
QSet<QWidget*> shownWindows() {
  QSet<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // A tooltip can appear at any moment and would otherwise be taken for the window a stop has
    // just opened.
    if (w->isVisible() && !w->inherits("QTipLabel") && w->windowType() != Qt::ToolTip) shown.insert(w);
  }
  return shown;
}

}  // namespace

namespace {

QString eventAddress(const QString& id) { return brenk::apiUrl({"events", brenk::PathId(id, "event id")}); }

}  // namespace

// The extension is taken by value so that it lives in the coroutine's frame across the waits.
QCoro::Task<std::optional<brenk::AssessmentFile>> ScreenTour::demoLibraryFile(QString extension) {
  // The preview shows the file the library hands it: one of the user's files, processed.
  std::optional<brenk::AssessmentFile> found;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = readSharedClient(container_);
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    QCoro::Task<brenk::HttpResponse> getting = http->get(brenk::apiUrl({"user", "files"}));
    const brenk::HttpResponse reply = co_await std::move(getting);
    const std::optional<brenk::Json> body = reply.json();
    // A reply without a "files" entry counts as an empty library and ends in the note below, not
    // in an error.
    const brenk::Json files =
        body && body->is_object() && body->contains("files") ? body->at("files") : brenk::Json::array();
    for (const brenk::Json& entry : files) {
      const brenk::AssessmentFile file = brenk::AssessmentFile::fromJson(entry);
      const QString name = file.name.value_or(QString());
      if (!found && name.endsWith(extension, Qt::CaseInsensitive) && entry.value("status", std::string()) == "SUCCEEDED") {
        found = file;
      }
    }
  } catch (...) {
    note(QStringLiteral("tour"), QStringLiteral("the files could not be read: ") + brenk::errorText(std::current_exception()));
  }
  // Also reached after a failed read, which then leaves two notes unless a match had been found
  // before the failure.
  if (!found) note(QStringLiteral("tour"), QStringLiteral("the demo data has no processed ") + extension + QStringLiteral(" file"));
  co_return found;
}

// Gives the object a list would pass along when opening the page, or an empty std::any when there
// is none. std::any is read back by its exact type, so what is stored matters: a RecordItem by
// value, but a shared pointer for a property or an event.
QCoro::Task<std::any> ScreenTour::handedOver(const TourStop& stop) {
  if (!stop.missingIds.isEmpty()) co_return std::any();
  // The previews show what the file lists hand them: a file of the library.
  if (stop.pattern == QStringLiteral("/file-preview")) {
    QCoro::Task<std::optional<brenk::AssessmentFile>> finding = demoLibraryFile(QStringLiteral(".pdf"));
    const std::optional<brenk::AssessmentFile> file = co_await std::move(finding);
    co_return file ? std::any(FileViewerItem::fromAssessmentFile(*file)) : std::any();
  }
  if (stop.pattern == QStringLiteral("/vorta/file-preview")) {
    QCoro::Task<std::optional<brenk::AssessmentFile>> finding = demoLibraryFile(QStringLiteral(".png"));
    const std::optional<brenk::AssessmentFile> file = co_await std::move(finding);
    co_return file ? std::any(vorta::FilePreviewItem::fromAssessmentFile(*file)) : std::any();
  }
  // A record's page shows the record the records list hands it: found among the user's records.
  if (stop.pattern == QStringLiteral("/records/:recordId")) {
    // The leading slash makes part 0 empty, so "/records/42" splits into "", "records" and "42",
    // and part 2 is the id.
    const QString id = stop.location.section(QLatin1Char('/'), 2, 2);
    std::any record;
    try {
      QCoro::Task<QList<RecordItem>> listing = container_.future(recordsListProvider);
      const QList<RecordItem> records = co_await std::move(listing);
      for (const RecordItem& item : records) {
        if (item.id == id) record = item;
      }
    } catch (...) {
      note(QStringLiteral("tour"), QStringLiteral("the records could not be read: ") + brenk::errorText(std::current_exception()));
    }
    // An id that is not in the list gives an empty value with no note; only a failed read is
    // noted.
    co_return record;
  }
  // A property's page shows the property the properties list hands it: found among the user's.
  if (stop.pattern == QStringLiteral("/properties/:propertyId")) {
    const QString id = stop.location.section(QLatin1Char('/'), 2, 2);
    std::any property;
    try {
      QCoro::Task<PropertyList> listing = container_.future(propertiesProvider);
      const PropertyList properties = co_await std::move(listing);
      for (const std::shared_ptr<brenk::Property>& item : properties) {
        if (item && item->id == id) property = item;
      }
    } catch (...) {
      note(QStringLiteral("tour"), QStringLiteral("the properties could not be read: ") + brenk::errorText(std::current_exception()));
    }
    co_return property;
  }
  // A claim's page shows the event the claims list hands it: the tour hands it over the same way.
  if (stop.pattern != QStringLiteral("/claims/:eventId")) co_return std::any();
  const QString address = eventAddress(stop.location.section(QLatin1Char('/'), 2, 2));
  std::any handed;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = readSharedClient(container_);
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    QCoro::Task<brenk::HttpResponse> getting = http->get(address);
    const brenk::HttpResponse reply = co_await std::move(getting);
    const std::optional<brenk::Json> body = reply.json();
    // A reply that is not a JSON object leaves the value empty, and the page opens without an
    // event.
    if (body && body->is_object()) handed = std::make_shared<brenk::Event>(brenk::Event::fromJson(*body));
  } catch (...) {
    note(QStringLiteral("tour"), QStringLiteral("the claim could not be read: ") + brenk::errorText(std::current_exception()));
  }
  co_return handed;
}

QCoro::Task<bool> ScreenTour::visitWindows() {
  QPointer<ScreenTour> self = this;
  AppRouter& router = *container_.read(authRouterProvider);
  co_await settle();  // the landing page, fully built
  if (!self) co_return false;
  for (const WindowStop& stop : windowStops()) {
    currentStop_ = stop.name;
    notes_.clear();
    if (router.currentLocation() != stop.route) {
      router.go(stop.route);
      co_await settle();
      if (!self) co_return false;
    }
    // Taken once the page has settled and just before the control is used, so a window missing
    // from this set is one the stop opened.
    const QSet<QWidget*> before = shownWindows();
    QPointer<QWidget> opened;
    QString status = QStringLiteral("shown");
    if (!window_ || !stop.open(*window_)) {
      status = QStringLiteral("no control to open it on ") + stop.route;
    } else {
      const qint64 until = nowMs() + 10000;
      while (self && !opened && nowMs() < until) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        for (QWidget* w : shownWindows()) {
          if (!before.contains(w)) opened = w;
        }
      }
      if (!self) co_return false;
      if (!opened) status = QStringLiteral("did not open");
    }
    if (opened) co_await settle();
    if (!self) co_return false;
    QRect area, card;
    if (opened) {
      area = opened->frameGeometry();
      const QRect shape = brenk::seeThroughCardRect(*opened);
      // The card rectangle is relative to the window and is moved to screen coordinates: 10 10 380
      // 280 in a window at 200 150 becomes 210 160 380 280. A window without such a shape reports
      // its whole frame twice, and one that did not open reports zeros.
      card = shape.isValid() ? shape.translated(opened->geometry().topLeft()) : area;
    }
    for (const QString& line : notes_) writeLine({QStringLiteral("log"), stop.name, line});
    writeLine({QStringLiteral("window"), stop.name, status, rectText(area), rectText(card)});
    currentStop_.clear();
    // The window stays open until the driver has answered, so it can be examined meanwhile.
    const bool answered = co_await awaitAnswer();
    if (!self) co_return false;
    if (opened) {
      QPointer<QWidget> closing = opened;
      // Closed in a turn of its own, through a QPointer because the window may have gone by then.
      QTimer::singleShot(0, qApp, [closing] {
        if (closing) closing->close();
      });
      const qint64 until = nowMs() + 5000;
      // A window that is still visible after 5 seconds is left there; the next stop's snapshot
      // includes it, so it is not mistaken for a new one.
      while (self && closing && closing->isVisible() && nowMs() < until) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
      }
      if (!self) co_return false;
    }
    // Checked only after closing, so a missing answer does not leave the window open.
    if (!answered) co_return false;
  }
  co_return true;
}

void ScreenTour::finish(int exitCode) {
  // Posted to the event loop so that the calling coroutine can return before the program begins to
  // quit.
  QTimer::singleShot(0, qApp, [exitCode] { QCoreApplication::exit(exitCode); });
}

QCoro::Task<> ScreenTour::run() {
  QPointer<ScreenTour> self = this;
  writeLine({QStringLiteral("start"), QString::number(stops_.size())});
  const bool signedIn = co_await signIn();
  if (!self) co_return;
  if (!signedIn) {
    finish(1);
    co_return;
  }
  const QByteArray windows = qgetenv("KESTROVA_TOUR_WINDOWS");
  // Any value adds the windows before the pages; "only" ends the tour after them.
  if (!windows.isEmpty()) {
    const bool answered = co_await visitWindows();
    if (!self) co_return;
    if (!answered) {
      writeLine({QStringLiteral("failed"), QStringLiteral("no answer from the driver")});
      finish(1);
      co_return;
    }
    if (windows == "only") {
      writeLine({QStringLiteral("done")});
      finish(0);
      co_return;
    }
  }
  AppRouter& router = *container_.read(authRouterProvider);
  for (const QSize& size : tourWindowSizes()) {
    if (window_) {
      // A maximised window would not keep the size set next, so it goes back to normal first.
      window_->showNormal();
      window_->setGeometry(QRect(QPoint(0, 0), size));
    }
    writeLine({QStringLiteral("size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height())});
    QCoro::Task<bool> visiting = visitPages(router);
    const bool visited = co_await std::move(visiting);
    // visitPages has already reported the failure and asked for exit code 1.
    if (!self || !visited) co_return;
  }
  writeLine({QStringLiteral("done")});
  finish(0);
}

QList<QSize> ScreenTour::tourWindowSizes() {
  // KESTROVA_TOUR_SIZES: "1280x800,900x800" (the default); each round visits every page.
  QList<QSize> sizes;
  const QString text = qEnvironmentVariable("KESTROVA_TOUR_SIZES", QStringLiteral("1280x800,900x800"));
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QStringList sides = part.trimmed().split(QLatin1Char('x'));
    const int width = sides.value(0).toInt();
    const int height = sides.value(1).toInt();
    // Parts that are not two positive numbers are skipped: "1280x800,wide" gives one size, as
    // "wide" reads as 0.
    if (width > 0 && height > 0) sizes << QSize(width, height);
  }
  // Keeps at least one round, also when the variable is set but empty, since the default above
  // applies only when it is unset.
  if (sizes.isEmpty()) sizes << QSize(1280, 800);
  return sizes;
}

QCoro::Task<bool> ScreenTour::visitPages(AppRouter& router) {
  QPointer<ScreenTour> self = this;
  for (const TourStop& stop : stops_) {
    // Set before the record is looked up, so notes from that lookup count for this stop.
    currentStop_ = stop.name;
    notes_.clear();
    if (!stop.missingIds.isEmpty()) {
      // The stop is still visited; the note explains a page that then shows no record.
      note(QStringLiteral("tour"),
           QStringLiteral("the demo data has no id for ") + stop.missingIds.join(QStringLiteral(", ")));
    }
    // Printed before the page opens, so if the program hangs or ends there, the last line names
    // the stop.
    writeLine({QStringLiteral("open"), stop.name, stop.location});
    std::any handed = co_await handedOver(stop);
    if (!self) co_return false;
    router.go(stop.location, std::move(handed));
    co_await settle();
    if (!self) co_return false;
    const QString status = statusOfShownPage(stop);
    if (status == QLatin1String("empty")) {
      const QWidget* page = window_ && window_->routerView() ? window_->routerView()->currentPage() : nullptr;
      note(QStringLiteral("tour"), QStringLiteral("an empty state shows: ") + shownEmptyState(page));
    }
    for (const QString& line : notes_) writeLine({QStringLiteral("log"), stop.name, line});
    // Gives both the location asked for and the one reached, so a redirect shows as a difference
    // between them.
    writeLine({QStringLiteral("page"), stop.name, status, stop.location, router.currentLocation()});
    // From here to the next stop messages are not noted, as this stop's notes are already printed.
    currentStop_.clear();
    const bool answered = co_await awaitAnswer();
    if (!self) co_return false;
    if (!answered) {
      writeLine({QStringLiteral("failed"), QStringLiteral("no answer from the driver")});
      finish(1);
      co_return false;
    }
  }
  co_return true;
}

}  // namespace kestrova
