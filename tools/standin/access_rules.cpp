#include "tools/standin/access_rules.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace standin {

namespace {

// Who made each record created through the routes, kept beside the records rather than in them.
// The name holds a '.', which no collection of the routes can, so no route lists or changes it.
const char* const kMakers = "documents.owners";

std::string makerKey(const std::string& collection, const std::string& id) { return collection + "/" + id; }

// The stand-in's own bookkeeping and the records only their own routes hand out: no caller reaches
// them through the plain document routes.
const char* const kInternal[] = {"share-links",    "file-summaries", "file-index-jobs", "processing-simulations",
                                 "demo-routes",    "msg-previews",   "assessment-summaries", "scope-runs",
                                 "assessment-runs", "agent-messages", "agent-sessions",  "api-keys",
                                 "mcp-servers"};
// The service's reference data: every signed-in caller reads it, nobody changes it.
const char* const kReference[] = {"default-configs", "prompts", "system-notifications", "addresses"};

template <size_t N>
bool listed(const char* const (&names)[N], const std::string& collection) {
  return std::find_if(std::begin(names), std::end(names), [&](const char* n) { return collection == n; }) !=
         std::end(names);
}

// How a record names the record it belongs to: its key, whether the key holds an {"id"} object
// (else the id as text; "" for the record's own id), and the collection of the parent.
struct ParentLink {
  const char* collection;
  const char* key;
  bool isRef;
  const char* parent;
};
const ParentLink kParents[] = {
    {"assessment-user-roles", "assessment", true, "assessments"},
    {"assessment-snapshots", "snapshotOf", false, "assessments"},
    {"line-items", "assessment", true, "assessments"},
    {"line-items", "parentLineItem", true, "line-items"},
    {"damage-items", "assessment", true, "assessments"},
    {"damage-items", "assessmentImage", true, "assessment-images"},
    {"assessment-images", "assessment", true, "assessments"},
    {"assessment-files", "assessment", true, "assessments"},
    {"reports", "assessment", true, "assessments"},
    {"quote-requests", "assessment", true, "assessments"},
    {"customer-quotes", "assessment", true, "assessments"},
    {"projects", "assessment", true, "assessments"},
    {"pm-custom-fields", "assessment", true, "assessments"},
    {"contractor-quotes", "quoteRequest", true, "quote-requests"},
    {"image-measurement-results", "assessment", true, "assessments"},
    {"image-measurement-results", "assessmentImage", true, "assessment-images"},
    {"image-measurement-results", "assessmentImageId", false, "assessment-images"},
    {"image-measurement-results", "pdfPage", true, "pdf-pages"},
    {"image-measurement-results", "pdfPageId", false, "pdf-pages"},
    {"annotations", "imageMeasurementResult", true, "image-measurement-results"},
    {"pdf-pages", "assessment", true, "assessments"},
    {"pdf-pages", "assessmentFile", true, "assessment-files"},
    {"property-user-roles", "property", true, "properties"},
    {"events", "property", true, "properties"},
};

std::string textAt(const Json& doc, const char* key) {
  if (!doc.is_object()) return {};
  const auto it = doc.find(key);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string refAt(const Json& doc, const char* key) {
  if (!doc.is_object()) return {};
  const auto it = doc.find(key);
  return it != doc.end() && it->is_object() ? textAt(*it, "id") : std::string();
}

// A role record counts while it is neither waiting nor turned down.
bool activeRole(const Json& role) {
  const std::string status = textAt(role, "status");
  return status != "PENDING" && status != "DECLINED";
}

// The active companies of a person, with the person's role word in each.
std::map<std::string, std::string> companiesOfPerson(DocumentStore& store, const std::string& person) {
  std::map<std::string, std::string> out;
  if (person.empty()) return out;
  for (const auto& role : store.referring("entity-user-roles", "user", person)) {
    if (!activeRole(role)) continue;
    const std::string entity = refAt(role, "entity");
    if (entity.empty()) continue;
    const Right right = rightOfRole(textAt(role, "role"));
    auto [it, added] = out.emplace(entity, textAt(role, "role"));
    if (!added && rightOfRole(it->second) < right) it->second = textAt(role, "role");
  }
  return out;
}

constexpr int kMaxDepth = 8;

}  // namespace

Right rightOfRole(const std::string& word) {
  if (word == "OWNER" || word == "ADMIN") return Right::administer;
  if (word == "USER" || word == "EDITOR" || word == "MANAGER") return Right::write;
  // VIEWER, GUEST, and a missing or unknown word, which reads as GUEST.
  return Right::read;
}

std::string RouteRule::describe() const {
  static const char* const kinds[] = {"unset", "open", "caller", "in handler", "assessment", "property", "record"};
  static const char* const needs[] = {"none", "read", "write", "administer"};
  std::string text = kinds[static_cast<int>(kind)];
  if (kind == Kind::record) text += " of " + collection;
  if (kind == Kind::assessment || kind == Kind::property || kind == Kind::record) {
    text += std::string(" ") + needs[static_cast<int>(need)] + " (parameter " + std::to_string(param) + ")";
  }
  return text;
}

AccessRules::AccessRules(DocumentStore& store, std::string caller) : store_(store), caller_(std::move(caller)) {
  myCompanies_ = companiesOfPerson(store_, caller_);
  for (const auto& [company, word] : myCompanies_) companies_.insert(company);
}

// The caller's right through the companies shared with `person`: the caller's best role there.
Right AccessRules::colleagueRight(const std::string& person) const {
  if (myCompanies_.empty() || person.empty()) return Right::none;
  Right best = Right::none;
  auto cached = personCompanies_.find(person);
  if (cached == personCompanies_.end()) cached = personCompanies_.emplace(person, companiesOfPerson(store_, person)).first;
  for (const auto& [company, word] : cached->second) {
    const auto it = myCompanies_.find(company);
    if (it != myCompanies_.end()) best = std::max(best, rightOfRole(it->second));
  }
  return best;
}

// An owner's right: the owner (or the company account itself, for its members' roles) and the
// owner's colleagues, who write at most.
Right AccessRules::ofPerson(const std::string& person) const {
  if (person.empty()) return Right::none;
  if (person == caller_) return Right::administer;
  if (const auto it = myCompanies_.find(person); it != myCompanies_.end()) return rightOfRole(it->second);
  return std::min(colleagueRight(person), Right::write);
}

std::optional<Right> AccessRules::onHeldItem(const char* roleCollection, const char* key,
                                             const std::string& id) const {
  const std::string cacheKey = std::string(roleCollection) + "/" + id;
  if (const auto it = heldItems_.find(cacheKey); it != heldItems_.end()) return it->second;
  std::vector<HeldRole> held;
  for (const auto& role : store_.referring(roleCollection, key, id)) {
    held.push_back({refAt(role, "user"), textAt(role, "role"), textAt(role, "status")});
  }
  const std::optional<Right> right = heldRight(held);
  heldItems_.emplace(cacheKey, right);
  return right;
}

// The best right the role records on one item give the caller; none when there are none. A role
// counts while it is neither waiting nor turned down.
std::optional<Right> AccessRules::heldRight(const std::vector<HeldRole>& roles) const {
  if (roles.empty()) return std::nullopt;
  Right best = Right::none;
  for (const HeldRole& role : roles) {
    if (role.status == "PENDING" || role.status == "DECLINED") continue;
    const Right granted = rightOfRole(role.word);
    best = std::max(best, role.person == caller_ ? granted : std::min(granted, colleagueRight(role.person)));
  }
  return best;
}

void AccessRules::primeAssessments(const std::vector<std::string>& ids) const {
  std::vector<std::string> unknown;
  std::set<std::string> asked;
  for (const std::string& id : ids) {
    if (id.empty() || !asked.insert(id).second) continue;
    if (!heldItems_.count("assessment-user-roles/" + id)) unknown.push_back(id);
  }
  if (unknown.empty()) return;
  // Only what decides is read of each role record, by the database.
  std::map<std::string, std::vector<HeldRole>> rolesByItem;
  for (auto& role : store_.textsReferringAny("assessment-user-roles", "assessment", unknown,
                                             {"$.\"assessment\".id", "$.\"user\".id", "$.\"role\"", "$.\"status\""})) {
    rolesByItem[role.texts[0]].push_back({std::move(role.texts[1]), std::move(role.texts[2]), std::move(role.texts[3])});
  }
  for (const std::string& id : unknown) heldItems_.emplace("assessment-user-roles/" + id, heldRight(rolesByItem[id]));
}

std::optional<Right> AccessRules::onRecordByItsAssessment(const std::string& collection, const std::string& id,
                                                          const std::string& assessment) const {
  if (listed(kInternal, collection) || listed(kReference, collection)) return std::nullopt;
  if (collection == "assessments") return onAssessment(id);
  // As onRecordAt decides: the collection's first link that resolves, when it is the assessment.
  for (const ParentLink& link : kParents) {
    if (collection != link.collection) continue;
    const bool byAssessment = link.isRef && std::string(link.key) == "assessment" &&
                              std::string(link.parent) == "assessments";
    if (!byAssessment || assessment.empty() || !exists("assessments", assessment)) return std::nullopt;
    return onRecordAt("assessments", assessment, 1);
  }
  return std::nullopt;
}

void AccessRules::forgetIfWritten() const {
  if (store_.writeCount() == seenWrites_) return;
  seenWrites_ = store_.writeCount();
  recordRights_.clear();
  existing_.clear();
}

bool AccessRules::exists(const std::string& collection, const std::string& id) const {
  forgetIfWritten();
  const std::string key = collection + "/" + id;
  if (const auto it = existing_.find(key); it != existing_.end()) return it->second;
  const bool found = store_.contains(collection, id);
  existing_.emplace(key, found);
  return found;
}

Right AccessRules::onAssessment(const std::string& id) const {
  if (const auto byRoles = onHeldItem("assessment-user-roles", "assessment", id)) return *byRoles;
  // An assessment nobody holds a role on may still name its user; else it is shared.
  if (const auto doc = store_.get("assessments", id)) {
    const std::string user = refAt(*doc, "user");
    if (!user.empty()) return ofPerson(user);
  }
  return Right::administer;
}

Right AccessRules::onAssessmentByRoles(const std::string& id) const {
  return onHeldItem("assessment-user-roles", "assessment", id).value_or(Right::none);
}

Right AccessRules::onProperty(const std::string& id) const {
  return onHeldItem("property-user-roles", "property", id).value_or(Right::administer);
}

Right AccessRules::onRecord(const std::string& collection, const std::string& id) const {
  return onRecordAt(collection, id, 0);
}

Right AccessRules::onRecord(const std::string& collection, const Json& doc) const {
  return onRecordAt(collection, doc, 0);
}

Right AccessRules::onRecordAt(const std::string& collection, const std::string& id, int depth) const {
  forgetIfWritten();
  const std::string key = std::to_string(depth) + "/" + collection + "/" + id;
  if (const auto it = recordRights_.find(key); it != recordRights_.end()) return it->second;
  const Right right = decideRecordAt(collection, id, depth);
  // Deciding may have written (nothing does today); what was found then no longer stands.
  forgetIfWritten();
  recordRights_.emplace(key, right);
  return right;
}

Right AccessRules::decideRecordAt(const std::string& collection, const std::string& id, int depth) const {
  if (collection == "assessments") return exists(collection, id) ? onAssessment(id) : Right::none;
  if (collection == "properties") return exists(collection, id) ? onProperty(id) : Right::none;
  const auto doc = store_.get(collection, id);
  return doc ? onRecordAt(collection, *doc, depth) : Right::none;
}

std::optional<Right> AccessRules::ofOwnerFields(const std::string& collection, const Json& doc, int depth) const {
  // People embedded as roles on the record (a library file).
  if (doc.contains("userRoles") && doc["userRoles"].is_array() && !doc["userRoles"].empty() &&
      collection != "users") {
    Right best = Right::none;
    for (const auto& role : doc["userRoles"]) {
      if (!activeRole(role)) continue;
      const std::string person = refAt(role, "user");
      const Right granted = rightOfRole(textAt(role, "role"));
      best = std::max(best, person == caller_ ? granted : std::min(granted, colleagueRight(person)));
    }
    return best;
  }
  for (const char* key : {"user", "createdBy"}) {
    const std::string person = refAt(doc, key);
    if (!person.empty()) return ofPerson(person);
  }
  for (const char* key : {"user_uid", "userId"}) {
    const std::string person = textAt(doc, key);
    if (!person.empty()) return ofPerson(person);
  }
  // "user:<id>", "company:<id>", a person or company id, or (a memory's) an assessment id.
  std::string owner = textAt(doc, "owner");
  if (owner.empty()) return std::nullopt;
  for (const char* prefix : {"user:", "company:"}) {
    if (owner.rfind(prefix, 0) == 0) owner = owner.substr(std::string(prefix).size());
  }
  if (store_.get("assessments", owner)) return onRecordAt("assessments", owner, depth + 1);
  return ofPerson(owner);
}

Right AccessRules::onRecordAt(const std::string& collection, const Json& doc, int depth) const {
  if (depth > kMaxDepth) return Right::none;
  if (listed(kInternal, collection)) return Right::none;
  if (listed(kReference, collection)) return Right::read;
  const std::string id = textAt(doc, "id");
  if (collection == "assessments") return onAssessment(id);
  if (collection == "properties") return onProperty(id);
  // Accounts: seen by their colleagues and by the members of a company account; changed by
  // themselves only (company accounts by their admins through their own route).
  if (collection == "users") {
    if (id == caller_) return Right::administer;
    if (const auto it = myCompanies_.find(id); it != myCompanies_.end()) {
      return rightOfRole(it->second) == Right::administer ? Right::administer : Right::read;
    }
    return colleagueRight(id) > Right::none ? Right::read : Right::none;
  }
  if (collection == "entity-user-roles") {
    const std::string entity = refAt(doc, "entity");
    if (companies_.count(entity)) return ofPerson(entity) == Right::administer ? Right::administer : Right::read;
    return refAt(doc, "user") == caller_ ? Right::read : Right::none;
  }
  if (collection == "user-roles") {
    if (refAt(doc, "user") == caller_) return Right::write;
    return ofPerson(refAt(doc, "entity")) == Right::administer ? Right::administer : Right::none;
  }
  for (const ParentLink& link : kParents) {
    if (collection != link.collection) continue;
    const std::string parent = link.isRef ? refAt(doc, link.key) : textAt(doc, link.key);
    if (parent.empty()) continue;
    if (!exists(link.parent, parent)) continue;  // a dangling reference decides nothing
    return onRecordAt(link.parent, parent, depth + 1);
  }
  // A role record's "user" is the person holding the role, not its owner: one that names no
  // item is decided by its maker alone.
  const bool roleRecord = collection == "assessment-user-roles" || collection == "property-user-roles";
  if (!roleRecord) {
    if (const auto owned = ofOwnerFields(collection, doc, depth)) return *owned;
  }
  if (const auto maker = store_.get(kMakers, makerKey(collection, id))) return ofPerson(textAt(*maker, "owner"));
  // A stored object's record says where the bytes are; one the service holds is read by all and
  // redirected by none.
  if (collection == "s3-objects") return Right::read;
  return Right::administer;
}

Right AccessRules::toStore(const std::string& collection, const Json& doc, const std::optional<Json>& replaced) const {
  if (listed(kInternal, collection) || listed(kReference, collection)) return Right::none;
  Right least = Right::administer;
  if (replaced) least = std::min(least, onRecordAt(collection, *replaced, 0));
  // What the new content names (the items it belongs to, its owner) must be the caller's to change.
  for (const ParentLink& link : kParents) {
    if (collection != link.collection) continue;
    const std::string parent = link.isRef ? refAt(doc, link.key) : textAt(doc, link.key);
    if (!parent.empty() && store_.get(link.parent, parent)) least = std::min(least, onRecordAt(link.parent, parent, 1));
  }
  if (collection == "users") return least;
  // Memberships and invitations are made by their own routes only.
  if (collection == "entity-user-roles" || collection == "user-roles") return replaced ? least : Right::none;
  if (collection == "assessment-user-roles" || collection == "property-user-roles") return least;
  if (const auto owned = ofOwnerFields(collection, doc, 0)) least = std::min(least, *owned);
  return least;
}

void AccessRules::noteMaker(const std::string& collection, const std::string& id) const {
  if (store_.get(kMakers, makerKey(collection, id))) return;
  store_.put(kMakers, makerKey(collection, id), Json{{"owner", caller_}});
}

void AccessRules::forgetMaker(const std::string& collection, const std::string& id) const {
  store_.remove(kMakers, makerKey(collection, id));
}

}  // namespace standin
