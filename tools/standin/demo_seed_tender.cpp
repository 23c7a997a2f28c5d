/*
 * Seeds a complete tender assessment together with a library folder and voice records that belong
 * to the account rather than to the tender. Demo files are read from disk and stored under the
 * hash of their content, and the resulting object record is then embedded in the file record that
 * shows it. Text that processing would otherwise yield, such as summaries, a transcript and a
 * message preview, is written directly. The assessment record goes in first and also marks the
 * seed as done, so a later run stops at once. Demo files that cannot be read are passed over and
 * the rest is still seeded.
 */
#include "tools/standin/demo_seed.h"
#include "tools/standin/processing_simulation.h"
#include "tools/standin/route_support.h"
#include "tools/standin/srp_verifier.h"

namespace standin {

namespace {

constexpr const char* kTenderBucket = "kestrova-files";
constexpr const char* kTenderId = "demo-tender";

// The id is used as the key of both the file record and its summary, and with "obj-" in front as
// the id of the stored object.
struct DemoDocument {
  const char* id;
  const char* fileName;  // in tools/standin/demo
  const char* shownName;
  const char* contentType;
  const char* summary;
};

// Some of these ids are used elsewhere: seedDemoTenderDocuments looks up demo-tender-meeting and
// demo-tender-photo, and the message preview is keyed by demo-tender-email. Renaming one here
// breaks that link. The order of the rows is also the order of the list in the combined summary.
const DemoDocument kTenderDocuments[] = {
    {"demo-tender-plans", "tender_plans.pdf", "Tender drawings.pdf", "application/pdf",
     "Three sheets: the site plan, the roof plan (640 m² at 15°) and the north and east elevations."},
    {"demo-tender-rates", "schedule_of_rates.xlsx", "Schedule of rates.xlsx",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
     "Rates for roof sheeting, ridge capping, gutters and the cladding repaint."},
    {"demo-tender-legacy", "legacy_rates.xls", "Legacy price list.xls", "application/vnd.ms-excel",
     "The supplier's older price list."},
    {"demo-tender-quantities", "quantities.csv", "Quantities.csv", "text/csv",
     "Measured quantities of sheeting, capping and gutters."},
    {"demo-tender-notes", "roofing_notes.docx", "Roofing notes.docx",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
     "The roofing requirements: 0.48 BMT corrugated steel, matching gutters, access from the north gate."},
    {"demo-tender-meeting", "site_meeting.md", "Site meeting.md", "text/markdown",
     "Notes of the site meeting: access, scaffolding and working hours."},
    {"demo-tender-email", "client_email.msg", "Client e-mail.msg", "application/vnd.ms-outlook",
     "The client's e-mail with the drawings; pricing is due by Friday."},
    {"demo-tender-photo", "roof_photo.jpg", "Roof photo.jpg", "image/jpeg", "A photo of the existing roof."},
    {"demo-tender-walkthrough", "site_walkthrough.m4a", "Site walkthrough.m4a", "audio/mp4",
     "A short recording of the site walkthrough."},
};

// Stores the bytes under their content address with the stored-object record that names them.
std::optional<Json> storeDemoDocument(StandinServer& server, const std::string& objectId, const std::string& fileName,
                                      const std::string& contentType) {
  const std::optional<std::string> bytes = readDemoFile(fileName);
  // Leaves before anything is written, so an object record is not made for bytes that are missing.
  // Callers test the result and skip the record that would have embedded it.
  if (!bytes) return std::nullopt;
  const std::string digest = toHex(sha256(*bytes));
  // Equal bytes give an equal key. The walkthrough recording is stored twice below, as
  // obj-demo-tender-walkthrough and as obj-demo-record: two object records that point to one key.
  const std::string key = "content/sha256/" + digest;
  server.objects().put(kTenderBucket, key, *bytes);
  Json object = routes::stamped(Json{{"id", objectId},
                                     {"bucket", kTenderBucket},
                                     {"key", key},
                                     {"contentType", contentType},
                                     {"size", bytes->size()},
                                     {"fileHash", digest}});
  server.store().put("s3-objects", objectId, object);
  return object;
}

// Wraps a single owner role in an array, the form in which library files and voice records carry
// their roles inside the record. The tender's own role is stored in a collection of its own
// instead.
Json ownerRoleOf(const Json& user, const Json& file) {
  return Json::array({routes::newRole(user, "OWNER", "ASSESSMENTFILE", "file", routes::refTo(file))});
}

}  // namespace

// "demo-tender": a document assessment with one document of each kind the viewers read, all
// indexed and summarised, plus a library folder of three files and two voice records (one
// transcribed) for the pickers.
void seedDemoTender(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  // The assessment stands for the whole seed. Once it is stored nothing below runs again, so an
  // entry added to this function shows up in a data folder that has no demo tender yet.
  if (store.get("assessments", kTenderId)) return;
  const Json assessment = routes::stamped(Json{{"id", kTenderId},
                                               {"name", "Harbour View Apartments - roof replacement tender"},
                                               {"category", "TENDERASSESSMENT"},
                                               {"status", "NOT_STARTED"}});
  store.put("assessments", kTenderId, assessment);
  const Json role = routes::newRole(user, "OWNER", "ASSESSMENT", "assessment", Json{{"id", kTenderId}});
  store.put("assessment-user-roles", role["id"].get<std::string>(), role);

  std::string summary = "## Documents\n\n";
  for (const DemoDocument& document : kTenderDocuments) {
    const auto object = storeDemoDocument(server, std::string("obj-") + document.id, document.fileName,
                                          document.contentType);
    // A skipped document also gets no summary and no line in the combined text, so the three stay
    // in step.
    if (!object) continue;
    // The object record is copied into the file, not referred to by id. Whoever changes the stored
    // object later has to update both places, as seedDemoTenderDocuments does for the meeting
    // notes.
    Json file = routes::stamped(Json{{"id", document.id},
                                     {"name", document.shownName},
                                     {"status", "SUCCEEDED"},
                                     {"isChecked", std::string(document.contentType) == "image/jpeg"},
                                     {"file", *object},
                                     {"assessment", Json{{"id", kTenderId}}}});
    // A fixed count that is right for the one PDF in the table, whose summary names three sheets.
    // Another PDF with a different length would need its own number.
    if (std::string(document.contentType) == "application/pdf") file["totalPages"] = 3;
    store.put("assessment-files", document.id, file);
    store.put(ProcessingSimulation::kFileSummaries, document.id,
              Json{{"id", document.id}, {"assessment", Json{{"id", kTenderId}}}, {"summary", document.summary}});
    // Adds one Markdown bullet, for example "- **Quantities.csv**: Measured quantities of
    // sheeting, capping and gutters."
    summary += std::string("- **") + document.shownName + "**: " + document.summary + "\n";
  }
  // Stored after the loop, when the text holds a bullet for each document that was read.
  store.put("assessment-summaries", kTenderId, Json{{"id", kTenderId}, {"summary", summary}});
  // The key equals the id of the e-mail's file record, which is what ties the preview to it.
  store.put("msg-previews", "demo-tender-email",
            Json{{"id", "demo-tender-email"},
                 {"subject", "Harbour View roof tender"},
                 {"from", "Dana Reid <dana@example.com>"},
                 {"to", "Tenders <tenders@example.com>"},
                 {"date", "2025-03-06T09:12:00Z"},
                 {"body", "Please find the drawings attached. Pricing is due by Friday.\n\nDana"},
                 {"bodyFormat", "text"},
                 {"attachments", Json::array({Json{{"name", "Tender drawings.pdf"},
                                                   {"contentType", "application/pdf"},
                                                   {"size", 1373}}})}});

  const std::pair<const char*, const char*> library[] = {{"demo-library-rates", "library_rates_2025.csv"},
                                                         {"demo-library-terms", "library_terms.md"},
                                                         {"demo-library-checklist", "library_checklist.md"}};
  for (const auto& [id, fileName] : library) {
    const std::string name = fileName;
    // The type is chosen by the file ending, and whatever is not .csv counts as Markdown. A
    // library file of a third kind needs a case here.
    const auto object = storeDemoDocument(server, std::string("obj-") + id, fileName,
                                          name.ends_with(".csv") ? "text/csv" : "text/markdown");
    if (!object) continue;
    // Dropping 8 characters removes the "library_" prefix, so library_terms.md is shown as
    // terms.md. A file name without that prefix would lose part of its real name. These files name
    // no assessment; the path groups them in one folder.
    Json file = routes::stamped(Json{{"id", id}, {"name", name.substr(8)}, {"path", "Tender library"},
                                     {"status", "SUCCEEDED"}, {"file", *object}});
    // Added in a second step because the role refers back to the file, which must exist with its
    // id first.
    file["userRoles"] = ownerRoleOf(user, file);
    store.put("assessment-files", id, file);
  }

  // The recording is stored once and both records below embed the same object. If it cannot be
  // read, neither record is made and the share link is not noted.
  const auto audio = storeDemoDocument(server, "obj-demo-record", "site_walkthrough.m4a", "audio/mp4");
  if (audio) {
    Json transcribed = routes::stamped(Json{{"id", "demo-record-transcribed"},
                                            {"name", "Roof inspection.m4a"},
                                            {"kind", "voice-record"},
                                            {"file", *audio},
                                            {"transcriptJson", R"({"segments":[{"speaker":0,"text":"Ridge capping is loose along the north side."}]})"},
                                            {"summary", "Loose ridge capping on the north side; gutters blocked."}});
    // Set after stamping so that the fixed date stands. With it the two records keep a known
    // order, this one a day before the raw one.
    transcribed["createdAt"] = "2025-03-05T08:30:00Z";
    transcribed["userRoles"] = ownerRoleOf(user, transcribed);
    store.put("assessment-files", "demo-record-transcribed", transcribed);
    // Has neither a transcript nor a summary, which gives the pickers a record in its
    // untranscribed state.
    Json raw = routes::stamped(Json{{"id", "demo-record-raw"}, {"name", "Quick note.m4a"}, {"kind", "voice-record"}, {"file", *audio}});
    raw["createdAt"] = "2025-03-06T16:00:00Z";
    raw["userRoles"] = ownerRoleOf(user, raw);
    store.put("assessment-files", "demo-record-raw", raw);
    // An in-app share link to a demo record, for the screen tour.
    noteDemoRoute(store, "/s/:ref", Json{{"ref", "record_demo-record-transcribed"}});
  }
  noteDemoRoute(store, "/assessments/tender/:id", Json{{"id", kTenderId}});
}

}  // namespace standin
