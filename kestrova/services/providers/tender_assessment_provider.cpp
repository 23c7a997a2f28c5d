/*
 * Runs one assessment's workspace: loads the record with its files, line items and summaries, and
 * carries out uploads, removals, edits and jumps. State changes go through apply, apart from the
 * reset that opens a load; apply stops writing once the controller is disposed, while a QPointer
 * tells a resumed coroutine whether the object still exists. After a load or an added file,
 * startPollingIfNeeded decides on a timer that rereads record and files until nothing is in
 * process. File records are shared pointers whose texts and statuses are written in place, and a
 * new listing takes over the summaries already known.
 */
#include "kestrova/services/providers/tender_assessment_provider.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <exception>
#include <functional>

#include "brenk_common/api/api_error.h"
#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/services/upload_services.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/services/api/assessment_files_api.h"
#include "kestrova/services/api/assessments_api.h"
#include "kestrova/services/api/line_items_api.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/line_items_provider.h"
#include "kestrova/services/providers/service_calls.h"
#include "kestrova/services/utils/file_validation_helper.h"

using namespace brenk;

namespace kestrova {

namespace {

// Compared with the result of tenderExtensionOf to set isChecked on an uploaded file's record.
// Entries have to be lower case and without the dot, because contains compares exactly.
const QStringList kTenderImageExtensions = {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                            QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("bmp"),
                                            QStringLiteral("tiff")};

// A container that has been destroyed shows up as a null QPointer and ends in a StateError instead
// of a null dereference. Requests call this anew and do not keep a client between them.
QCoro::Task<std::shared_ptr<HttpClientWrapper>> tenderClientOf(QPointer<ProviderContainer> container) {
  if (!container) throw StateError(QStringLiteral("The workspace's holders are gone"));
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = container->future(httpClientProvider);
  co_return co_await std::move(reaching);
}

void reportTenderFailure(std::exception_ptr failure, const QString& context) {
  CentralizedErrorHandler::instance().handleException(failure, context);
}

// The text after the last "." of a name, lower-cased; empty without a ".".
QString tenderExtensionOf(const QString& name) {
  // "Plan.final.PDF" gives "pdf"; a name that ends in a dot gives an empty text.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// The bare file name of a dropped path: what follows the last "/" or "\".
QString tenderBareFileName(const QString& path) {
  // lastIndexOf gives -1 for a separator that is absent, so a name without either one is cut at 0
  // and stays whole; "C:\in\a.pdf" gives "a.pdf".
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return path.mid(cut + 1);
}

// The size an upload would read: the bytes it carries, else the file on disk, else what the
// picker reported.
qint64 tenderUploadSize(const PickedFile& file) {
  if (file.bytes) return file.bytes->size();
  if (file.path) {
    const QFileInfo info(*file.path);
    // A path that is not on disk falls through to the reported size, so the limit check still has
    // a number to compare.
    if (info.exists()) return info.size();
  }
  return file.size;
}

// Hands out the record itself, not a copy: a status written through it shows in whatever other
// list holds the same pointer. Null entries are passed over, and a null result means no match.
std::shared_ptr<AssessmentFile> tenderFileById(const QList<std::shared_ptr<AssessmentFile>>& files, const QString& id) {
  for (const auto& file : files) {
    if (file && file->id == id) return file;
  }
  return nullptr;
}

// Searches depth first, testing an item before its children, so a nested item is found as well.
// With several matches the first in that order is returned.
std::shared_ptr<LineItem> tenderFindLineItem(const QList<std::shared_ptr<LineItem>>& items, const QString& id) {
  for (const auto& item : items) {
    if (!item) continue;
    if (item->id == id) return item;
    if (auto found = tenderFindLineItem(item->childLineItems, id)) return found;
  }
  return nullptr;
}

// Page numbers count from 1 and indexes from 0: page 3 gives 2, a missing number gives 0, and 0 or
// a negative number is held at 0.
int tenderPageIndex(std::optional<qint64> pageNumber) {
  const qint64 index = pageNumber.value_or(1) - 1;
  return index < 0 ? 0 : int(index);
}

bool tenderIsGiven(const std::optional<QString>& text) { return text && !text->isEmpty(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

TenderAssessmentController::TenderAssessmentController(ProviderContainer& container, QString assessmentId,
                                                       TenderAssessmentTimings timings)
    : StateController<TenderAssessmentState>(TenderAssessmentState{}),
      container_(&container),
      assessmentId_(std::move(assessmentId)),
      timings_(timings) {}

TenderAssessmentController::~TenderAssessmentController() { stopPolling(); }

// From here on apply does nothing and no new poll starts, so a coroutine still waiting can finish
// without changing the state. The object may live on after this call, which is why the flag exists
// beside the QPointer checks that cover deletion.
void TenderAssessmentController::dispose() {
  stopPolling();
  disposed_ = true;
}

// Callers name just the fields they want changed. To clear the error or the summary they pass an
// explicit empty std::optional<QString>.
void TenderAssessmentController::apply(TenderAssessmentState::Changes changes) {
  if (disposed_) return;
  setState(state().copyWith(std::move(changes)));
}

// ---------------------------------------------------------------------------------------------
// Loading

QCoro::Task<> TenderAssessmentController::loadAssessment(Assessment given) {
  // Shows the record and files as soon as both are there, then adds line items and summaries. self
  // is tested after an await before any member is used again.
  QPointer<TenderAssessmentController> self(this);
  logInfo(QStringLiteral("[TenderProvider] loadAssessment called — id: %1, category: %2")
              .arg(given.id, given.category.value_or(QString())));
  // The old poll must not run on against the state that is about to be replaced; it is started
  // again below once the new files are in the state.
  stopPolling();
  // setState is called directly here, past apply, so the disposed_ check has to be repeated.
  if (!disposed_) setState(TenderAssessmentState::loading());
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<Assessment>> fetching = fetchAssessment(given);
    const std::shared_ptr<Assessment> assessment = co_await std::move(fetching);
    if (!self) co_return;
    logInfo(QStringLiteral("[TenderProvider] Fetched assessment — id: %1, category: %2, name: %3")
                .arg(assessment->id, assessment->category.value_or(QString()), assessment->name.value_or(QString())));
    QCoro::Task<FileList> listing = fetchAssessmentFiles(assessment->id);
    const FileList files = co_await std::move(listing);
    if (!self) co_return;
    logInfo(QStringLiteral("[TenderProvider] Fetched %1 files").arg(files.size()));
    apply({.assessment = assessment, .files = files, .isLoading = false});
    // Has to follow the apply above, since it judges by the files and the status held in the
    // state.
    startPollingIfNeeded();
    if (!files.isEmpty()) apply({.selectedFile = files.first(), .selectedPage = 0});
    // Line item failures are logged inside the call and do not reach the handler here, so the load
    // still counts as done without them.
    QCoro::Task<> lineItems = refreshLineItemsFromApi();
    co_await std::move(lineItems);
    if (!self) co_return;
    // Spawned so that the load does not wait for the summary, which enters the state whenever it
    // arrives. Without files there is nothing to ask for.
    if (!state().allFilesSummary && !state().files.isEmpty()) spawn(loadSummaryInBackground(assessment->id));
    QCoro::Task<> summaries = fetchFileSummaries();
    co_await std::move(summaries);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !failure) co_return;
  // The failure is reported and kept as the state's error but not rethrown, so whoever awaits the
  // load has to look at the state to learn of it.
  reportTenderFailure(failure, QStringLiteral("Tender assessment load failed"));
  apply({.isLoading = false, .error = std::optional<QString>(errorText(failure))});
}

QCoro::Task<> TenderAssessmentController::refresh() {
  if (!state().assessment) co_return;
  // A copy, because the load replaces the state that holds this record.
  const Assessment current = *state().assessment;
  logInfo(QStringLiteral("Refresh: Invalidating assessmentLineItemsProvider for %1").arg(current.id));
  if (container_) notifyLineItemsChanged(*container_, current.id);
  apply({.allFilesSummary = std::optional<QString>()});
  QCoro::Task<> loading = loadAssessment(current);
  co_await std::move(loading);
}

QCoro::Task<> TenderAssessmentController::refreshLineItems() {
  if (!state().assessment) co_return;
  QCoro::Task<> loading = refreshLineItemsFromApi();
  co_await std::move(loading);
}

QCoro::Task<std::shared_ptr<Assessment>> TenderAssessmentController::fetchAssessment(Assessment given) {
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = tenderClientOf(container_);
  const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
  AssessmentsApi api(client);
  QCoro::Task<std::optional<Assessment>> reading = api.getAssessment(given.id);
  std::optional<Assessment> fetched = co_await std::move(reading);
  // A missing record becomes an exception here, so loadAssessment can use the returned pointer
  // without a null check.
  if (!fetched) throw ApiError(QStringLiteral("Assessment not found"), QStringLiteral("ASSESSMENT_NOT_FOUND"));
  auto assessment = std::make_shared<Assessment>(std::move(*fetched));
  // The record the workspace was opened with may know roles the service leaves out of its answer.
  if (assessment->userRoles.size() < given.userRoles.size()) {
    // Merges by id: if the answer holds role a and the given record holds a and b, then 1 < 2 and
    // only b is appended; for a, the answer's version stays. An answer with as many roles as the
    // given record, or more, is taken as it is.
    QSet<QString> known;
    for (const auto& role : assessment->userRoles) {
      if (role) known.insert(role->id);
    }
    for (const auto& role : given.userRoles) {
      if (role && !known.contains(role->id)) assessment->userRoles.append(role);
    }
  }
  co_return assessment;
}

// Makes a new record for every listed file, so the pointers differ from those in the state even
// when the ids are the same. Summaries fetched separately therefore have to be carried over by
// preserveFileSummaries.
QCoro::Task<TenderAssessmentController::FileList> TenderAssessmentController::fetchAssessmentFiles(
    QString assessmentId) {
  FileList files;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = tenderClientOf(container_);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    AssessmentFilesApi api(client);
    QCoro::Task<AssessmentFilesData> listing = api.listAssessmentFiles(assessmentId);
    const AssessmentFilesData data = co_await std::move(listing);
    for (const AssessmentFile& file : data.files()) files.append(std::make_shared<AssessmentFile>(file));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("Error fetching assessment files: ") + errorText(failure));
    // Passed on after logging, because the callers differ: a load or an upload shows the failure,
    // while a poll tick only logs it.
    std::rethrow_exception(failure);
  }
  co_return FileList(files);
}

QCoro::Task<> TenderAssessmentController::refreshLineItemsFromApi() {
  // Both are needed: the assessment gives the id and the container holds the line item provider.
  if (!state().assessment || !container_) co_return;
  QPointer<TenderAssessmentController> self(this);
  const QString id = state().assessment->id;
  QString failureText;
  try {
    QCoro::Task<LineItemsGroupedData> reloading = container_->refresh(assessmentLineItemsProvider(id));
    const LineItemsGroupedData data = co_await std::move(reloading);
    if (!self) co_return;
    apply({.lineItems = data.allItems});
  } catch (...) {
    // A failed reread leaves the line items shown so far in place, and the callers are not told.
    failureText = errorText(std::current_exception());
  }
  if (!failureText.isEmpty()) logError(QStringLiteral("Error refreshing line items from API: ") + failureText);
}

// ---------------------------------------------------------------------------------------------
// Summaries

QCoro::Task<std::optional<QString>> TenderAssessmentController::fetchAssessmentSummary(QString assessmentId,
                                                                                       bool regenerate) {
  // Stays empty when the status is not 200, when the reply has no summary and when something
  // throws. The callers see one and the same empty result; only the log tells these cases apart.
  std::optional<QString> summary;
  QString failureText;
  try {
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = tenderClientOf(container_);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    const ServiceCalls calls(client);
    ApiQuery query;
    // The parameter is added only for a forced run; a plain read uses the address without it.
    if (regenerate) query.add(QStringLiteral("regenerate"), QStringLiteral("true"));
    const QString address = calls.url({"assessment", PathId(assessmentId, "assessment id"), "summary"}, query);
    const QString operation = QStringLiteral("getAssessmentSummary");
    const HttpResponse response = co_await calls.get(address, operation);
    if (response.statusCode != 200) {
      logWarning(QStringLiteral("Failed to load assessment summary: %1").arg(response.statusCode));
    } else {
      summary = json::optionalString(reply::object(response, "assessment summary"), "summary");
    }
  } catch (...) {
    failureText = errorText(std::current_exception());
  }
  if (!failureText.isEmpty()) {
    logError(QStringLiteral("Error fetching assessment summary: ") + failureText);
    co_return std::nullopt;
  }
  co_return std::optional<QString>(summary);
}

QCoro::Task<> TenderAssessmentController::loadSummaryInBackground(QString assessmentId) {
  QPointer<TenderAssessmentController> self(this);
  QString failureText;
  try {
    QCoro::Task<std::optional<QString>> fetching = fetchAssessmentSummary(assessmentId, false);
    const std::optional<QString> summary = co_await std::move(fetching);
    if (!self) co_return;
    apply({.allFilesSummary = summary});
  } catch (...) {
    // The task is started through spawn and nobody awaits its result, so a failure is turned into
    // a log line here.
    failureText = errorText(std::current_exception());
  }
  if (!failureText.isEmpty()) logWarning(QStringLiteral("Failed to load summary in background: ") + failureText);
}

QCoro::Task<> TenderAssessmentController::regenerateSummary() {
  if (!state().assessment) co_return;
  QPointer<TenderAssessmentController> self(this);
  const QString id = state().assessment->id;
  // Raised before the request goes out and lowered in the same apply that brings the result, so a
  // view never sees a finished run beside the former summary.
  apply({.isRegeneratingSummary = true});
  QString failureText;
  try {
    QCoro::Task<std::optional<QString>> fetching = fetchAssessmentSummary(id, true);
    const std::optional<QString> summary = co_await std::move(fetching);
    if (!self) co_return;
    apply({.allFilesSummary = summary, .isRegeneratingSummary = false});
  } catch (...) {
    failureText = errorText(std::current_exception());
  }
  if (failureText.isEmpty() || !self) co_return;
  logWarning(QStringLiteral("Failed to regenerate summary: ") + failureText);
  // On this path no result was applied, so the flag has to be lowered by itself or the view would
  // go on showing a run.
  apply({.isRegeneratingSummary = false});
}

QCoro::Task<> TenderAssessmentController::fetchFileSummaries() {
  if (!state().assessment || state().files.isEmpty()) co_return;
  QPointer<TenderAssessmentController> self(this);
  const QString id = state().assessment->id;
  QString failureText;
  try {
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = tenderClientOf(container_);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    const ServiceCalls calls(client);
    const QString address = calls.url({"assessment", PathId(id, "assessment id"), "file-summaries"});
    logInfo(QStringLiteral("Fetching file summaries from ") + address);
    const QString operation = QStringLiteral("getFileSummaries");
    const HttpResponse response = co_await calls.get(address, operation);
    if (!self) co_return;
    if (response.statusCode != 200) {
      logWarning(QStringLiteral("File summaries API returned %1").arg(response.statusCode));
      co_return;
    }
    // The whole answer is read before any record changes, so a malformed one changes nothing.
    const Json object = reply::object(response, "file summaries");
    // Summary texts by file id. A "summaries" entry that is absent or null counts as empty, while
    // one of another shape throws.
    QHash<QString, QString> summaries;
    if (object.contains("summaries") && !object["summaries"].is_null()) {
      const Json& map = object["summaries"];
      if (!map.is_object()) throw TypeError(QStringLiteral("file summaries: \"summaries\" is not an object"));
      for (auto it = map.begin(); it != map.end(); ++it) {
        // For {"f1": "text", "f2": 5} the second entry throws, and f1 keeps its old summary too,
        // because the records are written only after this loop.
        if (!it.value().is_string()) {
          throw TypeError(QStringLiteral("file summaries: the summary of %1 is not text")
                              .arg(QString::fromStdString(it.key())));
        }
        summaries.insert(QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
      }
    }
    if (summaries.isEmpty()) co_return;
    const FileList files = state().files;
    int matched = 0;
    // Ids in the answer that match no listed file are ignored. With three files and summaries for
    // two of them the log reads "Matched 2/3".
    for (const auto& file : files) {
      if (!file || !summaries.contains(file->id)) continue;
      file->summary = summaries.value(file->id);
      ++matched;
    }
    logInfo(QStringLiteral("Matched %1/%2 file summaries").arg(matched).arg(files.size()));
    // The texts were written into the shared records, so the list holds the same pointers as
    // before; this apply is what puts out a new state for them.
    apply({.files = FileList(files)});
  } catch (...) {
    failureText = errorText(std::current_exception());
  }
  if (!failureText.isEmpty()) logWarning(QStringLiteral("Failed to fetch file summaries: ") + failureText);
}

// Fills gaps only: a summary that the fresh listing brings itself wins over the known one, and a
// file missing from the listing is not brought back. If the old record of f1 has a text and the
// new one has none, the text is copied; an empty text counts as none.
TenderAssessmentController::FileList TenderAssessmentController::preserveFileSummaries(FileList fresh) const {
  if (state().files.isEmpty()) return fresh;
  QHash<QString, QString> known;
  for (const auto& file : state().files) {
    if (file && tenderIsGiven(file->summary)) known.insert(file->id, *file->summary);
  }
  if (known.isEmpty()) return fresh;
  for (const auto& file : fresh) {
    if (file && !tenderIsGiven(file->summary) && known.contains(file->id)) file->summary = known.value(file->id);
  }
  return fresh;
}

// ---------------------------------------------------------------------------------------------
// The processing poll

bool TenderAssessmentController::isSomethingProcessing() const {
  // Either source is enough: a file in process, or a scope run shown by the assessment's status.
  // Without an assessment only the files count.
  return state().hasProcessingFiles() || (state().assessment && isScopeRunStatus(state().assessment->status));
}

void TenderAssessmentController::startPollingIfNeeded() {
  // Callers need not know whether a poll is already running: a second call finds pollTimer_ set
  // and returns, as it does after disposal or with nothing in process.
  if (disposed_ || pollTimer_ || !isSomethingProcessing()) return;
  // The timer is a child of this object and goes away with it. A non-null pollTimer_ also serves
  // as the mark that polling is on.
  pollTimer_ = new QTimer(this);
  pollTimer_->setInterval(timings_.pollPeriod);
  QObject::connect(pollTimer_, &QTimer::timeout, this, [this] {
    // One tick at a time: an older answer landing after a newer one would put back statuses
    // from before it.
    if (pollTickRunning_) return;
    spawn(pollProcessingStatus());
  });
  pollTimer_->start();
}

// This can run inside the timer's own timeout handler, when a tick finds nothing left to do. The
// timer is therefore handed to deleteLater instead of being deleted on the spot, and the pointer
// is cleared so that a later start can make a new one.
void TenderAssessmentController::stopPolling() {
  if (!pollTimer_) return;
  pollTimer_->stop();
  pollTimer_->deleteLater();
  pollTimer_ = nullptr;
}

QCoro::Task<> TenderAssessmentController::pollProcessingStatus() {
  // Asked again on every tick, because a removal or a reload may have changed the state since the
  // timer was started.
  if (!state().assessment || !isSomethingProcessing()) {
    stopPolling();
    co_return;
  }
  QPointer<TenderAssessmentController> self(this);
  // Raised after the early return above, which would otherwise leave it set. The exits inside the
  // try block that do not lower it are those taken when the controller, and the flag with it, is
  // gone.
  pollTickRunning_ = true;
  // Both answers are taken before the apply below overwrites the state; compared with the new
  // statuses they show what finished during this tick.
  const bool filesWereProcessing = state().hasProcessingFiles();
  const bool assessmentWasProcessing = isScopeRunStatus(state().assessment->status);
  const QString id = state().assessment->id;
  // A listing asked for before a local change (an upload, a removal, a relisting) is older than
  // the files shown once the tick ends; it must not put the earlier list back.
  const FileList filesAsked = state().files;
  QString failureText;
  try {
    QCoro::Task<FileList> listing = fetchAssessmentFiles(id);
    FileList fresh = co_await std::move(listing);
    if (!self) co_return;
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = tenderClientOf(container_);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    AssessmentsApi api(client);
    QCoro::Task<std::optional<Assessment>> reading = api.getAssessment(id);
    std::optional<Assessment> read = co_await std::move(reading);
    if (!self) co_return;
    // Checked after the last answer: a change may land while either request is out.
    if (state().files != filesAsked) fresh = state().files;
    fresh = preserveFileSummaries(std::move(fresh));
    const std::shared_ptr<Assessment> fetched = read ? std::make_shared<Assessment>(std::move(*read)) : nullptr;
    apply({.assessment = fetched, .files = fresh});
    const std::optional<ProcessingStatus> status = fetched ? fetched->status : std::nullopt;
    // Needs a run at the start of the tick and success at its end. A tick that began without a
    // scope run does not reload the line items, however long the files go on processing.
    if (assessmentWasProcessing && status == ProcessingStatus::succeeded) {
      logInfo(QStringLiteral("Polling: Scope generation succeeded, invalidating line items provider"));
      if (container_) notifyLineItemsChanged(*container_, id);
      QCoro::Task<> lineItems = refreshLineItemsFromApi();
      co_await std::move(lineItems);
      if (!self) co_return;
    }
    const bool filesProcessing = std::any_of(fresh.begin(), fresh.end(), [](const auto& file) {
      return file && isTenderProcessingStatus(file->status);
    });
    // Files and scope run must both be finished; while either goes on, the timer stays and the
    // next tick looks again.
    if (!filesProcessing && !isScopeRunStatus(status)) {
      stopPolling();
      // File summaries are fetched only if files were in process when the tick began; the end of a
      // mere scope run does not ask for them.
      if (filesWereProcessing) {
        QCoro::Task<> summaries = fetchFileSummaries();
        co_await std::move(summaries);
        if (!self) co_return;
        if (fetched) spawn(loadSummaryInBackground(id));
      }
    }
  } catch (...) {
    // A request that fails before the timer is stopped leaves it running, so the next period tries
    // again.
    failureText = errorText(std::current_exception());
  }
  if (!self) co_return;
  // Lowered on success and on failure alike; if it stayed up, the timeout handler would skip every
  // later tick.
  pollTickRunning_ = false;
  if (!failureText.isEmpty()) logError(QStringLiteral("Polling error: ") + failureText);
}

// ---------------------------------------------------------------------------------------------
// Documents in and out

QCoro::Task<> TenderAssessmentController::uploadFiles(QList<PickedFile> files) {
  QList<std::pair<QString, PickedFile>> named;
  // A pair builds its first member before its second, so the name is copied before the file is
  // moved from.
  for (PickedFile& file : files) named.append({file.name, std::move(file)});
  QPointer<TenderAssessmentController> self(this);
  apply({.isLoading = true, .error = std::optional<QString>()});
  std::exception_ptr failure;
  try {
    // Every file is checked before the first one is read or sent.
    for (const auto& [name, file] : named) {
      // Strictly greater: a file of exactly kMaxBytes passes.
      if (tenderUploadSize(file) > FileValidationHelper::kMaxBytes) {
        throw Error(QStringLiteral("%1 is larger than the 50 MB upload limit").arg(name));
      }
    }
    // Without a loaded record the id given at construction is used.
    const QString assessmentId = state().assessment ? state().assessment->id : assessmentId_;
    // Files go one after another. If the second of three fails, the first stays on the service,
    // the third is not sent and the relisting is skipped.
    for (const auto& [name, file] : named) {
      QCoro::Task<> uploading = uploadOne(assessmentId, name, tenderExtensionOf(name), file);
      co_await std::move(uploading);
      if (!self) co_return;
    }
    QCoro::Task<> relisting = relistAfterChange();
    co_await std::move(relisting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !failure) co_return;
  // relistAfterChange lowers isLoading on the good path, so a failure has to lower it here. The
  // view gets the text and the caller the exception.
  apply({.isLoading = false, .error = std::optional<QString>(errorText(failure))});
  std::rethrow_exception(failure);
}

QCoro::Task<> TenderAssessmentController::uploadXFiles(QList<DroppedFile> files) {
  // A drop names its files by local path: only the bare file name goes to the service.
  QList<PickedFile> picked;
  for (DroppedFile& dropped : files) {
    PickedFile file;
    file.name = tenderBareFileName(dropped.path);
    file.path = dropped.path;
    // size is not filled in: tenderUploadSize takes it from the bytes or the file on disk and
    // reaches the field only when there is neither.
    file.bytes = std::move(dropped.bytes);
    picked.append(std::move(file));
  }
  QCoro::Task<> uploading = uploadFiles(std::move(picked));
  co_await std::move(uploading);
}

// Works in a fixed order: read the bytes, store them, create the record, ask for indexing. The
// record refers to the stored object by its id, so it cannot be created earlier.
QCoro::Task<> TenderAssessmentController::uploadOne(QString assessmentId, QString name, QString extension,
                                                    PickedFile file) {
  QCoro::Task<QByteArray> reading = BaseUploadService::readFileBytes(file);
  const QByteArray bytes = co_await std::move(reading);
  QCoro::Task<S3Object> storing = BaseUploadService::uploadBytesToS3(bytes, BaseUploadService::getContentType(extension));
  const S3Object object = co_await std::move(storing);
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = tenderClientOf(container_);
  const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
  // isChecked is true for the extensions listed in kTenderImageExtensions: "png" gives true, "pdf"
  // gives false.
  const Json body = {{"name", name.toStdString()},
                     {"status", "QUEUED"},
                     {"isChecked", kTenderImageExtensions.contains(extension)},
                     {"file", {{"id", object.id.toStdString()}}}};
  AssessmentFilesApi api(client);
  QCoro::Task<AssessmentFile> creating = api.create(assessmentId, body);
  const AssessmentFile created = co_await std::move(creating);
  QString indexFailure;
  try {
    QCoro::Task<> indexing = indexFile(created.id);
    co_await std::move(indexing);
  } catch (...) {
    // The record exists by now, so a failed indexing is logged and the upload still counts as
    // done; retryIndexFile can ask for the indexing again.
    indexFailure = errorText(std::current_exception());
  }
  if (!indexFailure.isEmpty()) {
    logWarning(QStringLiteral("Indexing failed for file %1, will retry: %2").arg(created.id, indexFailure));
  }
}

QCoro::Task<> TenderAssessmentController::relistAfterChange() {
  QPointer<TenderAssessmentController> self(this);
  // With no record loaded there is no list to renew, but isLoading was raised by the caller and
  // must still be lowered.
  if (!state().assessment) {
    apply({.isLoading = false});
    co_return;
  }
  QCoro::Task<FileList> listing = fetchAssessmentFiles(state().assessment->id);
  FileList fresh = co_await std::move(listing);
  if (!self) co_return;
  // The new list and the lowered flag go out together, so loading never ends over the old list.
  // The poll check comes after, as it reads the files from the state.
  apply({.files = preserveFileSummaries(std::move(fresh)), .isLoading = false});
  startPollingIfNeeded();
}

QCoro::Task<> TenderAssessmentController::appendFromFiles(QList<PickedLibraryFile> files) {
  // An empty choice ends here, before isLoading is raised or an update with an empty "files" list
  // is sent.
  if (files.isEmpty()) co_return;
  QStringList ids;
  for (const PickedLibraryFile& file : files) ids.append(file.id);
  // attachAndIndex fills %1 with the file id and %2 with the failure text, so a warning passed to
  // it needs both places.
  QCoro::Task<> attaching = attachAndIndex(ids, QStringLiteral("Indexing failed for appended file %1: %2"));
  co_await std::move(attaching);
}

QCoro::Task<> TenderAssessmentController::appendFromRecord(RecordItem record) {
  QCoro::Task<> attaching = attachAndIndex({record.fileId}, QStringLiteral("Indexing failed for record %1: %2"));
  co_await std::move(attaching);
}

QCoro::Task<> TenderAssessmentController::attachAndIndex(QStringList fileIds, QString indexWarning) {
  QPointer<TenderAssessmentController> self(this);
  apply({.isLoading = true, .error = std::optional<QString>()});
  std::exception_ptr failure;
  try {
    const QString assessmentId = state().assessment ? state().assessment->id : assessmentId_;
    Json refs = Json::array();
    // The ids a and b become {"files": [{"id": "a"}, {"id": "b"}]} in the update below.
    for (const QString& id : fileIds) refs.push_back(Json{{"id", id.toStdString()}});
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = tenderClientOf(container_);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    AssessmentsApi api(client);
    QCoro::Task<Assessment> attaching = api.update(assessmentId, Json{{"files", std::move(refs)}});
    // Awaited for its failure only; the returned record is dropped, and the files shown come from
    // the relisting.
    co_await std::move(attaching);
    if (!self) co_return;
    for (const QString& id : fileIds) {
      QString indexFailure;
      // Each file has its own try block, so a failed indexing is logged and the remaining files
      // still get their turn.
      try {
        QCoro::Task<> indexing = indexFile(id);
        co_await std::move(indexing);
      } catch (...) {
        indexFailure = errorText(std::current_exception());
      }
      if (!self) co_return;
      if (!indexFailure.isEmpty()) logWarning(indexWarning.arg(id, indexFailure));
    }
    QCoro::Task<> relisting = relistAfterChange();
    co_await std::move(relisting);
    if (!self) co_return;
    // While files are in process, the poll fetches the summaries when they finish. With none in
    // process no poll would do so, so they are asked for here.
    if (state().assessment && !state().hasProcessingFiles() && !state().files.isEmpty()) {
      QCoro::Task<> summaries = fetchFileSummaries();
      co_await std::move(summaries);
      if (!self) co_return;
      if (state().assessment) spawn(loadSummaryInBackground(state().assessment->id));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !failure) co_return;
  apply({.isLoading = false, .error = std::optional<QString>(errorText(failure))});
  std::rethrow_exception(failure);
}

QCoro::Task<> TenderAssessmentController::indexFile(QString fileId) {
  // The index request needs the loaded record's id; the construction id is not used in its place.
  // uploadOne and attachAndIndex turn this exception into a log line.
  if (!state().assessment) throw StateError(QStringLiteral("No assessment is loaded"));
  QPointer<TenderAssessmentController> self(this);
  const QString assessmentId = state().assessment->id;
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = tenderClientOf(container_);
  const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
  QCoro::Task<> indexing = FileUploadService::indexFile(assessmentId, client, fileId);
  co_await std::move(indexing);
  // Judges by the files in the state. A file just uploaded or attached is not in that list yet, so
  // for it the poll can start only after relistAfterChange.
  if (self) startPollingIfNeeded();
}

QCoro::Task<> TenderAssessmentController::retryIndexFile(AssessmentFile file) {
  QPointer<TenderAssessmentController> self(this);
  // Holding file by reference works across the awaits because the parameter lives in the coroutine
  // frame. The lambda uses this, so it may be called only while self is not null.
  const auto mark = [this, &file](ProcessingStatus status) {
    const FileList files = state().files;
    // Looked up anew on each call, since the list may be replaced while the request is out; if the
    // file has left it, no status is written.
    if (const auto record = tenderFileById(files, file.id)) record->status = status;
    apply({.files = FileList(files)});
  };
  // Set before the request so that the view changes at once and the poll check at the end of
  // indexFile sees the new status.
  mark(ProcessingStatus::queued);
  QString failureText;
  std::exception_ptr failure;
  try {
    QCoro::Task<> indexing = indexFile(file.id);
    co_await std::move(indexing);
    if (!self) co_return;
    logInfo(QStringLiteral("Retry index started for file %1").arg(file.name.value_or(file.id)));
  } catch (...) {
    failure = std::current_exception();
  }
  // Once the controller is gone a failure ends here: it is neither logged nor passed on.
  if (!failure || !self) co_return;
  logError(QStringLiteral("Error retrying index for file %1: %2").arg(file.id, errorText(failure)));
  mark(ProcessingStatus::errored);
  std::rethrow_exception(failure);
}

QCoro::Task<> TenderAssessmentController::deleteFile(AssessmentFile file) {
  QPointer<TenderAssessmentController> self(this);
  std::exception_ptr failure;
  try {
    if (!state().assessment) throw StateError(QStringLiteral("No assessment is loaded"));
    const QString assessmentId = state().assessment->id;
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = tenderClientOf(container_);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    const ServiceCalls calls(client);
    const QString address =
        calls.url({"assessment", PathId(assessmentId, "assessment id"), "file", PathId(file.id, "file id")});
    const QString operation = QStringLiteral("deleteFile");
    const HttpResponse response = co_await calls.del(address, operation);
    // Only 200 counts as deleted. Any other status throws with the reply's body attached and
    // leaves the list and the selection untouched.
    if (response.statusCode != 200) {
      throw ApiError(QStringLiteral("Failed to delete file: %1").arg(response.statusCode),
                     QStringLiteral("DELETE_FAILED"), response.body);
    }
    if (!self) co_return;
    // Read after the reply, because another file may have been selected while the request was out.
    const std::shared_ptr<AssessmentFile> before = state().selectedFile;
    FileList remaining;
    for (const auto& f : state().files) {
      if (f && f->id != file.id) remaining.append(f);
    }
    std::shared_ptr<AssessmentFile> selection = before;
    // With a, b and c listed and b selected, deleting b selects a, while deleting c leaves b
    // selected. Deleting the last file leaves no selection.
    if (before && before->id == file.id) selection = remaining.isEmpty() ? nullptr : remaining.first();
    apply({.files = remaining, .selectedFile = selection});
    // True only when the selection has moved to another file; deleting a file that was not
    // selected causes no reread.
    if (selection && (!before || selection->id != before->id)) spawn(refreshLineItemsFromApi());
    if (!selection) apply({.lineItems = QList<std::shared_ptr<LineItem>>()});
    logInfo(QStringLiteral("File deleted successfully: %1").arg(file.name.value_or(file.id)));
    // The summary covers all files together, so it goes when the last one does.
    if (remaining.isEmpty()) apply({.allFilesSummary = std::optional<QString>()});
  } catch (...) {
    failure = std::current_exception();
  }
  // self is not tested, since nothing below touches the object: the failure is logged, reported
  // and rethrown even when the controller is gone.
  if (!failure) co_return;
  logError(QStringLiteral("Error deleting file: ") + errorText(failure));
  reportTenderFailure(failure, QStringLiteral("Failed to delete file"));
  std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------------
// Selection and navigation

void TenderAssessmentController::selectFile(std::shared_ptr<AssessmentFile> file) {
  // Noted before the move, which leaves file null.
  const bool given = file != nullptr;
  // The page index and the highlights belong to the file being left, so they are reset along with
  // the selection.
  apply({.selectedFile = std::move(file), .selectedPage = 0, .highlightedAnnotationIds = QSet<QString>()});
  if (given && !disposed_) spawn(refreshLineItemsFromApi());
}

void TenderAssessmentController::selectPage(int page) {
  apply({.selectedPage = page, .highlightedAnnotationIds = QSet<QString>()});
}

void TenderAssessmentController::setCurrentTab(int index) { apply({.currentTabIndex = index}); }

void TenderAssessmentController::openMeasurement(std::shared_ptr<AssessmentFile> file) {
  // Measurement has a file and a page of its own, starting at index 0, so opening it leaves
  // selectedFile and selectedPage as they are.
  apply({.measurementFile = std::move(file), .measurementPage = std::optional<int>(0)});
}

void TenderAssessmentController::closeMeasurement() {
  // Both fields are emptied together, just as openMeasurement sets both, so there is no page
  // without a file.
  apply({.measurementFile = std::shared_ptr<AssessmentFile>(), .measurementPage = std::optional<int>()});
}

void TenderAssessmentController::setHighlightedAnnotations(QSet<QString> ids) {
  apply({.highlightedAnnotationIds = std::move(ids)});
}

void TenderAssessmentController::clearHighlightedAnnotations() { apply({.highlightedAnnotationIds = QSet<QString>()}); }

// The counter goes up before it is used: standing at 4, it gives the request 5. Two jumps to the
// same target in a row thus differ and can be told apart.
AssessmentNavRequest TenderAssessmentController::nextNav(AssessmentNavTarget target) {
  return AssessmentNavRequest{target, ++navigationCounter_};
}

CitationJumpResult TenderAssessmentController::jumpToCitation(const LineItemCitation& citation) {
  // Targets are tried in a fixed order: line item, file, image, then annotations alone. A citation
  // with both a line item and a file leads to the line item.
  if (citation.hasLineItemTarget()) return jumpToLineItem(citation.lineItemId.value_or(QString()));
  QSet<QString> annotations;
  if (tenderIsGiven(citation.annotationId)) annotations.insert(*citation.annotationId);
  if (tenderIsGiven(citation.fileId)) {
    const auto file = tenderFileById(state().files, *citation.fileId);
    // Returns before any apply, so the file, page and highlights shown stay as they were.
    if (!file) {
      logWarning(QStringLiteral("jumpToCitation: file %1 not found in state").arg(*citation.fileId));
      return CitationJumpResult::missingFile;
    }
    apply({.selectedFile = file,
           .selectedPage = tenderPageIndex(citation.pageNumber),
           .highlightedAnnotationIds = annotations,
           .navigationRequest = std::optional<AssessmentNavRequest>(nextNav(AssessmentNavTarget::measure))});
    // Page 5 opens index 4 and answers documentPage; without a page number the file opens at index
    // 0 and the answer is documentFile.
    return citation.pageNumber ? CitationJumpResult::documentPage : CitationJumpResult::documentFile;
  }
  if (tenderIsGiven(citation.imageId)) {
    logWarning(QStringLiteral("jumpToCitation: image navigation not supported in Measure tab; highlighting "
                              "annotations only"));
    // Read before the move empties the set. An image with an annotation answers
    // highlightedMeasurement, an image alone unsupportedImage.
    const bool any = !annotations.isEmpty();
    apply({.highlightedAnnotationIds = std::move(annotations)});
    return any ? CitationJumpResult::highlightedMeasurement : CitationJumpResult::unsupportedImage;
  }
  const bool any = !annotations.isEmpty();
  // Applied even when the set is empty, so a citation without any target clears the earlier
  // highlights and answers missingTarget.
  apply({.highlightedAnnotationIds = std::move(annotations)});
  return any ? CitationJumpResult::highlightedMeasurement : CitationJumpResult::missingTarget;
}

CitationJumpResult TenderAssessmentController::jumpToLineItem(const QString& lineItemId) {
  // The search includes nested children. An id that is not loaded changes nothing in the state.
  if (!tenderFindLineItem(state().lineItems, lineItemId)) {
    logWarning(QStringLiteral("jumpToLineItem: line item %1 not found in state").arg(lineItemId));
    return CitationJumpResult::missingTarget;
  }
  // Raising the token, say from 3 to 4, makes a second jump to the same item a change of state
  // although the highlighted id is the same.
  apply({.highlightedLineItemIds = QSet<QString>{lineItemId},
         .lineItemScrollToken = state().lineItemScrollToken + 1,
         .navigationRequest = std::optional<AssessmentNavRequest>(nextNav(AssessmentNavTarget::lineItems))});
  QTimer::singleShot(timings_.highlightDuration, this, [this, lineItemId] {
    // After a jump to A and then to B the set holds only B, so A's timer finds no A and leaves B's
    // highlight alone. With this as the timer's context the call is dropped if the controller is
    // deleted first.
    if (disposed_ || !state().highlightedLineItemIds.contains(lineItemId)) return;
    apply({.highlightedLineItemIds = QSet<QString>()});
  });
  return CitationJumpResult::lineItem;
}

// Unlike jumpToCitation it raises no navigation request, so the current tab is not asked to
// change. A file id that is not in the state leaves even the highlights untouched.
void TenderAssessmentController::jumpToMeasurement(const MeasurementRef& ref, QSet<QString> annotationIds) {
  if (!ref.fileId) {
    if (ref.imageId) {
      logWarning(QStringLiteral("jumpToMeasurement: image navigation not supported in Measure tab; highlighting "
                                "annotations only"));
    }
    apply({.highlightedAnnotationIds = std::move(annotationIds)});
    return;
  }
  const auto file = tenderFileById(state().files, *ref.fileId);
  if (!file) {
    logWarning(QStringLiteral("jumpToMeasurement: file %1 not found in state").arg(*ref.fileId));
    return;
  }
  apply({.selectedFile = file,
         .selectedPage = tenderPageIndex(ref.pageNumber),
         .highlightedAnnotationIds = std::move(annotationIds)});
}

// ---------------------------------------------------------------------------------------------
// Line items

QCoro::Task<> TenderAssessmentController::updateLineItem(QString lineItemId, Json changes) {
  QPointer<TenderAssessmentController> self(this);
  std::exception_ptr failure;
  try {
    Json edit = Json::object();
    edit["uid"] = lineItemId.toStdString();
    if (changes.is_object()) {
      // Copied after the uid was set, so changes must not hold a "uid" key of their own. A value
      // that is not an object adds nothing.
      for (auto it = changes.begin(); it != changes.end(); ++it) edit[it.key()] = it.value();
    }
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = tenderClientOf(container_);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    LineItemEditService service(client);
    QCoro::Task<QList<Json>> saving = service.batchEditLineItems({edit});
    co_await std::move(saving);
    // The edit is already saved at this point; a deleted controller only skips the notice and the
    // reread.
    if (!self) co_return;
    // Sent only after the save has succeeded and before the line items are read again.
    if (state().assessment && container_) notifyLineItemsChanged(*container_, state().assessment->id);
    // The values shown come from the service, not from the edit. A failed reread is only logged
    // and does not make the saved edit look failed.
    QCoro::Task<> reloading = refreshLineItemsFromApi();
    co_await std::move(reloading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  logError(QStringLiteral("Error updating line item: ") + errorText(failure));
  reportTenderFailure(failure, QStringLiteral("Failed to update line item"));
  std::rethrow_exception(failure);
}

QCoro::Task<LineItemDeletion> TenderAssessmentController::deleteLineItem(QString lineItemId) {
  QPointer<TenderAssessmentController> self(this);
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = tenderClientOf(container_);
    const std::shared_ptr<HttpClientWrapper> client = co_await std::move(reaching);
    LineItemsApi api(client);
    QCoro::Task<> deleting = api.remove(lineItemId);
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("Error deleting line item: ") + errorText(failure));
    reportTenderFailure(failure, QStringLiteral("Failed to delete line item"));
    // The failure comes back as a value with its text, not as an exception, so callers must look
    // at the result.
    co_return LineItemDeletion{false, errorText(failure)};
  }
  // The list is trimmed locally without a reread. The deletion has succeeded by now, so success is
  // returned even when the controller is gone.
  if (self) {
    QList<std::shared_ptr<LineItem>> kept;
    for (const auto& item : state().lineItems) {
      if (!item || item->id != lineItemId) kept.append(item);
    }
    apply({.lineItems = kept});
  }
  co_return LineItemDeletion{true, QString()};
}

// ---------------------------------------------------------------------------------------------
// Holders

const SettableProvider<TenderAssessmentTimings> tenderAssessmentTimingsProvider(
    QStringLiteral("tenderAssessmentTimingsProvider"), [](Ref&) { return TenderAssessmentTimings{}; },
    Lifetime::KeepAlive);

const StateControllerProviderFamily<TenderAssessmentController, QString> tenderAssessmentControllerProvider(
    QStringLiteral("tenderAssessmentControllerProvider"), [](Ref& ref, const QString& id) {
      ref.markUserScoped();
      // Read, not watched: a later change of the timings does not rebuild a controller and lose
      // its state.
      const TenderAssessmentTimings timings = ref.read(tenderAssessmentTimingsProvider);
      auto controller = std::make_unique<TenderAssessmentController>(ref.container(), id, timings);
      // The returned pointer gives up ownership of the controller, so the dispose callback keeps
      // only a QPointer and does nothing if the controller was deleted first.
      QPointer<TenderAssessmentController> held(controller.get());
      ref.onDispose([held] {
        if (held) held->dispose();
      });
      return controller;
    });

}  // namespace kestrova
