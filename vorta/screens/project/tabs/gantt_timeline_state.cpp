/*
 * Keeps link mode and turns gestures on the chart into writes of dates and dependencies. A write
 * goes through the issue provider's updateIssue and is run by spawnFor. On success the handler
 * changes the issue in place, lays the rows out again and invalidates the provider, so the chart
 * is right before the newer list arrives; on failure it puts the former values back, logs the
 * error and shows it. Link mode and its source change only in setLinkState, which tells the
 * widgets.
 */
#include "vorta/screens/project/tabs/gantt_timeline_state.h"

#include <algorithm>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/issue_detail/issue_detail_parts.h"
#include "vorta/widgets/snack_bar_host.h"
#include "vorta/widgets/task_view_parts.h"

namespace vorta {

namespace {

// Wraps each id in an object of its own: the ids a and b become [{"id":"a"},{"id":"b"}], and an
// empty list becomes an empty array.
brenk::Json ganttIdList(const QList<QString>& ids) {
  brenk::Json out = brenk::Json::array();
  for (const QString& id : ids) out.push_back(brenk::Json{{"id", id.toStdString()}});
  return out;
}

// Run after an issue was changed in place, since the model's layout was made from the earlier
// values. Day and time come from the same clock reading.
void relayOutGantt(GanttRowsModel* model) {
  const brenk::DateTime now = brenk::Clock::global().now();
  model->relayout(gantt::localDay(now), now);
}

}  // namespace

// The message context is also the QObject parent, so the state is destroyed along with that
// widget, and the model along with the state.
GanttTimelineState::GanttTimelineState(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                                       QString projectId, QWidget* messageContext)
    : QObject(messageContext),
      container_(container),
      navigation_(std::move(navigation)),
      projectId_(std::move(projectId)),
      messageContext_(messageContext),
      model_(new GanttRowsModel(this)) {}

// Both fields are set before the signal, so a listener never sees a new mode with an old source.
// Setting the same pair again sends nothing.
void GanttTimelineState::setLinkState(bool on, const QString& source) {
  if (linkMode_ == on && linkSource_ == source) return;
  linkMode_ = on;
  linkSource_ = source;
  emit linkStateChanged();
}

// The source is dropped in both directions, so link mode starts without one and being off implies
// an empty source.
void GanttTimelineState::toggleLinkMode() { setLinkState(!linkMode_, QString()); }

void GanttTimelineState::cancelLinking() { setLinkState(false, QString()); }

// In link mode, tapping A makes it the source and tapping A again clears it. Tapping B while A is
// the source makes B depend on A. Outside link mode a tap does nothing here.
void GanttTimelineState::handleBarTap(const gantt::Issue& issue) {
  if (!linkMode_ || !issue) return;
  if (linkSource_.isEmpty()) {
    setLinkState(true, issue->id);
    return;
  }
  if (linkSource_ == issue->id) {
    setLinkState(true, QString());
    return;
  }
  // The callback passes on whatever linkMode_ holds when the write ends. Link mode thus stays on
  // for the next pair, and stays off if the user left it in the meantime. The guarded pointer
  // covers a state that has gone by then.
  QPointer<GanttTimelineState> self(this);
  createDependency(linkSource_, issue, [self] {
    if (self) self->setLinkState(self->linkMode_, QString());
  });
}

void GanttTimelineState::invalidateIssues() { container_.invalidate(issueProvider(projectId_)); }

void GanttTimelineState::createDependency(const QString& sourceId, const gantt::Issue& target,
                                          std::function<void()> done) {
  // Each way out below calls this, refusals included, so the caller can clear its source whatever
  // the outcome. The default `done` is empty and must not be called.
  auto finish = [done] {
    if (done) done();
  };
  const gantt::Issues& rows = model_->rows();
  // The link is checked against the charted rows before anything is written. A source that is no
  // longer charted ends the attempt without a message. `target` is dereferenced here, so it must
  // not be null.
  switch (gantt::checkLink(sourceId, *target, rows)) {
    case gantt::LinkCheck::alreadyLinked:
      showMessage(QStringLiteral("Already linked"));
      finish();
      return;
    case gantt::LinkCheck::sourceNotCharted: finish(); return;
    case gantt::LinkCheck::wouldCreateCycle:
      showMessage(QStringLiteral("Would create a cycle"));
      finish();
      return;
    case gantt::LinkCheck::write: break;
  }
  // Dereferenced without a test for end(), which relies on checkLink having turned away a source
  // that has no row.
  const gantt::Issue source = *std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row->id == sourceId; });
  // Taken before the write, so that both handlers work from the same list: success appends the
  // source to it and failure puts it back. With [A] as the former list and C as the source, the
  // issue ends up with [A, C] or [A].
  const QList<gantt::Issue> former = target->dependencyLineItems;
  brenk::Json set{{"dependencyLineItems", ganttIdList({sourceId})}};
  auto write = container_.notifier(issueProvider(projectId_)).updateIssue(target, std::move(set));
  brenk::spawnFor(
      this, std::move(write),
      [this, target, source, former, finish](const std::shared_ptr<brenk::LineItem>&) {
        QList<gantt::Issue> linked = former;
        linked.append(source);
        target->dependencyLineItems = linked;
        relayOutGantt(model_);
        invalidateIssues();
        finish();
      },
      [this, target, former, finish](std::exception_ptr error) {
        const QString text = brenk::errorText(error);
        target->dependencyLineItems = former;
        brenk::logError(QStringLiteral("Failed to link tasks: ") + text);
        showMessage(QStringLiteral("Failed to link: ") + text);
        finish();
      });
}

void GanttTimelineState::removeDependency(const gantt::Issue& issue, const QString& dependencyId) {
  const QList<gantt::Issue> former = issue->dependencyLineItems;
  // The list may hold null entries, so each is tested before its id is read. An id that is not in
  // the list ends the call without a write or a message.
  const auto found = std::find_if(former.begin(), former.end(), [&](const auto& d) { return d && d->id == dependencyId; });
  if (found == former.end()) return;
  // Copied out because `found` points into the local list, while the message that names this issue
  // is made after the write has finished.
  const gantt::Issue removed = *found;
  brenk::Json remove{{"dependencyLineItems", ganttIdList({dependencyId})}};
  // Removals travel in the third argument, with an empty object in place of values to set.
  auto write = container_.notifier(issueProvider(projectId_)).updateIssue(issue, brenk::Json::object(), std::move(remove));
  brenk::spawnFor(
      this, std::move(write),
      [this, issue, former, removed, dependencyId](const std::shared_ptr<brenk::LineItem>&) {
        QList<gantt::Issue> kept = former;
        // Null entries don't match and are kept: removing A from [A, null, B] leaves [null, B].
        kept.removeIf([&](const auto& d) { return d && d->id == dependencyId; });
        issue->dependencyLineItems = kept;
        relayOutGantt(model_);
        invalidateIssues();
        showMessage(gantt::unlinkedMessage(*removed));
      },
      [this, issue, former](std::exception_ptr error) {
        const QString text = brenk::errorText(error);
        issue->dependencyLineItems = former;
        brenk::logError(QStringLiteral("Failed to remove dependency: ") + text);
        showMessage(QStringLiteral("Failed to unlink: ") + text);
      });
}

void GanttTimelineState::removeAllDependencies(const gantt::Issue& issue) {
  const QList<gantt::Issue> former = issue->dependencyLineItems;
  if (former.isEmpty()) return;
  QList<QString> ids;
  for (const gantt::Issue& dependency : former) {
    if (dependency) ids.append(dependency->id);
  }
  // All ids go into one write, so there is a single outcome to report and a single list to put
  // back.
  brenk::Json remove{{"dependencyLineItems", ganttIdList(ids)}};
  auto write = container_.notifier(issueProvider(projectId_)).updateIssue(issue, brenk::Json::object(), std::move(remove));
  // Counted before the write, as the issue's own list has been cleared by the time the message is
  // made.
  const int count = static_cast<int>(former.size());
  brenk::spawnFor(
      this, std::move(write),
      [this, issue, count](const std::shared_ptr<brenk::LineItem>&) {
        issue->dependencyLineItems.clear();
        relayOutGantt(model_);
        invalidateIssues();
        showMessage(gantt::removedLinksMessage(count));
      },
      [this, issue, former](std::exception_ptr error) {
        const QString text = brenk::errorText(error);
        issue->dependencyLineItems = former;
        brenk::logError(QStringLiteral("Failed to remove dependencies: ") + text);
        showMessage(QStringLiteral("Failed to remove: ") + text);
      });
}

QString GanttTimelineState::undatedMoveMessage() {
  // The wording avoids "failed", so showMessage treats it as information and not as an error.
  return QStringLiteral("This task has no dates to move. Drag the right edge of its bar to set a due date.");
}

void GanttTimelineState::commitDrag(const gantt::Issue& issue, GanttChartView::Zone zone, double offset) {
  const int days = gantt::daysForOffset(offset);
  // A drag that comes to 0 days ends here, ahead of the check for dates, so a slight nudge of an
  // undated bar brings up no message.
  if (days == 0 || !issue) return;
  // A move shifts the dates the task has; one without any is told how to give it one.
  if (zone == GanttChartView::Zone::bar && !issue->timeStart && !issue->timeEnd) {
    showMessage(undatedMoveMessage());
    return;
  }
  const brenk::DateTime now = brenk::Clock::global().now();
  // The edges of an undated bar do get this far, which is how such a task is given its dates.
  // Resizing takes the current time as well; a move needs only the day count.
  switch (zone) {
    case GanttChartView::Zone::bar: persist(issue, gantt::commitMove(*issue, days)); break;
    case GanttChartView::Zone::startHandle: persist(issue, gantt::commitResizeStart(*issue, days, now)); break;
    case GanttChartView::Zone::endHandle: persist(issue, gantt::commitResizeEnd(*issue, days, now)); break;
    case GanttChartView::Zone::none: break;
  }
}

void GanttTimelineState::persist(const gantt::Issue& issue, const gantt::DateChange& change) {
  // A row has one date write at a time: while it is saving, another drag of the same issue is
  // dropped, not queued.
  if (!issue || model_->isSaving(issue->id)) return;
  // Each way out from here has to clear the flag again, or the check above would refuse later
  // drags of this issue.
  model_->setSaving(issue->id, true);
  const brenk::Json set = gantt::dateChangeSet(change);
  if (set.empty()) {
    model_->setSaving(issue->id, false);
    return;
  }
  const std::optional<brenk::DateTime> oldStart = issue->timeStart;
  const std::optional<brenk::DateTime> oldEnd = issue->timeEnd;
  auto write = container_.notifier(issueProvider(projectId_)).updateIssue(issue, set);
  const QString id = issue->id;
  brenk::spawnFor(
      this, std::move(write),
      [this, issue, change, id](const std::shared_ptr<brenk::LineItem>&) {
        // Only the dates the change carries are copied. With newEnd alone, the start stays as it
        // was.
        if (change.newStart) issue->timeStart = change.newStart;
        if (change.newEnd) issue->timeEnd = change.newEnd;
        model_->setSaving(id, false);
        relayOutGantt(model_);
        invalidateIssues();
      },
      [this, issue, oldStart, oldEnd, id](std::exception_ptr error) {
        const QString text = brenk::errorText(error);
        issue->timeStart = oldStart;
        issue->timeEnd = oldEnd;
        brenk::logError(QStringLiteral("Failed to update task dates: ") + text);
        showMessage(QStringLiteral("Failed to update dates: ") + text);
        model_->setSaving(id, false);
      });
}

void GanttTimelineState::openIssue(const gantt::Issue& issue) {
  // The context is a guarded pointer that turns null once its widget is destroyed; no page is
  // opened then.
  if (!issue || !messageContext_) return;
  openIssuePage(messageContext_, navigation_, projectId_, issue->id);
}

void GanttTimelineState::showMessage(const QString& text) {
  if (!messageContext_) return;
  // The text itself decides severity and colour: "Failed to link: ..." is an error, "Already
  // linked" is information. A new failure message has to contain the word in some letter case to
  // be shown as one.
  const bool failed = text.toLower().contains(QLatin1String("failed"));
  // Logged before the host is looked up, so the message is on record even when there is no snack
  // bar host to show it.
  brenk::UserNotificationLogger::log(text,
                                     failed ? brenk::UserNotificationSeverity::error : brenk::UserNotificationSeverity::info,
                                     QStringLiteral("vorta.ganttTab.snackbar"));
  SnackBarHost* host = SnackBarHost::of(messageContext_);
  if (!host) return;
  const brenk::ColorScheme& scheme = brenk::themeFor(messageContext_).colorScheme;
  const QColor fill = failed ? (scheme.errorContainer.isValid() ? scheme.errorContainer : scheme.error)
                             : scheme.inverseSurface;
  host->show(text, fill, kMessageDuration);
}

}  // namespace vorta
