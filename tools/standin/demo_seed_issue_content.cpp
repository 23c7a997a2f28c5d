/*
 * Gives a demo project four custom fields and fills two of its tasks with values for them, adding
 * a comment and files to the first. The fields are stored first, then each task is fetched,
 * changed and put back; a task that isn't in the store is skipped. Field values hang together by
 * id: a task's values are keyed by field id, and a stage value is the id of an option. Fields are
 * overwritten on each call but comments and files are appended, so this should run once per store.
 */
#include <cstdint>
#include <vector>

#include "tools/standin/demo_png.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/demo_seed_dashboard.h"
#include "tools/standin/demo_seed_projects.h"
#include "tools/standin/pm_records.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

// The project goes in as a reference under "assessment", and orderKey gives the field its place
// among the project's fields.
Json demoFieldDoc(const char* id, const char* name, const char* type, int orderKey, const std::string& projectId) {
  return routes::stamped(
      Json{{"id", id}, {"name", name}, {"fieldType", type}, {"orderKey", orderKey}, {"assessment", Json{{"id", projectId}}}});
}

// A small roof photo: sky over terracotta rows.
std::string demoRoofPhoto() {
  const int w = 48, h = 32;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t at = static_cast<std::size_t>((y * w + x) * 3);
      const bool sky = y < 10;
      const bool groove = !sky && (y % 6 == 0 || (x + (y / 6) * 4) % 8 == 0);
      // Sky is tested first, then groove, and what is left is the tile colour; the three channels
      // must use the same order.
      rgb[at] = sky ? 150 : groove ? 120 : 196;
      rgb[at + 1] = sky ? 196 : groove ? 60 : 92;
      rgb[at + 2] = sky ? 235 : groove ? 40 : 58;
    }
  }
  return encodeRgbPng(w, h, rgb);
}

}  // namespace

void seedDemoIssueContent(StandinServer& server, const std::string& projectId, const std::string& demoId) {
  DocumentStore& store = server.store();
  // The ids are what tasks store, so a label can change without touching the tasks.
  const Json stages = Json::array({Json{{"id", "demo-pm-stage-strip"}, {"label", "Strip out"}},
                                   Json{{"id", "demo-pm-stage-repair"}, {"label", "Repair"}},
                                   Json{{"id", "demo-pm-stage-finish"}, {"label", "Finish"}}});
  store.put(kCustomFieldCollection, "demo-pm-field-contact",
            demoFieldDoc("demo-pm-field-contact", "Site contact", "TEXT", 2, projectId));
  store.put(kCustomFieldCollection, "demo-pm-field-visit", demoFieldDoc("demo-pm-field-visit", "Site visit", "DATE", 3, projectId));
  Json stage = demoFieldDoc("demo-pm-field-stage", "Stage", "SINGLE_SELECT", 4, projectId);
  // The options are kept as JSON text inside the record, not as a nested array, so a reader has to
  // parse them.
  stage["options"] = stages.dump();
  store.put(kCustomFieldCollection, "demo-pm-field-stage", stage);
  store.put(kCustomFieldCollection, "demo-pm-field-crew", demoFieldDoc("demo-pm-field-crew", "Crew", "PEOPLE", 5, projectId));

  // The tiles task: every kind of value, a stage whose option was removed and a crew member who
  // left the project; a second comment and two more files.
  if (auto tiles = store.get(kIssueCollection, "demo-pm-task-tiles")) {
    // The shape follows the field's type: a number, text, a time-stamp, an option id, or an array
    // of ids. demoTimeAgo counts back from now, so -2 puts the visit two days ahead.
    Json fields{{"demo-pm-field-cost", 1840.5},
                {"demo-pm-field-contact", "Dana at Terracotta Supplies"},
                {"demo-pm-field-visit", demoTimeAgo(-2)},
                {"demo-pm-field-stage", "demo-pm-stage-removed"},
                {"demo-pm-field-trade", Json::array({"roofer"})},
                {"demo-pm-field-crew", Json::array({demoId, "demo-user-former"})}};
    (*tiles)["customFieldValues"] = Json{{"v", 1}, {"fields", fields}}.dump();
    // Starts from the comments already there, or from an empty array when the task has none, so
    // that nothing is lost when the key is written back.
    Json messages = tiles->value("messages", Json::array());
    Json reply = routes::stamped(Json{{"id", "demo-pm-comment-reply"},
                                      {"content", "Thanks. I'll collect them on the way to site.\nScaffold is up Wednesday."},
                                      {"sender", "Demo Assessor"},
                                      {"user", Json{{"id", demoId}}}});
    // Set after stamped(), so this time stands: 0.05 days is 72 minutes ago, which makes the reply
    // look older than the seeding.
    reply["createdAt"] = demoTimeAgo(0.05);
    messages.push_back(reply);
    (*tiles)["messages"] = messages;
    Json attachments = tiles->value("attachments", Json::array());
    // The survey is read from a file and may be unavailable; then the report is left out and the
    // photo is still attached.
    if (const auto survey = readDemoFile("building_survey.pdf")) {
      const Json pdf = storeDemoBytes(server, "demo-pm-roof-report", *survey, "application/pdf");
      attachments.push_back(routes::stamped(Json{{"id", "demo-pm-attachment-report"},
                                                 {"name", "Roof report.pdf"},
                                                 {"file", pdf},
                                                 {"status", "SUCCEEDED"}}));
    }
    const Json photo = storeDemoBytes(server, "demo-pm-roof-photo", demoRoofPhoto(), "image/png");
    attachments.push_back(routes::stamped(
        Json{{"id", "demo-pm-attachment-photo"}, {"name", "Roof photo.png"}, {"file", photo}, {"status", "SUCCEEDED"}}));
    (*tiles)["attachments"] = attachments;
    // One put stores the values, comments and attachments together.
    store.put(kIssueCollection, "demo-pm-task-tiles", *tiles);
  }
  // The flashing task: a whole-number cost, a known stage, two trades and a crew.
  if (auto flashing = store.get(kIssueCollection, "demo-pm-task-flashing")) {
    // The stage id is one of the options above. Crew and trade stay arrays even with a single
    // entry.
    Json fields{{"demo-pm-field-cost", 7},
                {"demo-pm-field-stage", "demo-pm-stage-repair"},
                {"demo-pm-field-trade", Json::array({"roofer", "painter"})},
                {"demo-pm-field-crew", Json::array({"demo-user-admin"})}};
    (*flashing)["customFieldValues"] = Json{{"v", 1}, {"fields", fields}}.dump();
    store.put(kIssueCollection, "demo-pm-task-flashing", *flashing);
  }
}

}  // namespace standin
