/*
 * Seeds four voice records for one user, in different states of processing, each with a generated
 * audio clip behind it. For each record storedClip first puts the audio in the object store and
 * returns its description, which is embedded as "file"; putRecord then adds the shared fields and
 * the owner and stores the record. The site visit record goes in first and marks the work as done
 * for later calls.
 */
#include "tools/standin/demo_seed.h"
#include "tools/standin/demo_wav.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

constexpr const char* kRecordsBucket = "kestrova-files";

// Needs a string "id" in `user`, which becomes part of the object key. The description returned is
// not stored here; it lives on inside the record that embeds it.
Json storedClip(StandinServer& server, const Json& user, const std::string& uuid, double seconds, double hertz) {
  const std::string key = "files/" + user["id"].get<std::string>() + "/records/" + uuid + ".wav";
  const std::string bytes = generatedDemoClip(seconds, hertz);
  server.objects().put(kRecordsBucket, key, bytes);
  return routes::stamped(Json{{"id", "obj-" + uuid},
                              {"bucket", kRecordsBucket},
                              {"key", key},
                              {"contentType", "audio/wav"},
                              {"size", bytes.size()}});
}

// Works on its own copy of `record`, which must already have its id, as both the owner role and
// the store key are taken from it. The role is kept inside the record and not in a collection of
// its own.
void putRecord(StandinServer& server, const Json& user, Json record, const std::string& createdAt) {
  record["kind"] = "voice-record";
  record["createdAt"] = createdAt;
  record["userRoles"] = Json::array({routes::newRole(user, "OWNER", "ASSESSMENTFILE", "file", routes::refTo(record))});
  server.store().put("assessment-files", record["id"].get<std::string>(), record);
}

}  // namespace

// The demo account's voice records: one summarised with its mind map and transcript, one whose
// processing failed, one without a name and one the service is still processing; each with a short
// clip in the stand-in's storage.
void seedDemoRecords(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  if (store.get("assessment-files", "demo-record-site-visit")) return;
  // Each segment starts where the one before it ends, and the last ends at 12.0, the same as
  // durationSec and the length of the clip. Change these together.
  const Json transcript{
      {"segments",
       Json::array({Json{{"speakerId", 1}, {"start", 0.0}, {"end", 4.2}, {"text", "The north valley has two cracked tiles and the flashing is lifting."}},
                    Json{{"speakerId", 2}, {"start", 4.2}, {"end", 7.9}, {"text", "Is the water getting into the ceiling below?"}},
                    Json{{"speakerId", 1}, {"start", 7.9}, {"end", 12.0}, {"text", "Yes, there is a stain over the hallway, about half a metre wide."}}})},
      {"speakerCount", 2},
      {"durationSec", 12.0}};
  // transcriptJson holds the transcript as JSON text, not as a nested object, so a reader has to
  // parse it again. The mind map is in Mermaid syntax, where indentation sets the parent of each
  // node, so the spaces in that string matter.
  Json completed{{"id", "demo-record-site-visit"},
                 {"name", "Site visit - 12 Harbour Street"},
                 {"status", "SUCCEEDED"},
                 {"durationSec", 12.0},
                 {"speakerCount", 2},
                 {"transcriptJson", transcript.dump()},
                 {"summary", "## Summary\n\n- Two cracked tiles in the north valley; the flashing is lifting.\n"
                             "- Water reaches the ceiling: a stain about half a metre wide over the hallway.\n\n"
                             "## Next steps\n\n- Replace the tiles and re-seat the flashing.\n- Inspect the ceiling lining."},
                 {"mindmap", "mindmap\n  root((Site visit))\n    Roof\n      Cracked tiles\n      Lifting flashing\n"
                             "    Interior\n      Hallway stain\n    Actions\n      Replace tiles\n      Inspect ceiling"},
                 {"file", storedClip(server, user, "5d0c7a42-site-visit", 12.0, 220.0)}};
  putRecord(server, user, completed, "2025-03-05T09:15:00Z");
  // A failed record has an errorMessage in place of a summary and transcript, but still has its
  // clip.
  Json failed{{"id", "demo-record-failed"},
              {"name", "Garage inspection"},
              {"status", "ERRORED"},
              {"errorMessage", "The audio could not be transcribed: no speech was found."},
              {"durationSec", 3.0},
              {"file", storedClip(server, user, "8b1e2f90-garage", 3.0, 330.0)}};
  putRecord(server, user, failed, "2025-03-04T15:40:00Z");
  // Has a summary but no transcript or mind map, so SUCCEEDED does not promise that all three are
  // there.
  Json unnamed{{"id", "demo-record-unnamed"},
               {"name", "Voice Recording"},
               {"status", "SUCCEEDED"},
               {"durationSec", 2.0},
               {"summary", "A short note about the gutter on the east side."},
               {"file", storedClip(server, user, "c4a97d13-quick-note", 2.0, 262.0)}};
  putRecord(server, user, unnamed, "2025-03-03T11:05:00Z");
  // Still with the service: the first listings move it on until it is summarised.
  Json processing{{"id", "demo-record-processing"},
                  {"name", "Kitchen water damage"},
                  {"status", "QUEUED"},
                  {"durationSec", 4.0},
                  {"file", storedClip(server, user, "e2f4a611-kitchen", 4.0, 196.0)}};
  putRecord(server, user, processing, "2025-03-06T08:20:00Z");
  // The transcript waits in a separate collection under the record's id, so the record shows none
  // while it is queued. Its shape differs from the finished one: segments use "speaker", not
  // "speakerId", and have no end time.
  store.put("record-sent-transcripts", "demo-record-processing",
            Json{{"transcript", Json{{"segments", Json::array({Json{{"speaker", 1}, {"start", 0.0}, {"text", "Water is pooling under the sink."}},
                                                               Json{{"speaker", 2}, {"start", 2.1}, {"text", "The cabinet base has swollen."}}})},
                                     {"durationSec", 4.0}}}});
  // The recordId is the name given to storedClip for the site visit, not the record's own id, so
  // the two strings must stay equal.
  noteDemoRoute(store, "/records/:recordId", Json{{"recordId", "5d0c7a42-site-visit"}});
}

}  // namespace standin
