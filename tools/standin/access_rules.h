#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/standin/document_store.h"

namespace standin {

// How far a caller may go with a record, in rising order.
enum class Right { none = 0, read = 1, write = 2, administer = 3 };

// The right a role word gives: OWNER and ADMIN administer; USER, EDITOR and MANAGER write;
// VIEWER and GUEST read, and so does a missing or unknown word (it reads as GUEST).
Right rightOfRole(const std::string& word);

// What a route's caller needs, checked by the dispatcher before the handler runs. Every route of
// the service declares one (the rights test fails for a route without it):
// - `assessment(need, n)`, `property(need, n)`: path parameter n names the item;
// - `record(collection, need, n)`: path parameter n names a record of `collection`, whose right
//   is that of the item it belongs to (see `AccessRules::onRecord`);
// - `caller()`: the route names no record; its handler reads and changes only the caller's own
//   records (or shared reference data);
// - `inHandler()`: the records come in the body or a query; the handler asks `AccessRules`.
// A caller without read answers 404 as if the record did not exist; with read but less than
// `need`, 403. A record that does not exist is left to the handler's own 404.
struct RouteRule {
  enum class Kind { unset, open, caller, inHandler, assessment, property, record };
  Kind kind = Kind::unset;
  Right need = Right::none;
  int param = 0;
  std::string collection;
  // A read route of an assessment takes a snapshot's id as the id of the assessment the snapshot
  // copies, unless it answers snapshots itself (the assessment's own document).
  bool answersSnapshots = false;

  static RouteRule open() { return {Kind::open, Right::none, 0, {}}; }
  static RouteRule caller() { return {Kind::caller, Right::none, 0, {}}; }
  static RouteRule inHandler() { return {Kind::inHandler, Right::none, 0, {}}; }
  static RouteRule assessment(Right need, int param = 0) { return {Kind::assessment, need, param, "assessments"}; }
  static RouteRule property(Right need, int param = 0) { return {Kind::property, need, param, "properties"}; }
  static RouteRule record(std::string collection, Right need, int param = 0) {
    return {Kind::record, need, param, std::move(collection)};
  }
  RouteRule answeringSnapshots() const {
    RouteRule rule = *this;
    rule.answersSnapshots = true;
    return rule;
  }
  // "assessment read 0", for test messages and the route table.
  std::string describe() const;
};

// The rights of one caller, as the service applies them:
// - an assessment or a property: the caller's own active role on it decides; failing that, a
//   member of a company that one of its people belongs to gets the lesser of that person's right
//   and the member's own role in the company. An item nobody holds a role on (the service's own
//   seeded data) is shared: every signed-in caller may read and change it.
// - a record of an assessment or a property (line items, photos, quotes, reports, events, ...):
//   the right on that item, found through the record's references.
// - a record with an owner (a "user", "createdBy", "owner" or embedded "userRoles" naming people,
//   or its maker noted when it was made through the routes): the owner administers it, the owner's
//   colleagues get their company role's right (at most write).
// - the stand-in's own bookkeeping (share links, summaries, jobs) is reached by no caller; the
//   service's reference data (country defaults, prompts, notifications) is read by all.
// - a stored object's record the service holds (no maker) is read by all and changed by none;
//   anything else nobody owns is shared.
class AccessRules {
 public:
  AccessRules(DocumentStore& store, std::string caller);

  const std::string& caller() const { return caller_; }

  Right onAssessment(const std::string& id) const;
  // Through the roles held on the assessment only: none for one nobody holds a role on (the
  // assistant's peer sessions need people on the assessment).
  Right onAssessmentByRoles(const std::string& id) const;
  Right onProperty(const std::string& id) const;
  // The right on a stored record; none when it does not exist.
  Right onRecord(const std::string& collection, const std::string& id) const;
  Right onRecord(const std::string& collection, const Json& doc) const;
  // The caller's least right over what storing `doc` in `collection` touches: the record it
  // replaces (none: a new record) and every item or owner the new content names. Storing needs write.
  Right toStore(const std::string& collection, const Json& doc, const std::optional<Json>& replaced) const;

  // Notes the caller as the maker of a new record, kept beside the records where no route reaches.
  void noteMaker(const std::string& collection, const std::string& id) const;
  void forgetMaker(const std::string& collection, const std::string& id) const;

  // The caller's active companies and their members (the caller included).
  const std::set<std::string>& companies() const { return companies_; }

  // The right on a record of `collection` known by its "id" text and the assessment its
  // "assessment" names (each "" when it holds none), without reading the record, where those
  // decide it: an assessment by its id, a record whose first link to what it belongs to is its
  // assessment by that assessment when it exists. None when the rest of the record decides.
  std::optional<Right> onRecordByItsAssessment(const std::string& collection, const std::string& id,
                                               const std::string& assessment) const;

  // Reads the role records of all the assessments `ids` in one query, so that deciding each of
  // them later asks the store nothing more (a list decides many at once).
  void primeAssessments(const std::vector<std::string>& ids) const;

 private:
  // None when nobody holds a role on the item.
  std::optional<Right> onHeldItem(const char* roleCollection, const char* key, const std::string& id) const;
  Right ofPerson(const std::string& person) const;
  Right colleagueRight(const std::string& person) const;
  std::optional<Right> ofOwnerFields(const std::string& collection, const Json& doc, int depth) const;
  Right onRecordAt(const std::string& collection, const Json& doc, int depth) const;
  Right onRecordAt(const std::string& collection, const std::string& id, int depth) const;
  Right decideRecordAt(const std::string& collection, const std::string& id, int depth) const;
  // Whether the store holds the record; asked once per record while the store is unchanged.
  bool exists(const std::string& collection, const std::string& id) const;
  // Drops what was found of records once the store has been written to since.
  void forgetIfWritten() const;
  // What decides of a role record on an item: its holder, its role word and its status.
  struct HeldRole {
    std::string person;
    std::string word;
    std::string status;
  };
  std::optional<Right> heldRight(const std::vector<HeldRole>& roles) const;

  DocumentStore& store_;
  std::string caller_;
  std::map<std::string, std::string> myCompanies_;  // company -> the caller's role word there
  std::set<std::string> companies_;
  // Looked up once per request (one AccessRules lives for one request).
  mutable std::map<std::string, std::map<std::string, std::string>> personCompanies_;
  mutable std::map<std::string, std::optional<Right>> heldItems_;
  // The right on a record reached by its id at a depth, and whether records exist, found while
  // the store stood at `seenWrites_` writes: the many records of one item ask about it once.
  mutable std::uint64_t seenWrites_ = 0;
  mutable std::map<std::string, Right> recordRights_;
  mutable std::map<std::string, bool> existing_;
};

}  // namespace standin
