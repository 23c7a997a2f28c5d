/*
 * Saves single custom field values by sending the issue's whole values text, with a queue for each
 * issue id so that no save computes its text from an outdated record. Both public save functions
 * hand their write to inIssueSaveTurn, which waits for the turn, runs the write and passes the
 * turn on. The write reads the issue only once the turn has come. The queue is one table for the
 * process, so detail saves and list saves of the same issue also wait for each other.
 */
#include "vorta/providers/custom_field_value_writes.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QCoroSignal>
#include <exception>
#include <functional>

#include "vorta/providers/issue_providers.h"

namespace vorta {

namespace {

// The saves of one issue waiting for their turn, first come first served.
struct IssueSaveTurns {
  // True from the first save's start until no one is waiting; it stays true while the turn is
  // handed from one save to the next.
  bool busy = false;
  QList<QPointer<QTimer>> waiting;
};

QHash<QString, IssueSaveTurns>& issueSaveTurns() {
  static QHash<QString, IssueSaveTurns> turns;
  return turns;
}

QCoro::Task<> waitForIssueSaveTurn(const QString& issueId) {
  // This reference isn't used after the await below, because other issues' entries may be added or
  // erased meanwhile and QHash may then move its entries.
  IssueSaveTurns& turns = issueSaveTurns()[issueId];
  if (!turns.busy) {
    turns.busy = true;
    co_return;
  }
  // The timer isn't started here; it is only a wake-up signal. The save sleeps until
  // passIssueSaveTurn starts the timer with a delay of 0.
  auto* wake = new QTimer;
  wake->setSingleShot(true);
  turns.waiting.append(wake);
  co_await qCoro(wake, &QTimer::timeout);
  // Deleted later rather than at once, since the coroutine may be resuming from this timer's own
  // signal.
  wake->deleteLater();
}

// The next waiting save starts on the next turn of the event loop; none left frees the issue.
void passIssueSaveTurn(const QString& issueId) {
  auto found = issueSaveTurns().find(issueId);
  if (found == issueSaveTurns().end()) return;
  while (!found->waiting.isEmpty()) {
    QPointer<QTimer> next = found->waiting.takeFirst();
    if (next) {
      // The entry stays in the table with `busy` set. If A ends while B and C wait, B's timer
      // starts, C stays queued, and a save D that arrives before B wakes goes behind C.
      next->start(0);
      return;
    }
  }
  issueSaveTurns().erase(found);
}

QCoro::Task<> inIssueSaveTurn(QString issueId, std::function<QCoro::Task<>()> work) {
  auto turn = waitForIssueSaveTurn(issueId);
  co_await std::move(turn);
  // The exception is held until the turn has been passed on. Leaving without passing it would keep
  // the issue busy, and every later save of it would wait forever.
  std::exception_ptr failure;
  try {
    auto working = work();
    co_await std::move(working);
  } catch (...) {
    failure = std::current_exception();
  }
  passIssueSaveTurn(issueId);
  if (failure) std::rethrow_exception(failure);
}

QString valuesTextAfter(const brenk::LineItem& issue, const QString& fieldId, const std::optional<brenk::Json>& value) {
  return value ? issue.setCustomFieldValue(fieldId, *value) : issue.removeCustomFieldValue(fieldId);
}

// One save, computed from the issue as its holder has it when the save's turn comes.
QCoro::Task<> writeDetailFieldValue(brenk::ProviderContainer* holders, QString issueId, QString fieldId,
                                    std::optional<brenk::Json> value) {
  std::shared_ptr<brenk::LineItem> loaded;
  {
    const auto state = holders->read(issueDetailProvider(issueId));
    if (const auto* record = state.valueOrNull()) loaded = *record;
  }
  // Without a loaded issue there is no text to build on, so the save ends quietly and sends
  // nothing.
  if (!loaded) co_return;
  const QString text = valuesTextAfter(*loaded, fieldId, value);
  brenk::Json set = brenk::Json::object();
  set["customFieldValues"] = text.toStdString();
  auto writing = holders->notifier(issueDetailProvider(issueId)).updateField(std::move(set));
  co_await std::move(writing);
}

QCoro::Task<> writeListFieldValue(brenk::ProviderContainer* holders, QString projectId, std::shared_ptr<brenk::LineItem> issue,
                                  QString fieldId, std::optional<brenk::Json> value) {
  // `issue` is the shared record that updateIssue copies each reply into, so the text contains
  // what the previous list save wrote.
  const QString text = valuesTextAfter(*issue, fieldId, value);
  brenk::Json set = brenk::Json::object();
  set["customFieldValues"] = text.toStdString();
  auto writing = holders->notifier(issueProvider(projectId)).updateIssue(issue, std::move(set));
  co_await std::move(writing);
}

}  // namespace

QString customFieldValuesAfter(const brenk::LineItem& issue, const QString& fieldId,
                               const std::optional<brenk::Json>& value) {
  return valuesTextAfter(issue, fieldId, value);
}

QCoro::Task<> saveIssueDetailFieldValue(brenk::ProviderContainer& container, QString issueId, QString fieldId,
                                        std::optional<brenk::Json> value) {
  brenk::ProviderContainer* holders = &container;
  // Everything is captured by value because the write may run long after this call began. The
  // container is held by plain pointer and has to outlive the queued saves.
  auto saving = inIssueSaveTurn(issueId, [holders, issueId, fieldId, value] {
    return writeDetailFieldValue(holders, issueId, fieldId, value);
  });
  co_await std::move(saving);
}

QCoro::Task<> saveIssueListFieldValue(brenk::ProviderContainer& container, QString projectId,
                                      std::shared_ptr<brenk::LineItem> issue, QString fieldId,
                                      std::optional<brenk::Json> value) {
  // The issue's id is the key of the queue, so a null record ends here without a request.
  if (!issue) co_return;
  brenk::ProviderContainer* holders = &container;
  auto saving = inIssueSaveTurn(issue->id, [holders, projectId, issue, fieldId, value] {
    return writeListFieldValue(holders, projectId, issue, fieldId, value);
  });
  co_await std::move(saving);
}

}  // namespace vorta
