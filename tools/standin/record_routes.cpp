#include <cctype>
#include <set>

#include "tools/standin/json_reader.h"
#include "tools/standin/processing_simulation.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

// Voice records are file records marked "kind": "voice-record", so that assessments can take them
// in as documents.
constexpr const char* kRecordFiles = "assessment-files";
// The on-device transcript each summarise request brought, by record id.
constexpr const char* kSentTranscripts = "record-sent-transcripts";

// The speaker-labelled transcript the service stores: the sent segments with the speaker numbers
// they were sent with (the recorder's "Speaker 1" stays speaker 1) and an end where the next one
// starts.
Json diarizedTranscript(const Json& sent, double durationSec) {
  Json segments = Json::array();
  std::set<long long> speakers;
  const Json list = sent.is_object() && sent.contains("segments") && sent["segments"].is_array() ? sent["segments"] : Json::array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& s = list[i];
    if (!s.is_object()) continue;
    const long long speaker = s.value("speaker", 1LL);
    const double start = s.value("start", 0.0);
    const double end = i + 1 < list.size() && list[i + 1].is_object() ? list[i + 1].value("start", durationSec) : durationSec;
    speakers.insert(speaker);
    segments.push_back(Json{{"speakerId", speaker}, {"start", start}, {"end", end}, {"text", s.value("text", std::string())}});
  }
  if (segments.empty()) {
    segments.push_back(Json{{"speakerId", 1}, {"start", 0.0}, {"end", durationSec},
                            {"text", "Recording of " + std::to_string(static_cast<long long>(durationSec)) + " seconds."}});
    speakers.insert(1);
  }
  return Json{{"segments", std::move(segments)}, {"speakerCount", speakers.size()}, {"durationSec", durationSec}};
}

// One step of a record's processing: QUEUED -> SUMMARIZING -> SUCCEEDED with its summary, mind map
// and diarized transcript. Gives the record as it is after the step.
Json advanceRecord(DocumentStore& store, Json record) {
  const std::string status = record.value("status", std::string());
  const std::string id = record["id"].get<std::string>();
  if (status == "QUEUED") {
    record["status"] = "SUMMARIZING";
  } else if (status == "SUMMARIZING") {
    const double duration = record.value("durationSec", 0.0);
    const auto sent = store.get(kSentTranscripts, id);
    const Json transcript = diarizedTranscript(sent ? sent->value("transcript", Json()) : Json(), duration);
    std::string words;
    for (const Json& s : transcript["segments"]) words += (words.empty() ? "" : " ") + s.value("text", std::string());
    record["status"] = "SUCCEEDED";
    record["transcriptJson"] = transcript.dump();
    record["speakerCount"] = transcript["speakerCount"];
    record["summary"] = "## Summary\n\n" + std::to_string(transcript["segments"].size()) +
                        " passages recorded.\n\n- " + words.substr(0, 200);
    record["mindmap"] = "mindmap\n  root((Recording))\n    Findings\n    Actions";
  } else {
    return record;
  }
  store.put(kRecordFiles, id, record);
  return record;
}

// The stored audio's type by the key's extension (the recorder's recordings are M4A).
std::string audioContentType(const std::string& key) {
  const std::size_t dot = key.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : key.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "mp3") return "audio/mpeg";
  if (extension == "wav") return "audio/wav";
  if (extension == "flac") return "audio/flac";
  if (extension == "ogg" || extension == "oga" || extension == "opus") return "audio/ogg";
  if (extension == "aac") return "audio/aac";
  return "audio/mp4";
}

// Each role of a listed record names its person as the people lists show them: id, e-mail and names.
void presentRoleUsers(DocumentStore& store, Json& record) {
  if (!record.contains("userRoles") || !record["userRoles"].is_array()) return;
  for (Json& role : record["userRoles"]) {
    const std::string userId = refId(role, "user");
    if (userId.empty()) continue;
    const auto account = store.get("users", userId);
    if (!account) continue;
    Json user{{"id", userId}};
    for (const char* key : {"email", "firstName", "lastName"}) {
      if (account->contains(key)) user[key] = (*account)[key];
    }
    role["user"] = std::move(user);
  }
}

}  // namespace

void registerRecordRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  ObjectStore* objects = &server.objects();
  ProcessingSimulation* processing = &server.processing();

  server.addRoute("POST", "/go-api/records/summarize", RouteRule::caller(),
                  [store, objects](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    const auto body = objectBody(req, res);
    if (!body) return;
    const Json bucket = body->value("s3_bucket", Json());
    const Json key = body->value("s3_key_audio", Json());
    if (!bucket.is_string() || !key.is_string()) {
      return StandinServer::sendError(res, 400, "BAD_REQUEST", "s3_bucket and s3_key_audio are required");
    }
    // A caller summarises only audio stored under their own folder.
    const std::string callerAccount = callerId(*store, req);
    if (key.get<std::string>().rfind("files/" + callerAccount + "/", 0) != 0) {
      return StandinServer::sendError(res, 403, "FORBIDDEN", "The audio is not in the caller's folder");
    }
    // The upload's form names the user as well: it must be the caller.
    if (body->contains("user_uid")) {
      const Json& named = (*body)["user_uid"];
      if (!named.is_string()) return StandinServer::sendError(res, 400, "BAD_REQUEST", "user_uid must be a string");
      if (named.get<std::string>() != callerAccount) {
        return StandinServer::sendError(res, 403, "FORBIDDEN", "user_uid is not the caller");
      }
    }
    const auto audio = objects->get(bucket.get<std::string>(), key.get<std::string>());
    if (!audio) return StandinServer::sendError(res, 400, "BAD_REQUEST", "No audio object under that key");
    Json transcript;
    if (body->contains("transcript_json")) {
      const Json& text = (*body)["transcript_json"];
      if (!text.is_string()) return StandinServer::sendError(res, 400, "BAD_REQUEST", "transcript_json must be a string");
      transcript = parseJsonOrDiscarded(text.get<std::string>());
      if (transcript.is_discarded() || !transcript.is_object()) {
        return StandinServer::sendError(res, 400, "BAD_REQUEST", "transcript_json is not a JSON object");
      }
    }
    const Json caller = callerUser(*store, req);
    const std::string path = key.get<std::string>();
    Json record = stamped(Json{{"name", "Voice Recording"},
                               {"kind", "voice-record"},
                               {"status", "QUEUED"},
                               {"file", stamped(Json{{"bucket", bucket},
                                                     {"key", path},
                                                     {"contentType", audioContentType(path)},
                                                     {"size", audio->size()}})}});
    if (transcript.is_object() && transcript.contains("durationSec") && transcript["durationSec"].is_number()) {
      record["durationSec"] = transcript["durationSec"];
    }
    record["userRoles"] = Json::array({newRole(caller, "OWNER", "ASSESSMENTFILE", "file", refTo(record))});
    const std::string id = record["id"].get<std::string>();
    store->put(kRecordFiles, id, record);
    store->put(kSentTranscripts, id, Json{{"transcript", transcript}});
    StandinServer::sendJson(res, 200, Json{{"assessment_file_uid", id}});
  });

  // The caller's own voice records and those shared with the caller (a role of the caller's);
  // every listing moves the processing ones a step on while the simulation runs.
  server.addRoute("GET", "/go-api/user/records", RouteRule::caller(),
                  [store, processing](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    const std::string caller = callerId(*store, req);
    Json records = Json::array();
    for (auto& file : store->list(kRecordFiles)) {
      if (file.value("kind", std::string()) != "voice-record") continue;
      bool mine = false;
      if (file.contains("userRoles") && file["userRoles"].is_array()) {
        for (const auto& role : file["userRoles"]) mine = mine || refId(role, "user") == caller;
      }
      if (!mine) continue;
      Json listed = processing->enabled() ? advanceRecord(*store, file) : file;
      presentRoleUsers(*store, listed);
      records.push_back(std::move(listed));
    }
    StandinServer::sendJson(res, 200, Json{{"records", std::move(records)}});
  });
}

}  // namespace standin
