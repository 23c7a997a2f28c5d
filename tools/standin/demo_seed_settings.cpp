/*
 * Fills the settings pages of the demo account: the members of its own company, an open invitation
 * from a second company, and a policy with documents. Records have fixed ids and most are looked
 * up before they are written, so a repeated run leaves existing users, memberships and the policy
 * as they are. The demo company has to be settled first, because the memberships refer to its id.
 * People and companies both live in the "users" collection and differ by userType.
 */
#include "tools/standin/demo_seed.h"
#include "tools/standin/membership_rules.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using membership::kMemberships;

constexpr const char* kSettingsDemoBucket = "kestrova-files";

struct DemoPerson {
  const char* id;
  const char* email;
  const char* firstName;
  const char* lastName;
};

void putUserWhenMissing(DocumentStore& store, const DemoPerson& person) {
  if (store.get("users", person.id)) return;
  store.put("users", person.id,
            routes::stamped(Json{{"id", person.id},
                                 {"email", person.email},
                                 {"firstName", person.firstName},
                                 {"lastName", person.lastName},
                                 {"userType", "CONTRACTOR"},
                                 {"country", "AU"}}));
}

void putMembershipWhenMissing(DocumentStore& store, const std::string& id, const std::string& userId,
                              const std::string& companyId, const char* role, const char* status) {
  // Two checks are needed: the id shows that this seed has run before, and the user and company
  // pair shows a membership made some other way under another id. Without the second, a person
  // could end up in the same company twice.
  if (store.get(kMemberships, id) || membership::membershipOf(store, userId, companyId)) return;
  Json record = routes::newRole(Json{{"id", userId}}, role, "ENTITY", "entity", Json{{"id", companyId}});
  // The fixed id replaces whatever newRole set, so that the lookup by id above finds this record
  // on the next run.
  record["id"] = id;
  record["status"] = status;
  store.put(kMemberships, id, record);
}

// The company the demo account owns (the dashboard's seed made it), else a new one.
std::string demoCompanyId(DocumentStore& store, const std::string& demoId) {
  for (const auto& role : routes::referring(store, kMemberships, "user", demoId)) {
    // Being a plain member of a company is not enough here; the demo people are to join a company
    // that the account owns.
    if (role.value("role", std::string()) != "OWNER") continue;
    const auto company = store.get("users", routes::refId(role, "entity"));
    // An owner role counts when its entity still exists and is a company; otherwise the search
    // goes on to the next role.
    if (company && company->value("userType", std::string()) == "COMPANY") return routes::refId(role, "entity");
  }
  // Reached when no owned company was found. The owner membership stored below lets the loop above
  // find this company on the next run, so it is not written anew.
  const std::string id = "demo-company";
  store.put("users", id,
            routes::stamped(Json{{"id", id},
                                 {"firstName", "Harbour Assessors"},
                                 {"legalName", "Harbour Assessors Ltd"},
                                 {"userType", "COMPANY"},
                                 {"country", "AU"}}));
  putMembershipWhenMissing(store, "demo-membership-owner", demoId, id, "OWNER", "ACTIVE");
  return id;
}

// A policy document: the bytes stored under the policy's documents folder with their name.
std::optional<Json> policyDocument(StandinServer& server, const std::string& demoId, const std::string& id,
                                   const char* source, const std::string& name, const char* contentType) {
  const auto bytes = readDemoFile(source);
  // Nothing has been stored yet at this point, so an unreadable demo file leaves no trace.
  if (!bytes) return std::nullopt;
  // The key is built from the shown name, not from the id, so two documents of one account need
  // different names or they share a key.
  const std::string key = "users/" + demoId + "/policies/documents/" + name;
  server.objects().put(kSettingsDemoBucket, key, *bytes);
  return routes::stamped(Json{{"id", id},
                              {"bucket", kSettingsDemoBucket},
                              {"key", key},
                              {"contentType", contentType},
                              {"size", bytes->size()}});
}

}  // namespace

void seedDemoSettings(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  const std::string demoId = user.value("id", std::string());
  // Without an id there is no account to tie the memberships and the policy to, so nothing is
  // seeded.
  if (demoId.empty()) return;

  // The demo company's members besides its owner: an admin, a manager and one who has not
  // answered the invitation yet.
  const std::string company = demoCompanyId(store, demoId);
  const DemoPerson admin{"demo-user-admin", "priya.shah@kestrova.test", "Priya", "Shah"};
  const DemoPerson manager{"demo-user-manager", "tom.reid@kestrova.test", "Tom", "Reid"};
  const DemoPerson pending{"demo-user-pending", "lena.fischer@fischerbuild.test", "Lena", "Fischer"};
  // The users go in before the memberships that refer to them.
  for (const auto* person : {&admin, &manager, &pending}) putUserWhenMissing(store, *person);
  putMembershipWhenMissing(store, "demo-membership-admin", admin.id, company, "ADMIN", "ACTIVE");
  putMembershipWhenMissing(store, "demo-membership-manager", manager.id, company, "MANAGER", "ACTIVE");
  putMembershipWhenMissing(store, "demo-membership-pending", pending.id, company, "USER", "PENDING");

  // Another company that has invited the demo account.
  const std::string inviting = "demo-company-coastline";
  if (!store.get("users", inviting)) {
    store.put("users", inviting,
              routes::stamped(Json{{"id", inviting},
                                   {"firstName", "Coastline Restorations"},
                                   {"legalName", "Coastline Restorations Pty Ltd"},
                                   {"userType", "COMPANY"},
                                   {"country", "AU"}}));
  }
  const DemoPerson coastlineOwner{"demo-user-coastline", "mara.quinn@coastline.test", "Mara", "Quinn"};
  putUserWhenMissing(store, coastlineOwner);
  putMembershipWhenMissing(store, "demo-membership-coastline-owner", coastlineOwner.id, inviting, "OWNER", "ACTIVE");
  // Here the demo account is on the receiving side: its own membership is the PENDING one, while
  // the company's owner is another person.
  putMembershipWhenMissing(store, "demo-invite-coastline", demoId, inviting, "EDITOR", "PENDING");

  // A policy with a PDF and a Word document.
  const std::string policyId = "demo-policy";
  if (!store.get("policies", policyId)) {
    // Documents that could not be read are left out, so the policy may carry two, one or none and
    // is stored in each case.
    Json documents = Json::array();
    if (auto pdf = policyDocument(server, demoId, "demo-policy-schedule", "tender_plans.pdf", "Policy schedule.pdf",
                                  "application/pdf")) {
      documents.push_back(*pdf);
    }
    if (auto word = policyDocument(server, demoId, "demo-policy-wording", "roofing_notes.docx", "Policy wording.docx",
                                   "application/vnd.openxmlformats-officedocument.wordprocessingml.document")) {
      documents.push_back(*word);
    }
    store.put("policies", policyId,
              routes::stamped(Json{{"id", policyId},
                                   {"name", "Home and Contents 2026"},
                                   {"description", "Building and contents cover for 14 Harbour Street, renewed each March."},
                                   {"user", Json{{"id", demoId}}},
                                   {"documents", documents}}));
  }
  // Stands outside the check above, so the route is noted even when the policy was already there.
  noteDemoRoute(store, "/settings/policies/:policyId", Json{{"policyId", policyId}});
}

}  // namespace standin
