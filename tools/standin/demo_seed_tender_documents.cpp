/*
 * Completes the demo tender with content that depends on the running server or on files seeded
 * earlier. It needs the records of seedDemoTender and does nothing when the meeting notes are not
 * among them. The notes are generated, stored under their hash and swapped into the existing file
 * record, while the roof photo is added once and the message preview is written on each call.
 */
#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"
#include "tools/standin/srp_verifier.h"

namespace standin {

namespace {

constexpr const char* kDocumentsBucket = "kestrova-files";
// Must equal the id of the assessment that seedDemoTender creates, since the roof photo is
// attached through it.
constexpr const char* kDocumentsTender = "demo-tender";
constexpr const char* kMeetingFile = "demo-tender-meeting";
// The meeting notes embed this id in their picture link, so the image record has to be stored
// under the same one.
constexpr const char* kRoofPhoto = "demo-tender-roof-photo";

// The text shows three ways of naming a picture: by the id of an assessment image, by a full
// address on this server, and by a relative path.
std::string meetingNotes(const std::string& baseUrl) {
  return "# Site meeting\n\n"
         "Held on site with the strata manager and the roofing supervisor.\n\n"
         "## Agreed\n\n"
         "- Access from the **north gate**\n"
         "- Scaffolding on the east side\n"
         "- Work hours `7:00` to `17:00`\n\n"
         "> The lift may not be used for materials.\n\n"
         "## Existing roof\n\n"
         "![Roof](assessment-image:" + std::string(kRoofPhoto) + "#600x400)\n\n"
         "## Rates by trade\n\n"
         "![Rates chart](" + baseUrl + "/demo-pictures/chart.png)\n\n"
         "## Sketch from the meeting\n\n"
         "![Sketch](images/sketch.png)\n";
}

}  // namespace

// The pictures and the message preview of the demo document assessment's viewers. The meeting
// notes name the stand-in's own address, so they are written once the port is bound, on every
// start.
void seedDemoTenderDocuments(StandinServer& server) {
  DocumentStore& store = server.store();
  // A copy of the record, so the change made to it below takes effect when it is put back.
  auto meeting = store.get("assessment-files", kMeetingFile);
  if (!meeting) return;
  const std::string notes = meetingNotes(server.baseUrl());
  // The address is part of the text, so a start on another port gives another hash and key. The
  // size and hash in the object record are taken from the same text and so match the stored bytes.
  const std::string digest = toHex(sha256(notes));
  const std::string key = "content/sha256/" + digest;
  server.objects().put(kDocumentsBucket, key, notes);
  Json object = routes::stamped(Json{{"id", std::string("obj-") + kMeetingFile},
                                     {"bucket", kDocumentsBucket},
                                     {"key", key},
                                     {"contentType", "text/markdown"},
                                     {"size", notes.size()},
                                     {"fileHash", digest}});
  // The id is the one seedDemoTender gave the original notes, so this record takes the place of
  // the old one. The file record holds its own copy of the object and is therefore updated as
  // well.
  store.put("s3-objects", object["id"].get<std::string>(), object);
  (*meeting)["file"] = object;
  store.put("assessment-files", kMeetingFile, *meeting);

  if (!store.get("assessment-images", kRoofPhoto)) {
    // Reuses the stored object of the tender's photo file, so no bytes are written. If that file
    // was skipped during seeding, no image record is made.
    if (auto photoFile = store.get("assessment-files", "demo-tender-photo"); photoFile && photoFile->contains("file")) {
      store.put("assessment-images", kRoofPhoto,
                routes::stamped(Json{{"id", kRoofPhoto},
                                     {"name", "Existing roof"},
                                     {"isChecked", false},
                                     {"status", "SUCCEEDED"},
                                     {"image", (*photoFile)["file"]},
                                     {"assessment", Json{{"id", kDocumentsTender}}}}));
    }
  }

  // Uses the same key as the shorter preview from seedDemoTender, but with a Markdown body, a cc
  // line and three attachments. It sits outside the check above, so a folder seeded earlier
  // receives this text too.
  store.put("msg-previews", "demo-tender-email",
            Json{{"id", "demo-tender-email"},
                 {"subject", "Harbour View roof tender"},
                 {"from", "Dana Reid <dana@example.com>"},
                 {"to", "Tenders <tenders@example.com>"},
                 {"cc", "Strata Office <office@example.com>"},
                 {"date", "2025-03-06T09:12:00Z"},
                 {"body", "Hello,\n\nPlease find the tender documents attached:\n\n"
                          "- **Drawings** of the site, roof and elevations\n"
                          "- the *schedule of rates* to be priced\n"
                          "- the roofing notes\n\n"
                          "Pricing is due by **Friday**.\n\nRegards,\nDana"},
                 {"bodyFormat", "markdown"},
                 {"attachments", Json::array({Json{{"name", "Tender drawings.pdf"}, {"contentType", "application/pdf"}, {"size", 1373}},
                                              Json{{"name", "Schedule of rates.xlsx"},
                                                   {"contentType", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
                                                   {"size", 48213}},
                                              Json{{"name", "Roofing notes.docx"},
                                                   {"contentType", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
                                                   {"size", 2411724}}})}});
}

}  // namespace standin
