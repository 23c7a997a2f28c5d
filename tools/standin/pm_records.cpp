/*
 * Finds, presents and changes issues, which form a tree through parentLineItem and name others
 * through dependencyLineItems. The lookup for a caller also answers refusals; presenting replaces
 * stored references with readable views, parents upwards and children downwards; updating edits
 * the given record in memory and leaves storing it to the caller. Links may form loops or name
 * absent records, so each walk along parents or children remembers the ids it has met.
 */
#include "tools/standin/pm_records.h"

#include <algorithm>
#include <set>

#include "tools/standin/route_support.h"
#include "tools/standin/ticket_records.h"

namespace standin {

namespace {

using namespace routes;

constexpr int kMaxIssueDepth = 32;

// What an issue reply shows of a person.
Json issuePersonView(DocumentStore& store, const std::string& id) {
  const auto user = store.get("users", id);
  // A user who is not in the store still shows up, by id alone.
  if (!user) return Json{{"id", id}};
  Json view = Json::object();
  for (const char* key : {"id", "email", "firstName", "lastName", "userType", "avatar"}) {
    if (user->contains(key)) view[key] = (*user)[key];
  }
  return view;
}

Json summaryOf(const Json& issue) {
  Json out = Json::object();
  for (const char* key : {"id", "name", "lineItemType", "status", "orderKey"}) {
    if (issue.contains(key)) out[key] = issue[key];
  }
  return out;
}

// Nests each parent inside its child's view, going upwards. `seen` must already hold the starting
// issue, so a loop back to it ends the chain. That issue counts towards the limit of 32, which
// leaves room for 31 ancestors. A parent absent from the store appears as its id and ends the
// chain.
Json parentChain(DocumentStore& store, const std::string& id, std::set<std::string>& seen) {
  if (id.empty() || !seen.insert(id).second || seen.size() > kMaxIssueDepth) return nullptr;
  const auto parent = store.get(kIssueCollection, id);
  if (!parent) return Json{{"id", id}};
  Json out = summaryOf(*parent);
  const Json above = parentChain(store, refId(*parent, "parentLineItem"), seen);
  if (!above.is_null()) out["parentLineItem"] = above;
  return out;
}

// The live issues of the project whose parent is `id`, in store order.
std::vector<Json> childrenOf(DocumentStore& store, const std::string& id) {
  std::vector<Json> out;
  for (auto& child : referring(store, kIssueCollection, "parentLineItem", id)) {
    if (!isDeletedRecord(child)) out.push_back(std::move(child));
  }
  return out;
}

// `walked` is shared by the whole tree below the first issue, so an issue appears in it once even
// when parent links form a loop. Only the first issue gets its parent chain.
Json presentAt(DocumentStore& store, const Json& issue, std::set<std::string>& walked, bool withParents) {
  Json out = issue;
  const std::string id = issue.value("id", std::string());
  walked.insert(id);
  Json assignees = Json::array();
  if (issue.contains("assignedUser") && issue["assignedUser"].is_array()) {
    for (const auto& ref : issue["assignedUser"]) assignees.push_back(issuePersonView(store, ref.value("id", std::string())));
  }
  out["assignedUser"] = assignees;
  const std::string creator = refId(issue, "createdBy");
  if (!creator.empty()) out["createdBy"] = issuePersonView(store, creator);
  Json dependencies = Json::array();
  if (issue.contains("dependencyLineItems") && issue["dependencyLineItems"].is_array()) {
    for (const auto& ref : issue["dependencyLineItems"]) {
      const auto dependency = store.get(kIssueCollection, ref.value("id", std::string()));
      if (dependency && !isDeletedRecord(*dependency)) dependencies.push_back(summaryOf(*dependency));
    }
  }
  out["dependencyLineItems"] = dependencies;
  if (withParents) {
    std::set<std::string> seen{id};
    const Json parent = parentChain(store, refId(issue, "parentLineItem"), seen);
    if (parent.is_null()) {
      out.erase("parentLineItem");
    } else {
      out["parentLineItem"] = parent;
    }
  }
  Json children = Json::array();
  // Tested once per issue, before its children are gathered: from 2000 walked issues on, an issue
  // shows an empty child list, but a level already begun is finished and may pass that number.
  if (walked.size() < 2000) {
    for (const auto& child : childrenOf(store, id)) {
      if (walked.count(child.value("id", std::string()))) continue;
      Json shown = presentAt(store, child, walked, false);
      // The child already sits inside its parent's view, so the id is enough here.
      shown["parentLineItem"] = Json{{"id", id}};
      children.push_back(std::move(shown));
    }
  }
  out["childLineItems"] = children;
  return out;
}

// Whether `candidate` is `id` or lies below it.
bool isSelfOrDescendant(DocumentStore& store, const std::string& id, const std::string& candidate) {
  std::set<std::string> seen;
  std::string at = candidate;
  // Walks up from the candidate. With C under B under A, asking whether C lies below A visits C, B
  // and then A, which matches.
  while (!at.empty() && seen.insert(at).second && seen.size() <= kMaxIssueDepth) {
    if (at == id) return true;
    const auto doc = store.get(kIssueCollection, at);
    if (!doc) return false;
    at = refId(*doc, "parentLineItem");
  }
  return false;
}

bool isRelation(const std::string& key) { return key == "assignedUser" || key == "dependencyLineItems"; }

// The ids of a list of {"id"} objects; none when `value` is not such a list.
std::optional<std::vector<std::string>> idsOf(const Json& value) {
  // An empty array gives an empty list, not none, and a single malformed entry rejects the whole
  // value. Callers rely on that difference.
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> ids;
  for (const auto& entry : value) {
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) return std::nullopt;
    ids.push_back(entry["id"].get<std::string>());
  }
  return ids;
}

}  // namespace

// A null deletedAt counts as not deleted.
bool isDeletedRecord(const Json& doc) { return doc.contains("deletedAt") && !doc["deletedAt"].is_null(); }

std::optional<IssueRecord> issueForCaller(StandinServer& server, const Request& req, Response& res,
                                          const std::string& id, Right need) {
  DocumentStore& store = server.store();
  std::optional<IssueRecord> found;
  // Tickets are looked up first, so an id present in both collections means the ticket.
  if (auto ticket = store.get(kTicketCollection, id)) {
    found = IssueRecord{kTicketCollection, std::move(*ticket)};
  } else if (auto issue = store.get(kIssueCollection, id); issue && !isDeletedRecord(*issue)) {
    found = IssueRecord{kIssueCollection, std::move(*issue)};
  }
  if (!found) {
    notFound(res, "issue", id);
    return std::nullopt;
  }
  const Right right = server.rightsOf(req).onRecord(found->collection, found->doc);
  // A record the caller may not read gets the same answer as an absent one, so the reply does not
  // reveal that it exists.
  if (right < Right::read) {
    notFound(res, "issue", id);
    return std::nullopt;
  }
  if (right < need) {
    StandinServer::sendError(res, 403, "FORBIDDEN", "not allowed to change issue " + id);
    return std::nullopt;
  }
  return found;
}

Json presentIssue(DocumentStore& store, const Json& issue) {
  std::set<std::string> walked;
  return presentAt(store, issue, walked, true);
}

// Returns an empty string on success, otherwise the reason for refusal. The issue may be partly
// changed by then, since removals and earlier keys are already applied, so it should be stored
// only after an empty result.
std::string applyIssueUpdate(DocumentStore& store, Json& issue, const Json& body) {
  const Json set = body.value("set", Json::object());
  const Json remove = body.value("remove", Json::object());
  if (!set.is_object() || !remove.is_object()) return "set and remove must be objects";
  // An empty body is refused, while {"set": {}} passes and changes only updatedAt.
  if (!body.contains("set") && !body.contains("remove")) return "set or remove is required";
  const std::string id = issue.value("id", std::string());
  const std::string project = refId(issue, "assessment");
  // What is taken away goes first, so a parent change names the new parent last.
  for (auto it = remove.begin(); it != remove.end(); ++it) {
    const std::string key = it.key();
    // These keys are skipped without an error, so the issue keeps its id, project and creator
    // whatever the body says.
    if (key == "id" || key == "assessment" || key == "createdBy") continue;
    // For a relation, a list of ids takes out just those entries, and an empty list takes out
    // none. Any other value, such as null, drops the whole field.
    const auto ids = isRelation(key) ? idsOf(it.value()) : std::nullopt;
    if (ids && issue.contains(key) && issue[key].is_array()) {
      Json kept = Json::array();
      for (const auto& entry : issue[key]) {
        if (std::find(ids->begin(), ids->end(), entry.value("id", std::string())) == ids->end()) kept.push_back(entry);
      }
      issue[key] = kept;
    } else {
      issue.erase(key);
    }
  }
  for (auto it = set.begin(); it != set.end(); ++it) {
    const std::string key = it.key();
    if (key == "id" || key == "assessment" || key == "createdBy") continue;
    if (isRelation(key)) {
      const auto ids = idsOf(it.value());
      if (!ids) return key + " must be a list of {\"id\"} objects";
      Json current = issue.contains(key) && issue[key].is_array() ? issue[key] : Json::array();
      for (const std::string& added : *ids) {
        bool present = false;
        // Setting a relation adds to it rather than replacing it: u1 stored and u1, u2 sent gives
        // u1, u2. Each added id joins `current`, so one repeated in the request is also added
        // once.
        for (const auto& entry : current) present = present || entry.value("id", std::string()) == added;
        if (!present) current.push_back(Json{{"id", added}});
      }
      issue[key] = current;
    } else if (key == "parentLineItem") {
      const std::string parent = it.value().is_object() ? it.value().value("id", std::string()) : std::string();
      const auto parentDoc = parent.empty() ? std::nullopt : store.get(kIssueCollection, parent);
      if (!parentDoc || isDeletedRecord(*parentDoc) || refId(*parentDoc, "assessment") != project) {
        return "parentLineItem must name an issue of the same project";
      }
      // Without this check, moving A under its own child B would close a loop that no longer hangs
      // from any root.
      if (isSelfOrDescendant(store, id, parent)) return "an issue cannot be moved under itself or its descendants";
      issue[key] = Json{{"id", parent}};
    } else {
      // Any other field is replaced whole, without a check of its type.
      issue[key] = it.value();
    }
  }
  issue["updatedAt"] = nowIso8601();
  return {};
}

}  // namespace standin
