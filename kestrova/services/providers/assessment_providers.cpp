/*
 * Loads the signed-in user's assessments, reduces a page of them to the dashboard's summary, and
 * sends creations, updates and deletions to the service. In the controller, the first build and
 * the reload after a creation or update go through fetch, which hands one page to
 * summarizeAssessments; a deletion edits the held state instead. The full list and the count share
 * fetchAll, while the team's list has its own request. Operations take the container's address and
 * a QPointer to the controller before their first wait, because the controller may be gone when a
 * reply arrives.
 */
#include "kestrova/services/providers/assessment_providers.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>

#include "brenk_common/api/api_error.h"
#include "brenk_common/api/service_url.h"
#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/api/assessments_api.h"
#include "kestrova/services/providers/dashboard_providers.h"
#include "kestrova/services/providers/holder_failures.h"

using namespace brenk;

namespace kestrova {

namespace {

using AssessmentList = QList<std::shared_ptr<Assessment>>;

// Passed to reportedFailure and to the guarded creation, so that failures of the controller's
// operations share one context text.
const QString kContext = QStringLiteral("Assessment operation failed");
// Serves both as the size asked for and as the test for the last page in fetchAll: if the service
// gave fewer than this per request, the loop would end after the first page.
constexpr int kAllPageSize = 200;

ApiError notLoggedIn() { return ApiError(QStringLiteral("User not logged in"), QStringLiteral("NOT_AUTHENTICATED")); }

// Gives null both when the session holds no value and when its value is a null user, so callers
// need a single check for "signed out".
std::shared_ptr<User> currentUser(const AsyncValue<std::shared_ptr<User>>& session) {
  const std::shared_ptr<User>* user = session.valueOrNull();
  return user ? *user : nullptr;
}

// A missing time counts as now.
DateTime orNow(const std::optional<DateTime>& time, const DateTime& now) { return time ? *time : now; }

// The time is read once for the whole sort. Reading it in each comparison could give
// std::stable_sort contradictory answers for items without a creation time. Such items land ahead
// of those created earlier, and equal ones keep the order they came in. The list must not hold
// null pointers.
void sortNewestFirst(AssessmentList& list) {
  const DateTime now = DateTime::now();
  std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
    return orNow(a->createdAt, now) > orNow(b->createdAt, now);
  });
}

// A draft without an inspection date sorts between past and future ones: with dates of yesterday,
// none and tomorrow, the order is yesterday, none, tomorrow. As above, one reading of the time
// keeps the comparisons consistent.
void sortEarliestInspectionFirst(AssessmentList& list) {
  const DateTime now = DateTime::now();
  std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
    return orNow(a->dateInspected, now) < orNow(b->dateInspected, now);
  });
}

// An assessment without a status matches nothing, so summarizeAssessments puts it in neither list.
bool hasStatus(const Assessment& assessment, std::initializer_list<ProcessingStatus> statuses) {
  return assessment.status && std::find(statuses.begin(), statuses.end(), *assessment.status) != statuses.end();
}

// Every assessment of the user, a page of 200 at a time until a short page.
QCoro::Task<AssessmentList> fetchAll(std::shared_ptr<User> user) {
  AssessmentList all;
  int offset = 0;
  // With 450 assessments the offsets are 0, 200 and 400, and the last page of 50 ends the loop.
  // With exactly 400, a third and empty page is needed to end it. The user must not be null;
  // callers check that first.
  while (true) {
    QCoro::Task<AssessmentList> request = user->getAssessments(kAllPageSize, offset);
    const AssessmentList page = co_await std::move(request);
    all.append(page);
    if (page.size() < kAllPageSize) break;
    offset += kAllPageSize;
  }
  // Sorting waits for the last page, so the result is ordered across pages whatever order the
  // service uses.
  sortNewestFirst(all);
  co_return AssessmentList(all);
}

}  // namespace

// A list left out (nullopt) keeps its current content, whereas an empty list replaces it.
// deleteAssessment relies on this when it removes the last item of a list.
AssessmentState AssessmentState::copyWith(std::optional<AssessmentList> recent, std::optional<AssessmentList> upcoming,
                                          std::optional<QList<std::shared_ptr<Report>>> newReports) const {
  AssessmentState copy;
  copy.recentAssessments = recent ? *recent : recentAssessments;
  copy.upcomingAssessments = upcoming ? *upcoming : upcomingAssessments;
  copy.reports = newReports ? *newReports : reports;
  copy.isLoading = false;
  return copy;
}

// Splits the page by status; assessments with other statuses are left out of the summary. Null
// entries are skipped here, for assessments and reports alike, which lets the sorts and
// deleteAssessment dereference the pointers without a check.
AssessmentState summarizeAssessments(const AssessmentList& page) {
  AssessmentList recent, upcoming;
  for (const auto& assessment : page) {
    if (!assessment) continue;
    if (hasStatus(*assessment, {ProcessingStatus::succeeded, ProcessingStatus::inProgress})) recent.append(assessment);
    if (hasStatus(*assessment, {ProcessingStatus::draft})) upcoming.append(assessment);
  }
  sortNewestFirst(recent);
  sortEarliestInspectionFirst(upcoming);
  AssessmentState state;
  // Runs after the sort and before the cut, so reports follow the order of their assessments,
  // newest first. With 25 recent assessments, the reports of all 25 are gathered although only 20
  // assessments are kept.
  for (const auto& assessment : recent) {
    for (const auto& report : assessment->reports) {
      if (report) state.reports.append(report);
    }
  }
  state.recentAssessments = recent.mid(0, 20);
  state.upcomingAssessments = upcoming.mid(0, 20);
  return state;
}

// Works on its own copy of the changes. A given status or date replaces an entry already under
// that key; one left out adds no key, so an existing entry stays as it is.
Json assessmentChanges(Json changes, std::optional<ProcessingStatus> status, std::optional<DateTime> dateInspected) {
  if (status) changes["status"] = toWire(*status).toStdString();
  if (dateInspected) changes["dateInspected"] = dateInspected->toIso8601().toStdString();
  return changes;
}

// ---- AssessmentController

QCoro::Task<AssessmentState> AssessmentController::build(Ref& ref) {
  logInfo(QStringLiteral("Initializing Assessment Controller"),
          Json{{"provider", "AssessmentController"}, {"action", "build"}});
  // A null user is passed on as it is, because fetch raises the signed-out error itself and so
  // logs and reports it like other failures.
  const std::shared_ptr<User> user = currentUser(ref.read(authControllerProvider));
  QCoro::Task<AssessmentState> fetching = fetch(user);
  const AssessmentState state = co_await std::move(fetching);
  co_return AssessmentState(state);
}

// Requests one page and summarizes it, or throws the reported error; it doesn't touch the
// controller's state, so callers decide whether the result is still wanted. Being signed out is
// thrown inside the try block in order to share the failure path with network errors.
QCoro::Task<AssessmentState> AssessmentController::fetch(std::shared_ptr<User> user) {
  const QString endpoint = apiUrl({"assessments"});
  QElapsedTimer timer;
  timer.start();
  // Nanoseconds divided by 1000 give microseconds: 2,500,000 ns becomes 2500 µs. The timer is
  // captured by reference, so each call measures up to that moment.
  const auto elapsed = [&timer] { return std::chrono::microseconds(timer.nsecsElapsed() / 1000); };
  logInfo(QStringLiteral("Starting assessment data fetch"),
          Json{{"provider", "AssessmentController"}, {"operation", "fetchAssessments"}});
  std::exception_ptr failure;
  std::optional<AssessmentState> state;
  try {
    if (!user) {
      logError(QStringLiteral("Assessment fetch failed - user not authenticated"));
      throw notLoggedIn();
    }
    logInfo(QStringLiteral("Fetching assessments for user"),
            Json{{"userId", user->id.toStdString()}, {"cognitoId", user->cognitoId.value_or("none").toStdString()}});
    // Called without a size or offset, unlike in fetchAll, so the summary covers just the page
    // that the defaults select.
    QCoro::Task<AssessmentList> request = user->getAssessments();
    const AssessmentList page = co_await std::move(request);
    state.emplace(summarizeAssessments(page));
    logInfo(QStringLiteral("Assessment data fetch completed successfully"),
            Json{{"totalAssessments", QString::number(page.size()).toStdString()},
                 {"recentCount", QString::number(state->recentAssessments.size()).toStdString()},
                 {"upcomingCount", QString::number(state->upcomingAssessments.size()).toStdString()},
                 {"reportsCount", QString::number(state->reports.size()).toStdString()},
                 {"duration", QString::number(timer.elapsed()).toStdString()}});
    LogUtils::logApiCall(endpoint, QStringLiteral("POST"), elapsed(), true, std::nullopt);
  } catch (...) {
    failure = std::current_exception();
  }
  // The failure is reported and logged with its duration first, then thrown on with the fetch
  // prefix and code, so callers of fetch need not log it again.
  if (failure) {
    CentralizedErrorHandler::instance().handleApiError(endpoint, failure, std::nullopt, std::nullopt, elapsed());
    logError(QStringLiteral("Assessment data fetch failed"),
             Json{{"error", errorText(failure).toStdString()}, {"duration", QString::number(timer.elapsed()).toStdString()}});
    LogUtils::logApiCall(endpoint, QStringLiteral("POST"), elapsed(), false, std::nullopt);
    throw reportedFailure(failure, QStringLiteral("Failed to fetch assessments: "),
                          QStringLiteral("ASSESSMENT_FETCH_ERROR"), kContext);
  }
  // Without a failure the state has surely been filled, since the try block can only end normally
  // after emplace.
  co_return AssessmentState(*state);
}

// Shows the loading state, then runs the creation as a guarded action and waits for it. The action
// holds the data and the property by value and the controller by QPointer, so it can finish its
// work after the controller has gone.
QCoro::Task<std::shared_ptr<Assessment>> AssessmentController::createAssessment(Json data,
                                                                               std::shared_ptr<Property> property) {
  QPointer<AssessmentController> self(this);
  // Kept from before the loading state is set, since the failure path below puts it back.
  const AsyncValue<AssessmentState> previous = state();
  setState(previous.asLoading());
  const QString propertyId = property ? property->id : QStringLiteral("none");
  // Taken while the controller surely exists. The action uses the container even if the controller
  // has gone, so the container must outlive the operation.
  ProviderContainer* holders = &container();
  std::function<QCoro::Task<std::shared_ptr<Assessment>>()> action =
      [self, holders, data, property, propertyId]() -> QCoro::Task<std::shared_ptr<Assessment>> {
    // Waits for the session instead of reading its present value, so a creation started before the
    // session is ready doesn't fail at once.
    const std::shared_ptr<User> user = co_await holders->future(authControllerProvider);
    if (!user) throw ApiError(QStringLiteral("User not authenticated"), QStringLiteral("AUTH_ERROR"));
    // A copy is needed because captured values are const in this lambda and the property link is
    // added below. The key names are collected before that, so the log lists just what the caller
    // passed.
    Json body = data;
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it) keys << QString::fromStdString(it.key());
    logInfo(QStringLiteral("Creating assessment with data"),
            Json{{"propertyId", propertyId.toStdString()}, {"assessmentDataKeys", keys.join(',').toStdString()}});
    if (property) body["property"] = Json{{"id", property->id.toStdString()}};
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientControllerProvider);
    const AssessmentsApi api(http);
    const UserRole role = co_await api.create(body);
    // A reply without an assessment counts as a failure, and the code below can rely on the
    // pointer.
    if (!role.assessment) {
      throw ApiError(QStringLiteral("Assessment creation failed - no assessment returned"),
                     QStringLiteral("ASSESSMENT_CREATION_ERROR"));
    }
    // The controller is checked again after the reload, since it may go away during that wait as
    // well.
    if (self) {
      QCoro::Task<AssessmentState> reload = self->fetch(user);
      const AssessmentState state = co_await std::move(reload);
      if (self) self->setState(AsyncValue<AssessmentState>::data(state));
    }
    // Outside the check for the controller, because other providers hold these lists and figures
    // and they are outdated either way.
    holders->invalidate(allAssessmentsProvider);
    holders->invalidate(dashboardStatsProvider);
    holders->invalidate(damageTypeDistributionProvider);
    // The kept-alive count and the team's list show the new one too.
    holders->invalidate(assessmentTotalCountProvider);
    holders->invalidate(teamAssessmentsProvider);
    logInfo(QStringLiteral("Assessment created successfully"),
            Json{{"assessmentId", role.assessment->id.toStdString()}, {"propertyId", propertyId.toStdString()}});
    co_return std::shared_ptr<Assessment>(role.assessment);
  };
  std::exception_ptr failure;
  std::shared_ptr<Assessment> created;
  try {
    QCoro::Task<std::shared_ptr<Assessment>> guarded =
        CentralizedErrorHandler::instance().executeWithErrorHandlingAsync<std::shared_ptr<Assessment>>(
            std::move(action), kContext,
            Json{{"propertyId", propertyId.toStdString()}, {"operation", "createAssessment"}});
    created = co_await std::move(guarded);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The previous value (or the failure when there was none) instead of an endless loading.
    if (self && self->state().isLoading()) {
      self->setState(previous.isLoading() ? AsyncValue<AssessmentState>::error(failure) : previous);
    }
    std::rethrow_exception(failure);
  }
  co_return std::shared_ptr<Assessment>(created);
}

// Sends the changes, then reloads the whole summary instead of patching it, because a new status
// or date can move the assessment to another list or position. A null assessment is rejected
// inside the try block, so it too ends in the error state and not in a lasting loading state.
QCoro::Task<> AssessmentController::updateAssessment(std::shared_ptr<Assessment> assessment, Json changes) {
  QPointer<AssessmentController> self(this);
  const AsyncValue<AssessmentState> previous = state();
  setState(previous.asLoading());
  ProviderContainer* holders = &container();
  std::exception_ptr failure;
  try {
    if (!assessment) throw ArgumentError(QStringLiteral("No assessment to update"));
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientControllerProvider);
    const AssessmentsApi api(http);
    co_await api.update(assessment->id, changes);
    // Read after the update has been sent. If the user has signed out by then, fetch throws and
    // the call ends as a failed update.
    const std::shared_ptr<User> user = currentUser(holders->read(authControllerProvider));
    if (self) {
      QCoro::Task<AssessmentState> reload = self->fetch(user);
      const AssessmentState state = co_await std::move(reload);
      if (self) self->setState(AsyncValue<AssessmentState>::data(state));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    const ApiError error = reportedFailure(failure, QStringLiteral("Failed to update assessment: "),
                                           QStringLiteral("ASSESSMENT_UPDATE_ERROR"), kContext);
    // The same error object goes into the state and to the caller.
    const std::exception_ptr raised = asPointer(error);
    if (self) {
      // The value from before the update, if there was one, travels with the error, so the earlier
      // summary stays at hand.
      self->setState(AsyncValue<AssessmentState>::error(
          raised, previous.hasValue() ? std::optional<AssessmentState>(*previous.valueOrNull()) : std::nullopt));
    }
    std::rethrow_exception(raised);
  }
}

// Removes the assessment at the service first and edits the held state only after that succeeds.
// The state is never set to loading here, so a failure leaves nothing to restore.
QCoro::Task<> AssessmentController::deleteAssessment(std::shared_ptr<Assessment> assessment) {
  QPointer<AssessmentController> self(this);
  ProviderContainer* holders = &container();
  std::exception_ptr failure;
  try {
    const std::shared_ptr<User> user = currentUser(holders->read(authControllerProvider));
    if (!user) throw notLoggedIn();
    if (!assessment) throw ArgumentError(QStringLiteral("No assessment to delete"));
    const QString id = assessment->id;
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientControllerProvider);
    const AssessmentsApi api(http);
    co_await api.remove(id);
    // Without a value there is nothing to filter. The state is read after the wait, so changes
    // made during the request are kept.
    if (self && self->state().hasValue()) {
      const AssessmentState current = *self->state().valueOrNull();
      AssessmentList recent, upcoming;
      QList<std::shared_ptr<Report>> reports;
      // The lists are filtered, not refilled: of 20 recent assessments 19 remain, even if the
      // service has a 21st, until the next fetch.
      for (const auto& a : current.recentAssessments) {
        if (a->id != id) recent.append(a);
      }
      for (const auto& a : current.upcomingAssessments) {
        if (a->id != id) upcoming.append(a);
      }
      for (const auto& r : current.reports) {
        // A report without an assessment can't be matched to the deleted one and is kept.
        if (!r->assessment || r->assessment->id != id) reports.append(r);
      }
      self->setState(AsyncValue<AssessmentState>::data(current.copyWith(recent, upcoming, reports)));
    }
    holders->invalidate(allAssessmentsProvider);
    holders->invalidate(dashboardStatsProvider);
    holders->invalidate(damageTypeDistributionProvider);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("Error deleting assessment: ") + errorText(failure));
    throw reportedFailure(failure, QStringLiteral("Failed to delete assessment: "),
                          QStringLiteral("ASSESSMENT_DELETE_ERROR"), kContext);
  }
}

const ControllerProvider<AssessmentController> assessmentControllerProvider(
    QStringLiteral("assessmentControllerProvider"), [] { return std::make_unique<AssessmentController>(); },
    Lifetime::KeepAlive);

// ---- The lists

const FutureProvider<AssessmentList> allAssessmentsProvider(
    QStringLiteral("allAssessmentsProvider"), [](Ref& ref) -> QCoro::Task<AssessmentList> {
      const std::shared_ptr<User> user = currentUser(ref.read(authControllerProvider));
      std::exception_ptr failure;
      AssessmentList all;
      try {
        if (!user) throw notLoggedIn();
        QCoro::Task<AssessmentList> fetching = fetchAll(user);
        all = co_await std::move(fetching);
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        // The cause is mapped to an ApiError to get a readable message for the text, and is
        // attached to the new error, so its own code isn't lost.
        const std::shared_ptr<const ApiError> mapped = ApiErrorHandler::handleException(failure);
        throw ApiError(QStringLiteral("Failed to fetch all assessments: ") + mapped->message(),
                       QStringLiteral("ASSESSMENT_FETCH_ERROR"), asPointer(*mapped));
      }
      co_return AssessmentList(all);
    });

QCoro::Task<AssessmentList> TeamAssessmentsNotifier::build(Ref& ref) {
  const std::shared_ptr<User> user = currentUser(ref.read(authControllerProvider));
  if (!user) co_return AssessmentList();
  std::exception_ptr failure;
  AssessmentList team;
  try {
    logInfo(QStringLiteral("🔍 Loading team assessments"));
    std::shared_ptr<HttpClientWrapper> http = co_await ref.readFuture(httpClientControllerProvider);
    const AssessmentsApi api(http);
    const QList<Assessment> found = co_await api.getTeamAssessments();
    // The service gives plain values here; wrapping each one lets the list share its type and sort
    // with the user's own assessments, and no pointer in it is null.
    for (const Assessment& a : found) team.append(std::make_shared<Assessment>(a));
    sortNewestFirst(team);
    logInfo(QStringLiteral("✅ Loaded %1 team assessments").arg(team.size()));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("❌ Error loading team assessments: ") + errorText(failure));
    co_return AssessmentList();
  }
  co_return AssessmentList(team);
}

const ControllerProvider<TeamAssessmentsNotifier> teamAssessmentsProvider(
    QStringLiteral("teamAssessmentsProvider"), [] { return std::make_unique<TeamAssessmentsNotifier>(); });

// Counts by loading all pages, so 450 assessments cost three requests. Failures aren't caught here
// and leave the build as they were thrown.
QCoro::Task<qint64> AssessmentTotalCount::build(Ref& ref) {
  const std::shared_ptr<User> user = currentUser(ref.read(authControllerProvider));
  if (!user) co_return qint64(0);
  QCoro::Task<AssessmentList> fetching = fetchAll(user);
  const AssessmentList all = co_await std::move(fetching);
  co_return qint64(all.size());
}

const ControllerProvider<AssessmentTotalCount> assessmentTotalCountProvider(
    QStringLiteral("assessmentTotalCountProvider"), [] { return std::make_unique<AssessmentTotalCount>(); },
    Lifetime::KeepAlive);

void AssessmentPagination::setPage(int page) {
  if (page > 0) setState(page);
}

const StateControllerProvider<AssessmentPagination> assessmentPaginationProvider(
    QStringLiteral("assessmentPaginationProvider"), [](Ref&) { return std::make_unique<AssessmentPagination>(); });

void refreshDashboard(ProviderContainer& container) {
  // Back to the first page, since the page chosen before may lie past the end of the new list.
  container.notifier(assessmentPaginationProvider).reset();
  container.invalidate(assessmentTotalCountProvider);
  container.invalidate(allAssessmentsProvider);
  container.invalidate(dashboardStatsProvider);
}

// ---- Helpers of the cards and workspaces

bool canEditAssessment(const Assessment& assessment, ProviderContainer& container) {
  const std::shared_ptr<User> user = currentUser(container.read(authControllerProvider));
  // The check for a user comes first because isAdmin takes a reference, which a null user can't
  // provide.
  return user && assessment.isAdmin(*user);
}

QString getOwnerDisplayName(const Assessment& assessment) {
  const std::shared_ptr<User> owner = assessment.ownerUser();
  if (!owner) return QStringLiteral("Unknown");
  if (const std::optional<QString> name = owner->name()) return *name;
  if (owner->email) return *owner->email;
  return QStringLiteral("Unknown");
}

}  // namespace kestrova
