/*
 * Fills a store with the demo account's project work: projects with their roles, issues, custom
 * fields, files, images and change orders. seedDemoProjects is the way in; it finds the account's
 * company and a third colleague, then either tops up an existing project or builds them all, with
 * fixed ids so that records can name each other before both exist. The order counts: issues are
 * stored before the files, because one photo is attached to a stored task. demoIssueDoc turns a
 * table row into a record and serves the later project plan too.
 */
#include "tools/standin/demo_seed_projects.h"

#include "tools/standin/demo_seed.h"
#include "tools/standin/demo_seed_dashboard.h"
#include "tools/standin/demo_png.h"
#include "tools/standin/membership_rules.h"
#include "tools/standin/pm_records.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using membership::kMemberships;

// Collection of the project roles: demoProject writes the owner's here and seedDemoProjects the
// colleagues'.
constexpr const char* kDemoProjectRoles = "assessment-user-roles";

// The company the demo account owns (the settings seed made it).
std::string demoOwnedCompany(DocumentStore& store, const std::string& demoId) {
  for (const auto& role : routes::referring(store, kMemberships, "user", demoId)) {
    if (role.value("role", std::string()) == "OWNER") return routes::refId(role, "entity");
  }
  // An empty id is a valid answer: thirdColleague then adds its fallback user without a
  // membership.
  return {};
}

// A third active colleague besides the settings seed's admin and manager: one the company has
// already (another seed's), else Sam Okafor, added here.
std::string thirdColleague(DocumentStore& store, const std::string& company, const std::string& demoId) {
  for (const auto& role : routes::referring(store, kMemberships, "entity", company)) {
    const std::string member = routes::refId(role, "user");
    if (member == demoId || member == "demo-user-admin" || member == "demo-user-manager") continue;
    // A membership without a status counts as active; the first one that passes is taken, in the
    // order referring returns them.
    if (role.value("status", std::string("ACTIVE")) == "ACTIVE") return member;
  }
  const std::string id = "demo-user-site";
  // User and membership are checked one by one, so a user that is already stored keeps its record
  // and still gets a missing membership.
  if (!store.get("users", id)) {
    store.put("users", id,
              routes::stamped(Json{{"id", id},
                                   {"email", "sam.okafor@kestrova.test"},
                                   {"firstName", "Sam"},
                                   {"lastName", "Okafor"},
                                   {"userType", "CONTRACTOR"},
                                   {"country", "AU"}}));
  }
  if (!company.empty() && !membership::membershipOf(store, id, company)) {
    Json role = routes::newRole(Json{{"id", id}}, "USER", "ENTITY", "entity", Json{{"id", company}});
    // The fixed id replaces the one newRole made, so that the record's id and its store key agree.
    role["id"] = "demo-membership-site";
    role["status"] = "ACTIVE";
    store.put(kMemberships, "demo-membership-site", role);
  }
  return id;
}

// Stores one project together with an owner role for the demo account, and returns the record for
// callers that change it or refer to it. The age in days sets both of its times, and the star is a
// list of user ids, empty when the project is not starred.
Json demoProject(DocumentStore& store, const std::string& id, const std::string& name, const std::string& description,
             const char* status, const std::string& demoId, double updatedDaysAgo, bool starred = true) {
  Json doc = routes::stamped(Json{{"id", id},
                                  {"name", name},
                                  {"description", description},
                                  {"status", status},
                                  {"category", kProjectCategory},
                                  {"starredBy", starred ? Json::array({demoId}) : Json::array()}});
  // Creation lies 20 days before the last update: 0.1 gives 20.1 and 0.1 days ago, 40 gives 60 and
  // 40.
  doc["createdAt"] = demoTimeAgo(updatedDaysAgo + 20);
  doc["updatedAt"] = demoTimeAgo(updatedDaysAgo);
  store.put("assessments", id, doc);
  Json role = routes::newRole(Json{{"id", demoId}}, "OWNER", "ASSESSMENT", "assessment", Json{{"id", id}});
  store.put(kDemoProjectRoles, role["id"].get<std::string>(), role);
  return doc;
}

}  // namespace

// "demo" names the demo account and "site" the third colleague.
Json demoIssueDoc(const DemoIssueSeed& seed, const std::string& projectId, const std::string& demoId,
                  const std::string& siteId, long long orderKey) {
  Json doc = routes::stamped(Json{{"id", seed.id},
                                  {"name", seed.name},
                                  {"lineItemType", seed.type},
                                  {"assessment", Json{{"id", projectId}}},
                                  {"createdBy", Json{{"id", demoId}}},
                                  {"orderKey", orderKey},
                                  {"messages", Json::array()},
                                  {"attachments", Json::array()}});
  // Only the first character is tested, so "" leaves the field out altogether; the pointer itself
  // must not be null. The same test guards the parent and the priority.
  if (*seed.status) doc["status"] = seed.status;
  doc["createdAt"] = demoTimeAgo(10);
  doc["updatedAt"] = demoTimeAgo(1);
  if (*seed.parent) doc["parentLineItem"] = Json{{"id", seed.parent}};
  Json assignees = Json::array();
  const std::string assignee = seed.assignee;
  if (!assignee.empty()) {
    // Two words stand for ids known only at run time; anything else, such as "demo-user-manager",
    // is used as the user id itself.
    assignees.push_back(Json{{"id", assignee == "demo" ? demoId : assignee == "site" ? siteId : assignee}});
  }
  // Stored even when empty, so an issue for nobody has an empty list and not a missing field.
  doc["assignedUser"] = assignees;
  // demoTimeAgo counts backwards, hence the minus: day -3 becomes 3 days ago, day 11 becomes -11
  // days ago, which lies ahead. kNoDay is an ordinary number, so no issue can start or end on day
  // 99.
  if (seed.startDay != kNoDay) doc["timeStart"] = demoTimeAgo(-seed.startDay);
  if (seed.dueDay != kNoDay) doc["timeEnd"] = demoTimeAgo(-seed.dueDay);
  if (*seed.priority) doc["priority"] = seed.priority;
  return doc;
}

namespace {

// The first project's issues, siblings in order with keys 1000 apart.
const DemoIssueSeed kDemoIssues[] = {
    {"demo-pm-sprint", "Sprint 14 – Harbour Street", "SPRINT", "IN_PROGRESS", "", "demo", -3, 11, "HIGH"},
    {"demo-pm-epic", "Roof and gutter repairs", "EPIC", "IN_PROGRESS", "demo-pm-sprint", "demo-user-admin", -3, 11, "HIGH"},
    {"demo-pm-story-roof", "Replace damaged roof tiles", "STORY", "IN_PROGRESS", "demo-pm-epic", "demo", -2, 4, "HIGH"},
    {"demo-pm-task-scaffold", "Book scaffolding", "TASK", "SUCCEEDED", "demo-pm-story-roof", "demo-user-manager", -3, -1, "MEDIUM"},
    {"demo-pm-task-tiles", "Order matching terracotta tiles", "TASK", "IN_PROGRESS", "demo-pm-story-roof", "demo", -1, 1, "HIGH"},
    {"demo-pm-task-flashing", "Reseal chimney flashing", "TASK", "TODAY_ACTIVE", "demo-pm-story-roof", "demo", kNoDay, 2, "MEDIUM"},
    {"demo-pm-bug-leak", "Leak returns after rain", "BUG", "UNDER_REVIEW", "demo-pm-story-roof", "site", -1, 3, "HIGH"},
    {"demo-pm-story-gutter", "Clear and rehang gutters", "STORY", "BACKLOG", "demo-pm-epic", "site", 2, 6, "LOW"},
    {"demo-pm-task-downpipe", "Replace the east downpipe", "TASK", "BACKLOG", "demo-pm-story-gutter", "site", 3, 5, ""},
    {"demo-pm-task-brackets", "Fit new gutter brackets", "TASK", "BACKLOG", "demo-pm-story-gutter", "demo", 4, 6, "MEDIUM"},
    {"demo-pm-epic-inside", "Interior make-good", "EPIC", "BACKLOG", "demo-pm-sprint", "demo-user-manager", 1, 11, "MEDIUM"},
    {"demo-pm-story-ceiling", "Repair the kitchen ceiling", "STORY", "TODAY_ACTIVE", "demo-pm-epic-inside", "demo", 0, 5, "HIGH"},
    {"demo-pm-task-moisture", "Log moisture readings", "TASK", "TODAY_ACTIVE", "demo-pm-story-ceiling", "demo", kNoDay, kNoDay, "MEDIUM"},
    {"demo-pm-task-plaster", "Patch and sand the plaster", "TASK", "BACKLOG", "demo-pm-story-ceiling", "demo-user-admin", 2, 4, ""},
    {"demo-pm-task-paint", "Repaint the ceiling", "TASK", "BACKLOG", "demo-pm-story-ceiling", "demo", 5, 7, "LOW"},
    {"demo-pm-bug-stain", "Stain bleeds through the primer", "BUG", "BACKLOG", "demo-pm-story-ceiling", "demo", kNoDay, 8, "MEDIUM"},
    {"demo-pm-story-floor", "Dry out the hallway floor", "STORY", "IN_PROGRESS", "demo-pm-epic-inside", "demo-user-manager", -2, 3, "MEDIUM"},
    {"demo-pm-task-fans", "Hire drying fans", "TASK", "SUCCEEDED", "demo-pm-story-floor", "demo-user-manager", -2, -1, ""},
    {"demo-pm-task-boards", "Lift two swollen boards", "TASK", "IN_PROGRESS", "demo-pm-story-floor", "demo", -2, 2, "MEDIUM"},
    {"demo-pm-task-report", "Write the progress report", "TASK", "IN_PROGRESS", "", "demo", 1, 9, "LOW"},
    {"demo-pm-task-invoice", "Send the interim invoice", "TASK", "UNDER_REVIEW", "", "demo-user-admin", kNoDay, 6, "MEDIUM"},
    {"demo-pm-task-photos", "Upload before-and-after photos", "TASK", "BACKLOG", "", "demo", kNoDay, kNoDay, ""},
    {"demo-pm-bug-access", "Gate code not shared with trades", "BUG", "SUCCEEDED", "", "site", -6, -4, "LOW"},
    {"demo-pm-task-insurer", "Call the insurer about the excess", "TASK", "BACKLOG", "", "", kNoDay, 10, "MEDIUM"},
    {"demo-pm-task-handover", "Plan the handover walk-through", "TASK", "BACKLOG", "", "demo-user-manager", 9, 11, ""},
};

// Stores the table in order, then fetches the tiles task and writes it again with the details a
// table row has no column for. That task must stay in the table, since its lookup is not checked.
void seedDemoIssues(StandinServer& server, const std::string& projectId, const std::string& demoId,
                    const std::string& siteId) {
  DocumentStore& store = server.store();
  std::map<std::string, long long> nextKey;  // per parent
  for (const DemoIssueSeed& seed : kDemoIssues) {
    // A parent's first use creates its counter at 0, so its children get 1000, 2000 and so on; the
    // gaps leave room to place an issue between two others.
    const long long key = (nextKey[seed.parent] += 1000);
    store.put(kIssueCollection, seed.id, demoIssueDoc(seed, projectId, demoId, siteId, key));
  }
  // The tiles task has run for nearly an hour, is due after the sealing task and has a comment.
  Json tiles = *store.get(kIssueCollection, "demo-pm-task-tiles");
  // Just 0.4 seconds short of an hour: rounded to whole seconds it becomes 3600, truncated it
  // stays 3599.
  tiles["timeSpent"] = 3599.6;
  tiles["dependencyLineItems"] = Json::array({Json{{"id", "demo-pm-task-scaffold"}}});
  Json comment = routes::stamped(Json{{"id", "demo-pm-comment"},
                                      {"content", "Supplier has 400 in stock; pick-up Thursday."},
                                      {"sender", "Priya Shah"},
                                      {"user", Json{{"id", "demo-user-admin"}}}});
  comment["createdAt"] = demoTimeAgo(0.2);
  tiles["messages"] = Json::array({comment});
  const Json quote = storeDemoBytes(server, "demo-pm-tiles-quote", "Terracotta tiles x400 @ 4.60\nDelivery 45.00\n",
                                    "text/plain");
  tiles["attachments"] = Json::array({routes::stamped(Json{{"id", "demo-pm-attachment"},
                                                           {"name", "Tile supplier quote.txt"},
                                                           {"file", quote},
                                                           {"status", "SUCCEEDED"}})});
  // The values are kept as JSON text and keyed by field id. The field record itself comes later,
  // from seedFieldsFilesAndChangeOrder, so the id must be the same in both places.
  tiles["customFieldValues"] = Json{{"v", 1}, {"fields", Json{{"demo-pm-field-cost", 1840.5}}}}.dump();
  store.put(kIssueCollection, "demo-pm-task-tiles", tiles);
}

// Stores `bytes` under "projects/<project>/<name>" (so the key names the kind) with the record
// `id`; the record.
Json storeProjectFileBytes(StandinServer& server, const std::string& projectId, const std::string& id,
                           const std::string& name, const std::string& bytes, const std::string& contentType) {
  // For example "projects/demo-pm-harbour/budget.csv". The id plays no part in the key, so two
  // files of one project must not have the same name, or they would share one key.
  const std::string key = "projects/" + projectId + "/" + name;
  server.objects().put("kestrova-files", key, bytes);
  // Bucket and key must repeat those of the write above, as the record is what leads back to the
  // bytes.
  Json object = routes::stamped(Json{{"id", id}, {"bucket", "kestrova-files"}, {"key", key}, {"contentType", contentType},
                                     {"size", bytes.size()}});
  server.store().put("s3-objects", id, object);
  return object;
}

// One file of each kind the project's preview shows, the demo folder's where it has one.
void seedProjectPreviewFiles(StandinServer& server, const std::string& projectId) {
  DocumentStore& store = server.store();
  // name goes into the file record, while demoFile is both the file to read and the last part of
  // the object key, so it must keep its extension.
  struct DemoProjectFile {
    const char* id;
    const char* name;
    const char* demoFile;
    const char* contentType;
  };
  const DemoProjectFile files[] = {
      {"demo-pm-file-drawings", "Tender drawings.pdf", "tender_plans.pdf", "application/pdf"},
      {"demo-pm-file-meeting", "Site meeting.md", "site_meeting.md", "text/markdown"},
      {"demo-pm-file-log", "Site log.txt", "pm_site_log.txt", "text/plain"},
      {"demo-pm-file-contacts", "Trade contacts.csv", "pm_contacts.csv", "text/csv"},
      {"demo-pm-file-budget-book", "Budget and checks.xlsx", "pm_budget.xlsx",
       "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"demo-pm-file-notes", "Roofing notes.docx", "roofing_notes.docx",
       "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"demo-pm-file-voice", "Voice note.mp3", "pm_voice_note.mp3", "audio/mpeg"},
  };
  for (const DemoProjectFile& file : files) {
    const std::optional<std::string> bytes = readDemoFile(file.demoFile);
    // A demo file that gives no bytes leaves out its own entry alone, so no file record points at
    // an object that was not stored.
    if (!bytes) continue;
    const std::string fileName = std::string(file.name);
    const std::string keyName = std::string(file.demoFile);
    const Json object = storeProjectFileBytes(server, projectId, std::string(file.id) + "-object", keyName, *bytes, file.contentType);
    store.put("assessment-files", file.id,
              routes::stamped(Json{{"id", file.id}, {"name", fileName}, {"file", object}, {"status", "SUCCEEDED"},
                                   {"assessment", Json{{"id", projectId}}}}));
  }
  // A legacy workbook under its content address only: no extension in its key.
  if (const auto legacy = readDemoFile("legacy_rates.xls")) {
    // storeDemoBytes takes the place of storeProjectFileBytes here, which would put the file name
    // into the key. The extension remains in the name of the file record below.
    const Json object = storeDemoBytes(server, "demo-pm-file-legacy-object", *legacy, "application/vnd.ms-excel");
    store.put("assessment-files", "demo-pm-file-legacy",
              routes::stamped(Json{{"id", "demo-pm-file-legacy"}, {"name", "Old price list.xls"}, {"file", object},
                                   {"status", "SUCCEEDED"}, {"assessment", Json{{"id", projectId}}}}));
  }
  // A photo of the roof as a project image, and one attached to the downpipe task.
  std::vector<std::uint8_t> rgb;
  // A drawn picture, so it needs no demo file: 240 by 160 pixels in blocks of 24 by 16, ten each
  // way.
  const int width = 240, height = 160;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Integer division gives the block's column and row, and an even sum the lighter colour.
      // Pixel (30, 10) is in column 1, row 0, sum 1, so it is dark; (30, 20) is in row 1, sum 2,
      // so it is light.
      const bool tile = ((x / 24) + (y / 16)) % 2 == 0;
      rgb.push_back(static_cast<std::uint8_t>(tile ? 196 : 168));
      rgb.push_back(static_cast<std::uint8_t>(tile ? 92 : 74));
      rgb.push_back(static_cast<std::uint8_t>(tile ? 60 : 48));
    }
  }
  const std::string png = encodeRgbPng(width, height, rgb);
  const Json photo = storeProjectFileBytes(server, projectId, "demo-pm-image-roof-object", "roof.png", png, "image/png");
  store.put("assessment-images", "demo-pm-image-roof",
            routes::stamped(Json{{"id", "demo-pm-image-roof"}, {"name", "Roof from the street.png"}, {"image", photo},
                                 {"status", "SUCCEEDED"}, {"assessment", Json{{"id", projectId}}}}));
  // Works only after seedDemoIssues has stored the task; without it the photo is not stored
  // either. The same picture serves again under another name.
  if (auto downpipe = store.get(kIssueCollection, "demo-pm-task-downpipe")) {
    const Json shot = storeProjectFileBytes(server, projectId, "demo-pm-gutter-photo-object", "gutter.png", png, "image/png");
    Json attachments = downpipe->value("attachments", Json::array());
    attachments.push_back(routes::stamped(Json{{"id", "demo-pm-gutter-photo"}, {"name", "Blocked outlet.png"}, {"file", shot},
                                               {"status", "SUCCEEDED"}}));
    (*downpipe)["attachments"] = attachments;
    store.put(kIssueCollection, "demo-pm-task-downpipe", *downpipe);
  }
}

// Adds the fields and files that hang on the project as a whole, then two change orders. The
// change orders name tasks by id, and seedProjectPreviewFiles looks one up, so seedDemoIssues
// comes first.
void seedFieldsFilesAndChangeOrder(StandinServer& server, const std::string& projectId) {
  DocumentStore& store = server.store();
  const Json trade = Json::array({Json{{"id", "roofer"}, {"label", "Roofer"}, {"color", "#C62828"}},
                                  Json{{"id", "plasterer"}, {"label", "Plasterer"}},
                                  Json{{"id", "painter"}, {"label", "Painter"}, {"color", "#1565C0"}}});
  store.put(kCustomFieldCollection, "demo-pm-field-cost",
            routes::stamped(Json{{"id", "demo-pm-field-cost"}, {"name", "Material cost"}, {"fieldType", "NUMBER"},
                                 {"orderKey", 0}, {"assessment", Json{{"id", projectId}}}}));
  // The options are stored as JSON text in one string, not as a nested array, and the order key 1
  // puts this field after the cost field at 0.
  store.put(kCustomFieldCollection, "demo-pm-field-trade",
            routes::stamped(Json{{"id", "demo-pm-field-trade"}, {"name", "Trade"}, {"fieldType", "MULTI_SELECT"},
                                 {"options", trade.dump()}, {"orderKey", 1}, {"assessment", Json{{"id", projectId}}}}));

  // Stored under names with their extensions: the preview tells a file's kind by its key.
  const Json scope = storeProjectFileBytes(server, projectId, "demo-pm-scope-file", "scope-of-works.md",
                                           "# Scope of works\n\n- Roof tiles\n- Gutters\n- Kitchen ceiling\n", "text/markdown");
  // The tiles cost equals the value the tiles task holds in its cost field, 1840.5, and the
  // scaffold cost the price in the change order, 950; change them together.
  const Json budget = storeProjectFileBytes(server, projectId, "demo-pm-budget-file", "budget.csv",
                                            "item,cost\nTiles,1840.50\nScaffold,950.00\n", "text/csv");
  store.put("assessment-files", "demo-pm-file-scope",
            routes::stamped(Json{{"id", "demo-pm-file-scope"}, {"name", "Scope of works.md"}, {"file", scope},
                                 {"status", "SUCCEEDED"}, {"assessment", Json{{"id", projectId}}}}));
  store.put("assessment-files", "demo-pm-file-budget",
            routes::stamped(Json{{"id", "demo-pm-file-budget"}, {"name", "Budget.csv"}, {"file", budget},
                                 {"status", "SUCCEEDED"}, {"assessment", Json{{"id", projectId}}}}));
  seedProjectPreviewFiles(server, projectId);

  Json order = routes::stamped(Json{{"id", "demo-pm-change-order"},
                                    {"title", "Extra flashing and a second downpipe"},
                                    {"status", "ACCEPTED"},
                                    {"assessment", Json{{"id", projectId}}}});
  // The sides of a line follow its status: an added line has no source and no old values, a
  // removed one no new values. Cost is price times quantity, as in 60 x 1.5 = 90. Over the four
  // lines the old costs come to 1220 and the new to 1285, which is 65 more.
  order["changeOrder"] = Json{
      {"title", "Extra flashing and a second downpipe"},
      {"revision", 2},
      {"customerName", "Jordan Blake"},
      {"respondedAt", demoTimeAgo(1)},
      {"lineItems",
       Json::array({Json{{"sourceUID", "demo-pm-task-flashing"}, {"cloneUID", "demo-pm-co-flashing"},
                         {"name", "Chimney flashing"}, {"status", "CHANGED"}, {"oldUnitPrice", 180.0},
                         {"newUnitPrice", 240.0}, {"oldQuantity", 1.0}, {"newQuantity", 1.0}, {"oldCost", 180.0},
                         {"newCost", 240.0}},
                    Json{{"sourceUID", ""}, {"cloneUID", "demo-pm-co-downpipe"}, {"name", "Second downpipe"},
                         {"status", "ADDED"}, {"newUnitPrice", 95.0}, {"newQuantity", 1.0}, {"newCost", 95.0}},
                    Json{{"sourceUID", "demo-pm-task-scaffold"}, {"cloneUID", "demo-pm-co-scaffold"},
                         {"name", "Scaffolding"}, {"status", "UNCHANGED"}, {"oldUnitPrice", 950.0},
                         {"newUnitPrice", 950.0}, {"oldQuantity", 1.0}, {"newQuantity", 1.0}, {"oldCost", 950.0},
                         {"newCost", 950.0}},
                    Json{{"sourceUID", "demo-pm-task-insurer"}, {"cloneUID", "demo-pm-co-insurer"},
                         {"name", "Call the insurer about the excess"}, {"status", "REMOVED"}, {"oldUnitPrice", 60.0},
                         {"oldQuantity", 1.5}, {"oldCost", 90.0}}})}};
  store.put("customer-quotes", "demo-pm-change-order", order);

  Json ceiling = routes::stamped(Json{{"id", "demo-pm-change-order-ceiling"},
                                      {"title", "Kitchen ceiling scope"},
                                      {"status", "ACCEPTED"},
                                      {"assessment", Json{{"id", projectId}}}});
  // Lines here also come without unit prices: the plaster goes from quantity 2 to 3 and from 1100
  // to 1650, which is 550 each, and the moisture line has costs alone. The batts are 18.5 x 24 =
  // 444 and the paint 32 x 12.5 = 400. The old costs total 1620, the new 2214.
  ceiling["changeOrder"] = Json{
      {"title", "Kitchen ceiling scope"},
      {"revision", 3},
      {"customerName", "Jordan Blake"},
      {"respondedAt", demoTimeAgo(3)},
      {"lineItems",
       Json::array({Json{{"sourceUID", ""}, {"cloneUID", "demo-pm-co-batts"}, {"name", "Ceiling insulation batts"},
                         {"status", "ADDED"}, {"newUnitPrice", 18.5}, {"newQuantity", 24.0}, {"newCost", 444.0}},
                    Json{{"sourceUID", "demo-pm-task-paint"}, {"cloneUID", "demo-pm-co-paint"},
                         {"name", "Repaint the ceiling"}, {"status", "REMOVED"}, {"oldUnitPrice", 32.0},
                         {"oldQuantity", 12.5}, {"oldCost", 400.0}},
                    Json{{"sourceUID", "demo-pm-task-plaster"}, {"cloneUID", "demo-pm-co-plaster"},
                         {"name", "Patch, sand and seal the plaster"}, {"status", "CHANGED"}, {"oldQuantity", 2.0},
                         {"newQuantity", 3.0}, {"oldCost", 1100.0}, {"newCost", 1650.0}},
                    Json{{"sourceUID", "demo-pm-task-moisture"}, {"cloneUID", "demo-pm-co-moisture"},
                         {"name", "Log moisture readings"}, {"status", "UNCHANGED"}, {"oldCost", 120.0},
                         {"newCost", 120.0}}})}};
  store.put("customer-quotes", "demo-pm-change-order-ceiling", ceiling);
}

// A small project whose four tasks are done, approved, under way and not started.
void seedKitchenProject(DocumentStore& store, const std::string& demoId) {
  // These rows need just an id, a name and a status, so they do not go through demoIssueDoc; the
  // tasks get no dates, parent or priority.
  const struct {
    const char* id;
    const char* name;
    const char* status;
  } tasks[] = {{"demo-pm-kitchen-strip", "Strip the old cabinets", "SUCCEEDED"},
               {"demo-pm-kitchen-plumb", "Move the sink plumbing", "APPROVED"},
               {"demo-pm-kitchen-bench", "Template the benchtop", "IN_PROGRESS"},
               {"demo-pm-kitchen-tiles", "Tile the splashback", "NOT_STARTED"}};
  long long key = 0;
  for (const auto& task : tasks) {
    // The key is raised while the record is built, giving 1000 to 4000 in table order. The project
    // id is written out here and must match the one seedDemoProjects creates.
    Json doc = routes::stamped(Json{{"id", task.id},
                                    {"name", task.name},
                                    {"lineItemType", "TASK"},
                                    {"status", task.status},
                                    {"assessment", Json{{"id", "demo-pm-kitchen"}}},
                                    {"createdBy", Json{{"id", demoId}}},
                                    {"orderKey", key += 1000},
                                    {"assignedUser", Json::array({Json{{"id", demoId}}})},
                                    {"messages", Json::array()},
                                    {"attachments", Json::array()}});
    store.put(kIssueCollection, task.id, doc);
  }
}

}  // namespace

// Runs in two modes, told apart by the first project alone: when it is stored, at most the further
// issue content is added; otherwise everything is built. Later steps rely on earlier ones, so
// their order must stay.
void seedDemoProjects(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  const std::string demoId = user.value("id", std::string());
  // Without an id the owner roles and references would point at nobody, so nothing is seeded.
  if (demoId.empty()) return;
  const std::string company = demoOwnedCompany(store, demoId);
  // Runs before the check below, so an older data folder can also gain the third colleague.
  const std::string site = thirdColleague(store, company, demoId);
  if (store.get("assessments", "demo-pm-harbour")) {
    // A data folder seeded before the further fields existed gets them once.
    if (!store.get(kCustomFieldCollection, "demo-pm-field-contact")) seedDemoIssueContent(server, "demo-pm-harbour", demoId);
    // Returning here keeps whatever was changed in the projects since they were seeded.
    return;
  }

  const Json first = demoProject(store, "demo-pm-harbour", "Harbour Street restoration",
                             "Storm repairs to the roof, gutters and kitchen ceiling of 14 Harbour Street.", "IN_PROGRESS",
                             demoId, 0.1);
  // demoProject takes no slug, so the record is stored a second time under the same id. first
  // stays without it and serves below as the target of the roles.
  Json slugged = first;
  slugged["slug"] = "harbour-reno";
  store.put("assessments", "demo-pm-harbour", slugged);
  // The last number is the age of the update: 2 days ago, hence created 22 days ago. The star is
  // the default; the kitchen and fence projects below pass false.
  demoProject(store, "demo-pm-office", "Office fit-out", "New partition walls and lighting for the Bay Road office.",
          "NOT_STARTED", demoId, 2);
  demoProject(store, "demo-pm-archive", "Warehouse claim 2025", "Closed flood claim, kept for reference.", "ARCHIVED",
          demoId, 40);
  demoProject(store, "demo-pm-kitchen", "Elm Court kitchen", "Cabinets, benchtop and splashback after the water leak.",
          "IN_PROGRESS", demoId, 6, false);
  demoProject(store, "demo-pm-fence", "Boundary fence repair", "", "BACKLOG", demoId, 12, false);
  seedKitchenProject(store, demoId);
  // The colleagues work on the first project too, one in each of the other roles.
  const std::pair<std::string, const char*> team[] = {
      {"demo-user-admin", "ADMIN"}, {"demo-user-manager", "MANAGER"}, {site, "VIEWER"}};
  for (const auto& [colleague, word] : team) {
    Json role = routes::newRole(Json{{"id", colleague}}, word, "ASSESSMENT", "assessment", routes::refTo(first));
    store.put(kDemoProjectRoles, role["id"].get<std::string>(), role);
  }
  seedDemoIssues(server, "demo-pm-harbour", demoId, site);
  seedFieldsFilesAndChangeOrder(server, "demo-pm-harbour");
  seedDemoIssueContent(server, "demo-pm-harbour", demoId);
  // The ids are those stored above and fill the placeholders of the route: id in this one, id and
  // issueId in the next.
  noteDemoRoute(store, "/vorta/projects/:id", Json{{"id", "demo-pm-harbour"}});
  noteDemoRoute(store, "/vorta/projects/:id/issues/:issueId",
                Json{{"id", "demo-pm-harbour"}, {"issueId", "demo-pm-task-tiles"}});
}

}  // namespace standin
