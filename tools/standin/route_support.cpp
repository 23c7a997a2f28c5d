/*
 * Shared groundwork for the resource routes: who is calling, what they may read or store, and how
 * JSON records are stamped, linked and sliced. Identity runs from the bearer header through the
 * decoded token payload to an account in "users". Helpers that take a Response and can refuse have
 * already answered when they give false or none, so a handler must simply return. Links between
 * records are objects holding an "id", which one lookup helper reads for the others.
 */
#include "tools/standin/route_support.h"
#include "tools/standin/json_reader.h"

#include <algorithm>
#include <cctype>

#include "tools/standin/membership_rules.h"

namespace standin::routes {

namespace {
// Turns the URL alphabet into the standard one, then gathers 6 bits a character and writes a byte
// whenever 8 are ready. The count starts at -8, so "TW" (19, 22) brings it to 4 with the value
// 1238, and 1238 >> 4 is 77, "M".
std::string base64UrlDecode(std::string in) {
  std::replace(in.begin(), in.end(), '-', '+');
  std::replace(in.begin(), in.end(), '_', '/');
  while (in.size() % 4) in.push_back('=');
  static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int val = 0, bits = -8;
  for (char c : in) {
    if (c == '=') break;
    const auto pos = chars.find(c);
    // One character outside the alphabet voids the whole result, so no half-decoded payload is
    // passed on.
    if (pos == std::string::npos) return {};
    val = (val << 6) + static_cast<int>(pos);
    bits += 6;
    if (bits >= 0) {
      out.push_back(static_cast<char>((val >> bits) & 0xFF));
      bits -= 8;
    }
  }
  return out;
}
}  // namespace

bool requireBearer(const Request& req, Response& res) {
  const std::string auth = req.get_header_value("Authorization");
  // "Bearer " is seven characters long, so a longer header carries at least one character of
  // token.
  if (auth.rfind("Bearer ", 0) == 0 && auth.size() > 7) return true;
  StandinServer::sendError(res, 401, "UNAUTHORIZED", "a bearer token is required");
  return false;
}

namespace {
// Takes the text between the first two dots: "aa.bbb.cc" gives "bbb". The signature is not
// examined here. Anything that does not decode to a JSON object gives an empty object, so callers
// can look up claims without checking first.
Json tokenClaims(const Request& req) {
  const std::string auth = req.get_header_value("Authorization");
  if (auth.rfind("Bearer ", 0) != 0) return Json::object();
  const std::string token = auth.substr(7);
  const auto first = token.find('.');
  // With no dot at all, first + 1 wraps round to 0 and this only searches again from the start;
  // the check below then rejects the token.
  const auto second = token.find('.', first + 1);
  if (first == std::string::npos || second == std::string::npos) return Json::object();
  const Json payload = parseJsonOrDiscarded(base64UrlDecode(token.substr(first + 1, second - first - 1)));
  return payload.is_object() ? payload : Json::object();
}

// Gives "" for a missing key and for a value of another type, which lets callers treat both as
// absent. Account documents are read with it too.
std::string claimText(const Json& claims, const char* key) {
  const auto it = claims.find(key);
  return it != claims.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string lowerCallerText(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}
}  // namespace

std::string callerId(DocumentStore& store, const Request& req) {
  const Json claims = tokenClaims(req);
  std::string sub = claimText(claims, "sub");
  // The default is set before the lookup, so an account whose "cognitoId" is "standin-user" is
  // found for callers without a "sub".
  if (sub.empty()) sub = "standin-user";
  const auto accounts = store.findBy("users", "cognitoId", sub);
  if (!accounts.empty() && accounts.front().contains("id") && accounts.front()["id"].is_string()) {
    return accounts.front()["id"].get<std::string>();
  }
  // An account not yet linked to its sign-in is known by the token's e-mail.
  const std::string email = lowerCallerText(claimText(claims, "email"));
  if (!email.empty()) {
    for (const Json& account : store.list("users")) {
      // The letter case of e-mails is ignored on both sides. A match without a text "id" is passed
      // over and the search goes on.
      if (lowerCallerText(claimText(account, "email")) == email && !claimText(account, "id").empty()) {
        return claimText(account, "id");
      }
    }
  }
  return sub;
}

// The fallback document keeps the "id" from callerId, so a role or reference can be built for a
// caller who has no stored account.
Json callerUser(DocumentStore& store, const Request& req) {
  const std::string id = callerId(store, req);
  return store.get("users", id).value_or(Json{{"id", id}, {"userType", "INDIVIDUAL"}});
}

bool mayStore(const AccessRules& rights, Response& res, const std::string& collection, const Json& doc,
              const std::optional<Json>& replaced) {
  // Comes first so that a taken id answers 409 whatever the new document names. The comparisons
  // rely on Right being ordered with read below write.
  if (replaced && rights.onRecord(collection, *replaced) < Right::write) {
    StandinServer::sendError(res, 409, "CONFLICT", collection + " " + doc.value("id", std::string()) + " already exists");
    return false;
  }
  const Right right = rights.toStore(collection, doc, replaced);
  if (right >= Right::write) return true;
  // A caller who can read the item learns that the role is too low; one who cannot is told it was
  // not found, which does not reveal that it exists.
  if (right >= Right::read) {
    StandinServer::sendError(res, 403, "FORBIDDEN", "your role does not allow changing what the " + collection +
                                                        " record belongs to");
  } else {
    StandinServer::sendError(res, 404, "NOT_FOUND", "what the " + collection + " record names was not found");
  }
  return false;
}

std::vector<Json> readable(const AccessRules& rights, DocumentStore& store, const std::string& collection) {
  return readableOf(rights, collection, store.list(collection));
}

std::vector<Json> readableOf(const AccessRules& rights, const std::string& collection, std::vector<Json> docs) {
  // The assessments these records belong to are decided together, in one read of their people.
  std::vector<std::string> assessments;
  for (const auto& doc : docs) {
    if (collection != "assessments") {
      assessments.push_back(refId(doc, "assessment"));
    } else if (const auto id = doc.find("id"); id != doc.end() && id->is_string()) {
      assessments.push_back(id->get<std::string>());
    }
  }
  // Must come before the loop below, whose checks for each record draw on what is loaded here.
  rights.primeAssessments(assessments);
  std::vector<Json> out;
  for (auto& doc : docs) {
    if (rights.onRecord(collection, doc) >= Right::read) out.push_back(std::move(doc));
  }
  return out;
}

std::optional<Json> objectBody(const Request& req, Response& res) {
  auto body = StandinServer::parseJsonBody(req, res);
  if (!body) return std::nullopt;
  if (!body->is_object()) {
    StandinServer::sendError(res, 400, "INVALID_BODY", "the body must be a JSON object");
    return std::nullopt;
  }
  return body;
}

// A usable "id" and a non-null "createdAt" survive, while "updatedAt" is overwritten every time.
// Both times come from one reading of the clock, so they are equal on a document that brought no
// creation time.
Json stamped(Json doc) {
  if (!doc.is_object()) doc = Json::object();
  if (!doc.contains("id") || !doc["id"].is_string() || doc["id"].get<std::string>().empty()) doc["id"] = newId();
  const std::string now = nowIso8601();
  if (!doc.contains("createdAt") || doc["createdAt"].is_null()) doc["createdAt"] = now;
  doc["updatedAt"] = now;
  return doc;
}

std::optional<Json> storedObjectOf(const Json& body) {
  if (!body.is_object() || !body.contains("key") || !body["key"].is_string()) return std::nullopt;
  // The defaults apply only to absent keys: a "size" sent as null stays null, and a missing
  // "bucket" is written as null.
  return stamped(Json{{"key", body["key"]},
                      {"bucket", body.value("bucket", Json())},
                      {"contentType", body.value("contentType", Json("application/octet-stream"))},
                      {"size", body.value("size", Json(0))}});
}

// Only checks that the id is free; the caller still has to put the document in the store.
std::optional<Json> stampedNew(DocumentStore& store, Response& res, const std::string& collection, Json body) {
  Json doc = stamped(std::move(body));
  const std::string id = doc["id"].get<std::string>();
  if (store.get(collection, id)) {
    StandinServer::sendError(res, 409, "CONFLICT", collection + " " + id + " already exists");
    return std::nullopt;
  }
  return doc;
}

// The merge is one level deep: a nested object replaces the old one whole, and a null is stored
// rather than removing the key. The changes must be a JSON object, since keys are read from the
// iterator.
void mergeInto(Json& doc, const Json& changes) {
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    if (it.key() == "id") continue;
    doc[it.key()] = it.value();
  }
  doc["updatedAt"] = nowIso8601();
}

Json refTo(const Json& doc) { return Json{{"id", doc.value("id", std::string())}}; }

std::string refId(const Json& doc, const std::string& key) {
  if (!doc.is_object()) return {};
  const auto it = doc.find(key);
  if (it == doc.end() || !it->is_object()) return {};
  const auto id = it->find("id");
  return id != it->end() && id->is_string() ? id->get<std::string>() : std::string();
}

std::vector<Json> referring(DocumentStore& store, const std::string& collection, const std::string& key,
                            const std::string& id) {
  // An empty id asks for the records that have no usable reference under the key, for which refId
  // gives "".
  if (id.empty()) {
    std::vector<Json> out;
    for (auto& doc : store.list(collection)) {
      if (refId(doc, key).empty()) out.push_back(std::move(doc));
    }
    return out;
  }
  return store.referring(collection, key, id);
}

void notFound(Response& res, const std::string& what, const std::string& id) {
  StandinServer::sendError(res, 404, "NOT_FOUND", what + " " + id + " not found");
}

long long intParam(const Request& req, const std::string& name, long long fallback) {
  if (!req.has_param(name)) return fallback;
  try {
    // Text that does not start with a number, or a number out of range, throws and ends in the
    // fallback. Trailing text is ignored, so "12abc" gives 12.
    return std::stoll(req.get_param_value(name));
  } catch (...) {
    return fallback;
  }
}

// With five documents, first 2 and offset 3 give indexes 3 and 4. A negative offset counts as 0, a
// first of 0 gives an empty array, and so does an offset past the end.
Json page(const std::vector<Json>& docs, long long first, long long offset) {
  Json out = Json::array();
  const long long start = std::max(0LL, offset);
  for (long long i = start; i < static_cast<long long>(docs.size()); ++i) {
    if (first >= 0 && i >= start + first) break;
    out.push_back(docs[static_cast<size_t>(i)]);
  }
  return out;
}

// The vector keeps its length, but the elements taken are left moved-from, so the caller must not
// read them afterwards.
Json page(std::vector<Json>&& docs, long long first, long long offset) {
  Json out = Json::array();
  const long long start = std::max(0LL, offset);
  for (long long i = start; i < static_cast<long long>(docs.size()); ++i) {
    if (first >= 0 && i >= start + first) break;
    out.push_back(std::move(docs[static_cast<size_t>(i)]));
  }
  return out;
}

Json newRole(const Json& user, const std::string& role, const std::string& type, const std::string& kindKey,
             const Json& item) {
  Json doc = stamped(Json{{"user", user}, {"role", role}, {"userRoleType", type}, {"status", "ACTIVE"}});
  // The item's key differs by kind of role, so it is added after stamping, for example "file" for
  // a role on a file.
  doc[kindKey] = item;
  return doc;
}

std::set<std::string> companiesOf(DocumentStore& store, const std::string& userId) {
  std::set<std::string> out;
  if (userId.empty()) return out;
  for (const auto& role : store.referring("entity-user-roles", "user", userId)) {
    if (membership::isActive(role)) out.insert(refId(role, "entity"));
  }
  return out;
}

std::set<std::string> teamOf(DocumentStore& store, const std::string& userId) {
  // The user is in the set from the start, so someone with no company still forms a team of one.
  std::set<std::string> out{userId};
  const auto companies = companiesOf(store, userId);
  // Only active members: someone invited (or turned down) shares nothing with the company yet.
  for (const auto& role : store.referringAny("entity-user-roles", "entity", {companies.begin(), companies.end()})) {
    const std::string member = refId(role, "user");
    if (!member.empty() && membership::isActive(role)) out.insert(member);
  }
  return out;
}

Json presentImage(DocumentStore& store, Json image) {
  for (const auto& [key, collection] : {std::pair{"image", "s3-objects"}, std::pair{"assessment", "assessments"}}) {
    const std::string id = refId(image, key);
    if (id.empty()) continue;
    // A reference whose record is not stored stays as the bare {"id"} object.
    if (auto full = store.get(collection, id)) image[key] = std::move(*full);
  }
  return image;
}

}  // namespace standin::routes
