/*
 * Holds a project's issues as a list and single issues as details, and sends creations, field
 * updates, reorderings and parent changes to IssueApi. A change usually copies what it needs,
 * awaits the client and the reply, copies the reply into the caller's record, puts the reply
 * object into the state and then invalidates the other holders it affects. Reordering is built on
 * the rest: it picks an order key among the siblings, saves it through updateIssue, and corrects
 * the parent last. The list notifier and the detail notifier keep separate states; a detail update
 * makes the lists stale instead of editing them.
 */
#include "vorta/providers/issue_providers.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

#include "brenk_common/error/errors.h"
#include "vorta/providers/module_session.h"
#include "vorta/providers/task_list_providers.h"
#include "vorta/services/issue_api.h"
#include "vorta/services/request_parts.h"

using namespace brenk;

namespace vorta {

namespace {

// A parent object with an empty id counts as no parent, so callers have a single form of "top
// level" to compare.
std::optional<QString> parentIdOf(const LineItem& issue) {
  if (!issue.parentLineItem || issue.parentLineItem->id.isEmpty()) return std::nullopt;
  return issue.parentLineItem->id;
}

// Gives false for a missing map and for JSON that isn't an object. Only the presence of a key
// counts: {"priority": null} still holds "priority".
bool holdsAny(const std::optional<Json>& map, std::initializer_list<const char*> keys) {
  if (!map || !map->is_object()) return false;
  return std::any_of(keys.begin(), keys.end(), [&](const char* key) { return map->contains(key); });
}

std::shared_ptr<LineItem> requireIssue(const std::shared_ptr<LineItem>& issue, const char* what) {
  if (!issue) throw ArgumentError(QString::fromLatin1(what) + QStringLiteral(" must not be null"));
  return issue;
}

// Each issue becomes its own shared object, so a later reply can be copied into one record without
// touching the others.
IssueList sharedIssues(const QList<LineItem>& issues) {
  IssueList out;
  out.reserve(issues.size());
  for (const LineItem& issue : issues) out.push_back(std::make_shared<LineItem>(issue));
  return out;
}

// Copies what the reply sets into the caller's record (a field the update cleared keeps its
// old value there; the list holds the reply itself).
void copyReply(LineItem& record, const LineItem& reply) { record.updateFromJson(reply.toJson()); }

}  // namespace

// Setting {"timeEnd": ...} gives true and setting {"name": ...} gives false. "status" is looked
// for only among the set fields.
bool updateChangesTaskLists(const Json& set, const std::optional<Json>& remove) {
  return holdsAny(set, {"status", "priority", "assignedUser", "timeStart", "timeEnd"}) ||
         holdsAny(remove, {"priority", "assignedUser", "timeStart", "timeEnd"});
}

// Narrower than updateChangesTaskLists: a change of only "timeStart" or "timeEnd" gives false
// here.
bool detailUpdateChangesTaskLists(const Json& set, const std::optional<Json>& remove) {
  return holdsAny(set, {"status", "priority", "assignedUser"}) || holdsAny(remove, {"priority", "assignedUser"});
}

// An empty list that was given is kept and means nobody is assigned. The signed-in user is used
// only when no list was given at all.
QList<std::shared_ptr<User>> issueAssignees(const std::optional<QList<std::shared_ptr<User>>>& given,
                                            const std::shared_ptr<User>& signedIn) {
  if (given) return *given;
  if (signedIn) return {signedIn};
  return {};
}

// Optional parts are left out of the body rather than sent empty: an empty description, an
// assignee list with only null users, a missing date or parent. Each new issue starts with the
// status "BACKLOG".
Json newIssueBody(const QString& lineItemType, const QString& name, const std::shared_ptr<LineItem>& parent,
                  const std::optional<DateTime>& dueDate, const std::optional<DateTime>& startDate,
                  const std::optional<QString>& description, const QList<std::shared_ptr<User>>& assignees) {
  Json body = Json::object();
  body["name"] = name.toStdString();
  body["lineItemType"] = lineItemType.toStdString();
  if (description && !description->isEmpty()) body["description"] = description->toStdString();
  body["status"] = "BACKLOG";
  Json users = Json::array();
  for (const auto& user : assignees) {
    if (user) users.push_back(idRef(user->id));
  }
  if (!users.empty()) body["assignedUser"] = users;
  // Both dates are converted to UTC before they are written, so the text doesn't depend on the
  // local time zone.
  if (startDate) body["timeStart"] = startDate->toUtc().toIso8601().toStdString();
  if (dueDate) body["timeEnd"] = dueDate->toUtc().toIso8601().toStdString();
  if (parent) body["parentLineItem"] = idRef(parent->id);
  return body;
}

// ---------------------------------------------------------------------------------------------
// IssueNotifier

QCoro::Task<IssueList> IssueNotifier::build(Ref& ref) { return fetch(ref); }

QCoro::Task<IssueList> IssueNotifier::fetch(Ref& ref) {
  const QString projectId = projectId_;
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref);
  const IssueApi api(http);
  const QList<LineItem> issues = co_await api.listProjectIssues(projectId);
  co_return sharedIssues(issues);
}

QCoro::Task<> IssueNotifier::refresh() {
  Ref& session = ref();
  return reloadWith([this, &session] { return fetch(session); });
}

IssueList IssueNotifier::currentList() const {
  const IssueList* shown = state().valueOrNull();
  return shown ? *shown : IssueList();
}

void IssueNotifier::publish(IssueList issues) { setState(AsyncValue<IssueList>::data(std::move(issues))); }

// Puts the new object in place of each entry with the same id. An issue that isn't in the list is
// not added, though the state is still set. Code that kept the old pointer doesn't see the swap,
// which is why callers first copy the reply into their own record.
void IssueNotifier::replaceInList(const std::shared_ptr<LineItem>& issue) {
  IssueList issues = currentList();
  for (std::shared_ptr<LineItem>& entry : issues) {
    if (entry && entry->id == issue->id) entry = issue;
  }
  publish(std::move(issues));
}

// Collects the children of `parentId`, or the top level for none. An issue whose parent isn't in
// the list counts as top level: if X names parent P and P isn't loaded, X appears among the
// siblings for none.
IssueList IssueNotifier::siblingsOf(const std::optional<QString>& parentId) const {
  const IssueList issues = currentList();
  QSet<QString> loaded;
  for (const auto& issue : issues) {
    if (issue) loaded.insert(issue->id);
  }
  IssueList siblings;
  for (const auto& issue : issues) {
    if (!issue) continue;
    std::optional<QString> effective = parentIdOf(*issue);
    if (effective && !loaded.contains(*effective)) effective.reset();
    if (effective == parentId) siblings.push_back(issue);
  }
  // Keys 5, none and 2 sort as 2, 5, none. Equal keys, and entries without a key, keep the order
  // of the list because the sort is stable.
  std::stable_sort(siblings.begin(), siblings.end(), [](const auto& a, const auto& b) {
    if (a->orderKey.has_value() != b->orderKey.has_value()) return a->orderKey.has_value();
    return a->orderKey && *a->orderKey < *b->orderKey;
  });
  return siblings;
}

QCoro::Task<std::shared_ptr<LineItem>> IssueNotifier::createIssue(QString lineItemType, QString name,
                                                                  std::shared_ptr<LineItem> parent,
                                                                  std::shared_ptr<Assessment> project,
                                                                  std::optional<DateTime> dueDate,
                                                                  std::optional<DateTime> startDate,
                                                                  std::optional<QString> description,
                                                                  std::optional<QList<std::shared_ptr<User>>> assignedUsers) {
  if (!project) throw ArgumentError(QStringLiteral("project must not be null"));
  QPointer<IssueNotifier> self(this);
  Ref& session = ref();
  // Built before the first await, so the default assignee is the user signed in when the call was
  // made.
  Json body = newIssueBody(lineItemType, name, parent, dueDate, startDate, description,
                           issueAssignees(assignedUsers, signedInUser(session)));
  const QString projectId = project->id;
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(session);
  const IssueApi api(http);
  auto created = std::make_shared<LineItem>(co_await api.createProjectIssue(projectId, std::move(body)));
  if (self) {
    // A load that ended meanwhile may list the new issue already: it is shown once.
    IssueList issues = self->currentList();
    bool listed = false;
    for (std::shared_ptr<LineItem>& entry : issues) {
      if (entry && entry->id == created->id) {
        entry = created;
        listed = true;
      }
    }
    if (!listed) issues.push_back(created);
    self->publish(std::move(issues));
  }
  co_return std::shared_ptr<LineItem>(created);
}

QCoro::Task<std::shared_ptr<LineItem>> IssueNotifier::updateIssue(std::shared_ptr<LineItem> issue, Json set,
                                                                  std::optional<Json> removeInput) {
  // The id is copied before any await, so the request goes to this issue whatever happens to the
  // record meanwhile.
  const QString issueId = requireIssue(issue, "issue")->id;
  const QString projectId = projectId_;
  QPointer<IssueNotifier> self(this);
  // The answer may come after the holders have gone (the program's end): they are touched only
  // while they live.
  QPointer<ProviderContainer> holders(&container());
  // Has to be decided here, because `set` is moved into the request body further down.
  const bool changesTaskLists = updateChangesTaskLists(set, removeInput);
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const IssueApi api(http);
  Json body = issueUpdateBody(std::move(set), removeInput);
  auto updated = std::make_shared<LineItem>(co_await api.updateProjectIssue(projectId, issueId, std::move(body)));
  // The caller's record gets the reply's fields, while the list takes the reply object itself.
  // After this there may be two objects for one issue, so compare issues by id and not by pointer.
  copyReply(*issue, *updated);
  if (self) self->replaceInList(updated);
  if (holders && changesTaskLists) invalidateTaskLists(*holders);
  co_return std::shared_ptr<LineItem>(updated);
}

// Works in three steps: find where the dragged issue lands among the target's siblings, give it a
// key that sorts there or renumber all of them, then correct its parent. Dropping an issue on
// itself does nothing.
QCoro::Task<> IssueNotifier::reorderIssue(std::shared_ptr<LineItem> dragged, std::shared_ptr<LineItem> target,
                                          IssueDropPosition position) {
  requireIssue(dragged, "dragged issue");
  requireIssue(target, "target issue");
  if (dragged->id == target->id) co_return;
  // The target's effective parent: its parent when that is loaded, else the top level.
  std::optional<QString> parentId = parentIdOf(*target);
  if (parentId) {
    const IssueList issues = currentList();
    const bool loaded = std::any_of(issues.begin(), issues.end(), [&](const auto& e) { return e && e->id == *parentId; });
    if (!loaded) parentId.reset();
  }
  IssueList siblings = siblingsOf(parentId);
  // The dragged issue is taken out before the target's index is looked up, so the index isn't
  // shifted by its old place.
  siblings.removeIf([&](const std::shared_ptr<LineItem>& e) { return e->id == dragged->id; });
  const auto found = std::find_if(siblings.begin(), siblings.end(), [&](const auto& e) { return e->id == target->id; });
  // The target is missing from its siblings when it isn't in the present list; the drop is then
  // ignored without a request.
  if (found == siblings.end()) co_return;
  // With siblings A, B, C and A dropped below B, removing A leaves B, C. B is at 0, so `at` is 1
  // and the order becomes B, A, C.
  const qsizetype at = (found - siblings.begin()) + (position == IssueDropPosition::below ? 1 : 0);
  siblings.insert(at, dragged);

  QPointer<IssueNotifier> self(this);
  // Entries without a key sort last, so no single key could place the dragged issue reliably among
  // them; one such sibling leads to renumbering. The dragged issue's own key doesn't matter, since
  // it gets a new one.
  const bool keyless = std::any_of(siblings.begin(), siblings.end(),
                                   [&](const auto& e) { return e->id != dragged->id && !e->orderKey; });
  std::optional<qint64> newKey;
  if (!keyless) {
    const std::optional<qint64> before = at > 0 ? siblings[at - 1]->orderKey : std::nullopt;
    const std::optional<qint64> after = at + 1 < siblings.size() ? siblings[at + 1]->orderKey : std::nullopt;
    // An only child gets one step. At either end the key lies one step beyond the neighbour, so at
    // the top it may reach zero or go below. Between two neighbours it is the midpoint: 10 and 13
    // give 11. Neighbours 10 and 11 have no whole number between them, so `newKey` stays empty and
    // the siblings are renumbered.
    if (!before && !after) {
      newKey = kOrderKeyStep;
    } else if (!before) {
      newKey = *after - kOrderKeyStep;
    } else if (!after) {
      newKey = *before + kOrderKeyStep;
    } else if (*after - *before > 1) {
      newKey = *before + (*after - *before) / 2;
    }
  }
  if (newKey) {
    QCoro::Task<std::shared_ptr<LineItem>> saving = updateIssue(dragged, jsonWith("orderKey", *newKey));
    co_await std::move(saving);
  } else {
    // The first sibling gets one step, the second two steps, and so on, and those that already
    // have the wanted key are skipped. The saves run one after another, so a failure partway ends
    // the loop and the keys saved before it remain.
    for (qsizetype i = 0; i < siblings.size(); ++i) {
      const qint64 wanted = (i + 1) * kOrderKeyStep;
      const std::shared_ptr<LineItem> sibling = siblings[i];
      if (sibling->orderKey == wanted) continue;
      // Checked on every round because each await may outlive the notifier. Raising tells the
      // caller that the renumbering stopped partway.
      if (!self) throw StateError(QStringLiteral("The issue list was closed while renumbering"));
      QCoro::Task<std::shared_ptr<LineItem>> saving = self->updateIssue(sibling, jsonWith("orderKey", wanted));
      co_await std::move(saving);
    }
  }
  if (!self) co_return;
  // Comes after the key is saved, because updateIssue has by then copied the reply into `dragged`,
  // and the parent compared next is the one from that reply.
  QCoro::Task<> fixing = self->fixParentAfterDrop(dragged, parentId);
  co_await std::move(fixing);
}

QCoro::Task<> IssueNotifier::fixParentAfterDrop(std::shared_ptr<LineItem> dragged, std::optional<QString> parentId) {
  // This is the parent the record names, loaded or not. An issue whose parent isn't in the list
  // therefore still gets that parent removed when it is dropped at the top level.
  const std::optional<QString> oldParent = parentIdOf(*dragged);
  if (oldParent == parentId) co_return;
  QPointer<IssueNotifier> self(this);
  // The answer may come after the holders have gone (the program's end): they are touched only
  // while they live.
  QPointer<ProviderContainer> holders(&container());
  const QString projectId = projectId_;
  const QString issueId = dragged->id;
  // Moving from P1 to P2 sends both parts, "set" with P2 and "remove" with P1. Dropping at the top
  // level sends only "remove", and an issue that had no parent sends only "set".
  Json body = Json::object();
  if (parentId) body["set"] = jsonWith("parentLineItem", idRef(*parentId));
  if (oldParent) body["remove"] = jsonWith("parentLineItem", idRef(*oldParent));
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const IssueApi api(http);
  auto updated = std::make_shared<LineItem>(co_await api.updateProjectIssue(projectId, issueId, std::move(body)));
  copyReply(*dragged, *updated);
  if (!parentId) dragged->parentLineItem.reset();  // the reply names no parent, which copying cannot clear
  if (self) self->replaceInList(updated);
  if (holders) invalidateTaskLists(*holders);
}

// Changes the parent without touching the order key, and also keeps the `childLineItems` of the
// loaded parents in step with the move.
QCoro::Task<> IssueNotifier::reparentIssue(std::shared_ptr<LineItem> issue, std::shared_ptr<LineItem> newParent) {
  const QString issueId = requireIssue(issue, "issue")->id;
  const QString parentId = requireIssue(newParent, "new parent")->id;
  // Read before the request, because copying the reply into `issue` below may replace its parent.
  const std::optional<QString> oldParent = parentIdOf(*issue);
  QPointer<IssueNotifier> self(this);
  // The answer may come after the holders have gone (the program's end): they are touched only
  // while they live.
  QPointer<ProviderContainer> holders(&container());
  const QString projectId = projectId_;
  std::optional<Json> remove;
  if (oldParent) remove = jsonWith("parentLineItem", idRef(*oldParent));
  Json body = issueUpdateBody(jsonWith("parentLineItem", idRef(parentId)), remove);
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const IssueApi api(http);
  auto updated = std::make_shared<LineItem>(co_await api.updateProjectIssue(projectId, issueId, std::move(body)));
  copyReply(*issue, *updated);
  if (self) {
    IssueList issues = self->currentList();
    for (std::shared_ptr<LineItem>& entry : issues) {
      if (!entry) continue;
      // The order of these branches matters when the old and the new parent are the same: the
      // new-parent branch is taken first, so the child isn't removed again. The child lists are
      // edited inside the shared parent records, so whoever holds a parent sees the change.
      if (entry->id == issueId) {
        entry = updated;
      } else if (entry->id == parentId) {
        // A parent that already lists the issue isn't given it twice.
        const bool present = std::any_of(entry->childLineItems.begin(), entry->childLineItems.end(),
                                         [&](const auto& child) { return child && child->id == issueId; });
        if (!present) entry->childLineItems.push_back(updated);
      } else if (oldParent && entry->id == *oldParent) {
        entry->childLineItems.removeIf([&](const auto& child) { return child && child->id == issueId; });
      }
    }
    self->publish(std::move(issues));
  }
  if (holders) invalidateTaskLists(*holders);
}

// ---------------------------------------------------------------------------------------------
// IssueDetailNotifier

QCoro::Task<std::shared_ptr<LineItem>> IssueDetailNotifier::build(Ref& ref) {
  const QString issueId = issueId_;
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref);
  const IssueApi api(http);
  auto issue = std::make_shared<LineItem>(co_await api.getIssue(issueId));
  co_return std::shared_ptr<LineItem>(issue);
}

QCoro::Task<> IssueDetailNotifier::refresh() {
  Ref& session = ref();
  return reloadWith([this, &session] { return build(session); }, state());
}

QCoro::Task<> IssueDetailNotifier::updateField(Json set, std::optional<Json> removeInput) {
  // This points into the present state, which may be replaced during an await. The id and the
  // parent are therefore copied out before the first one. Nothing is sent when no issue is loaded.
  const std::shared_ptr<LineItem>* loaded = state().valueOrNull();
  if (!loaded || !*loaded) co_return;
  // The parent from before the update is remembered because the update itself may change it, and
  // the detail of that former parent has to be invalidated at the end.
  const std::optional<QString> formerParent = parentIdOf(**loaded);
  const QString issueId = (*loaded)->id;
  QPointer<IssueDetailNotifier> self(this);
  // The answer may come after the holders have gone (the program's end): they are touched only
  // while they live.
  QPointer<ProviderContainer> holders(&container());
  const bool changesTaskLists = detailUpdateChangesTaskLists(set, removeInput);
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const IssueApi api(http);
  Json body = issueUpdateBody(std::move(set), removeInput);
  auto updated = std::make_shared<LineItem>(co_await api.updateIssue(issueId, std::move(body)));
  if (self) self->setState(AsyncValue<std::shared_ptr<LineItem>>::data(updated));
  if (!holders) co_return;
  // This notifier knows only the issue's id and not its project, so the issue lists are
  // invalidated for the whole family instead of for one key.
  holders->invalidate(issueProvider);
  if (changesTaskLists) invalidateTaskLists(*holders);
  if (formerParent) holders->invalidate(issueDetailProvider(*formerParent));
}

// The key given here becomes the notifier's `projectId_`, so each project has its own list and
// state.
const ControllerProviderFamily<IssueNotifier, QString> issueProvider(
    QStringLiteral("issueProvider"), [](const QString& projectId) { return std::make_unique<IssueNotifier>(projectId); },
    Lifetime::KeepAlive);
// Keyed by issue id, not by project, so a detail can be loaded without its project's list.
const ControllerProviderFamily<IssueDetailNotifier, QString> issueDetailProvider(
    QStringLiteral("issueDetailProvider"),
    [](const QString& issueId) { return std::make_unique<IssueDetailNotifier>(issueId); }, Lifetime::KeepAlive);

}  // namespace vorta
