#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/standin/standin_server.h"

// Small helpers the resource routes share.
namespace standin::routes {

// Answers 401 unless the request carries "Authorization: Bearer <something>".
bool requireBearer(const Request& req, Response& res);
// The caller's account id: the account whose "cognitoId" is the "sub" of the bearer token's
// payload, else the account with the token's "email", else that "sub" itself, else
// "standin-user". (The dispatcher has checked the token's signature for the service routes.)
std::string callerId(DocumentStore& store, const Request& req);
// The caller's account document, or {"id": caller} when none is stored.
Json callerUser(DocumentStore& store, const Request& req);

// Whether the caller may store `doc` in `collection` in place of `replaced` (none: a new record):
// answers 409 when `replaced` is not the caller's to change, and 404 (403 when the caller may read
// it) when `doc` names an item (its assessment, its owner, ...) the caller may not change; gives
// false then.
bool mayStore(const AccessRules& rights, Response& res, const std::string& collection, const Json& doc,
              const std::optional<Json>& replaced);

// The documents of `collection` the caller may read, in the store's order.
std::vector<Json> readable(const AccessRules& rights, DocumentStore& store, const std::string& collection);
// Those of `docs` (records of `collection`) the caller may read, in their order.
std::vector<Json> readableOf(const AccessRules& rights, const std::string& collection, std::vector<Json> docs);

// The body as a JSON object; otherwise answers 400 and gives none.
std::optional<Json> objectBody(const Request& req, Response& res);
// A new document: the body with a fresh "id" (unless it brings a text one), "createdAt" and "updatedAt".
Json stamped(Json doc);
// A new record of `collection` made from `body` as `stamped` makes it. A create never replaces a
// record: when the id the caller chose is taken, answers 409 and gives none.
std::optional<Json> stampedNew(DocumentStore& store, Response& res, const std::string& collection, Json body);
// Merges the keys of `changes` (but "id") into `doc` and refreshes "updatedAt".
void mergeInto(Json& doc, const Json& changes);
// {"id": doc.id}
Json refTo(const Json& doc);
// The "id" of the object under `key`, or "".
std::string refId(const Json& doc, const std::string& key);
// A new stored-object record for a file registered by its place in storage: "key" (required, a
// text), "bucket", "contentType" (application/octet-stream when absent) and "size" (0), as the
// service nests it under the file's "file". None when the body names no key.
std::optional<Json> storedObjectOf(const Json& body);
// Documents of `collection` whose `key` object names `id`.
std::vector<Json> referring(DocumentStore& store, const std::string& collection, const std::string& key,
                            const std::string& id);
// A photo as the service answers it: its stored object ("image") and its assessment in full
// instead of the {"id"} references the store keeps.
Json presentImage(DocumentStore& store, Json image);
void notFound(Response& res, const std::string& what, const std::string& id);
// A decimal integer query parameter, or `fallback` when absent or not a number.
long long intParam(const Request& req, const std::string& name, long long fallback);
// The slice [offset, offset + first) of `docs` (first < 0: to the end).
Json page(const std::vector<Json>& docs, long long first, long long offset);
// The same slice, moved out of `docs` rather than copied.
Json page(std::vector<Json>&& docs, long long first, long long offset);

// Role records: {"id", "user", "role", "userRoleType", "status", <kind key>: item, ...}.
Json newRole(const Json& user, const std::string& role, const std::string& type, const std::string& kindKey,
             const Json& item);
// The ids of the companies the user belongs to, and of every member of those companies.
std::set<std::string> companiesOf(DocumentStore& store, const std::string& userId);
std::set<std::string> teamOf(DocumentStore& store, const std::string& userId);

// Snapshots of assessments: copies of the assessment document under ids of their own, naming the
// assessment under "snapshotOf".
inline constexpr const char* kAssessmentSnapshots = "assessment-snapshots";

// An assessment as the service answers it: with its people (the role records naming it) and its
// property in full.
Json fullAssessment(DocumentStore& store, Json doc);
// The assessments on which one of `users` holds a role record, each once, in the records' order,
// then, with `alsoNamedBy`, those naming that account as their "user" that are not among them;
// project-management ones left out when `excludeProjects`; of those the page from `offset`, at
// most `first` (first < 0: to the end; pageOf). Each as the lists answer it, as JSON text: as
// fullAssessment gives it, written from the stored texts.
std::vector<std::string> listedAssessments(DocumentStore& store, const std::set<std::string>& users,
                                           bool excludeProjects, const std::string& alsoNamedBy = {},
                                           long long first = -1, long long offset = 0);
// The same assessments as stored, without their people or property (for routes that present them
// their own way); with a `category`, only those whose "category" is that text.
std::vector<Json> heldAssessments(DocumentStore& store, const std::set<std::string>& users,
                                  const std::string& category = {});

}  // namespace standin::routes
