/*
 * Answers the language-model gateway's two endpoints, chat completions and audio transcription,
 * without a model behind them. Both handlers pass the caller through acceptsGatewayCaller,
 * validate the request, then ask the shared GatewayScript for a queued reply, and build an answer
 * from the request itself when the queue is empty. Because validation comes before the queue, a
 * request refused for its caller, task type or form leaves the scripted replies in place. The
 * script is guarded by its own mutex, so replies can be queued while requests are being served.
 */
#include <algorithm>
#include <cstdio>
#include <cctype>
#include <chrono>

#include "tools/standin/gateway_script.h"
#include "tools/standin/standin_server.h"
#include "tools/standin/json_reader.h"

namespace standin {

// Replies join at the back and next() takes from the front, so they are served in the order they
// were queued.
void GatewayScript::enqueue(GatewayReply reply) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(reply));
}

// The emptiness test and the removal share one lock, so two requests running at once cannot be
// given the same reply. An empty queue gives nullopt, which tells the route to make up its own
// answer.
std::optional<GatewayReply> GatewayScript::next() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  GatewayReply reply = std::move(queue_.front());
  queue_.pop_front();
  return reply;
}

void GatewayScript::clear() {
  std::lock_guard lock(mutex_);
  queue_.clear();
}

namespace {

// The task types the chat route accepts. AUDIO_TRANSCRIPTION is absent because the transcription
// route checks for it separately.
const char* const kTaskTypes[] = {"TEXT_REWRITE", "IMAGE_PROCESS", "IMAGE_MEASUREMENT", "AGENT_CHAT"};

void sendGatewayError(Response& res, int status, const std::string& code, const std::string& message) {
  StandinServer::sendJson(res, status, Json{{"error", Json{{"message", message}, {"code", code}}}});
}

// Text made up of nothing but these four characters gives an empty string, which
// acceptsGatewayCaller treats as a missing header value.
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The tidied text: white space collapsed, first letter upper case, a closing full stop.
std::string tidy(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : trim(text)) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    // A run of white space is only remembered, and written as one space when the next visible
    // character arrives. The test on out drops a leading run too, since isspace also knows
    // characters that trim leaves in place. "  hello   world " becomes "Hello world."
    if (space && !out.empty()) out.push_back(' ');
    space = false;
    out.push_back(c);
  }
  if (out.empty()) return out;
  out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  const char last = out.back();
  if (last != '.' && last != '!' && last != '?') out.push_back('.');
  return out;
}

struct UserInput {
  std::string text;
  std::string imageMime;
  size_t imageBytes = 0;
};

// Walks the whole conversation but starts afresh at each user message, so the result describes the
// last one alone, even if that message has no usable content. Content may be a plain string or an
// array of parts; among several text parts the last one wins.
UserInput lastUserInput(const Json& messages) {
  UserInput input;
  for (const Json& message : messages) {
    if (!message.is_object() || message.value("role", "") != "user") continue;
    input = {};
    const auto content = message.find("content");
    if (content == message.end()) continue;
    if (content->is_string()) {
      input.text = content->get<std::string>();
      continue;
    }
    if (!content->is_array()) continue;
    for (const Json& part : *content) {
      if (!part.is_object()) continue;
      // The contains test must come before part["text"], because indexing a const JSON object with
      // a missing key is undefined.
      if (part.value("type", "") == "text" && part.contains("text") && part["text"].is_string()) {
        input.text = part["text"].get<std::string>();
      }
      if (part.value("type", "") == "image_url" && part.contains("image_url") && part["image_url"].is_object()) {
        const std::string url = part["image_url"].value("url", "");
        const auto semicolon = url.find(';');
        const auto comma = url.find(',');
        if (url.rfind("data:", 0) == 0 && semicolon != std::string::npos && comma != std::string::npos) {
          // The MIME type sits between "data:" (5 characters) and the semicolon: in
          // "data:image/png;base64,AAAA" the semicolon is at 14, so 9 characters are taken,
          // "image/png".
          input.imageMime = url.substr(5, semicolon - 5);
          const std::string data = url.substr(comma + 1);
          // Base64 ends in at most two "=" signs, so only the last two characters are counted; min
          // keeps the iterator in range for shorter data.
          const size_t padding = std::count(data.end() - std::min<size_t>(2, data.size()), data.end(), '=');
          // Four base64 characters carry three bytes, less the padding: "AAAAAA==" has 8
          // characters, giving 6 - 2 = 4 bytes.
          input.imageBytes = data.size() / 4 * 3 - padding;
        }
      }
    }
  }
  return input;
}

// What the gateway answers when no reply is scripted: derived from the request only.
std::string defaultContent(const std::string& taskType, const UserInput& input) {
  if (taskType == "TEXT_REWRITE") return tidy(input.text);
  if (taskType == "IMAGE_PROCESS") {
    const std::string kind = input.imageMime.empty() ? "image" : input.imageMime;
    // The image answer is JSON dumped to text, because it travels as the content string inside the
    // completion and the client parses it a second time.
    return Json{{"name", "Site photo"},
                {"description", "A " + kind + " photo of " + std::to_string(input.imageBytes) +
                                    " bytes taken during the inspection."},
                {"location", "General"},
                {"authenticity", 80},
                {"reasoning", "Stand-in analysis of the uploaded " + kind + "."}}
        .dump();
  }
  return "Stand-in reply: " + tidy(input.text);
}

}  // namespace

// The counter is static and atomic, so ids stay distinct across concurrent requests and start at 1
// in each process. Token counts are estimates: 40 bytes of content give 10 completion tokens and a
// total of 22, and empty content still counts as 1.
Json chatCompletion(const std::string& model, const std::string& content) {
  static std::atomic<long> counter{0};
  const long created = static_cast<long>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  const size_t completionTokens = std::max<size_t>(1, content.size() / 4);
  return Json{{"id", "chatcmpl-standin-" + std::to_string(++counter)},
              {"object", "chat.completion"},
              {"created", created},
              {"model", model},
              {"choices", Json::array({Json{{"index", 0},
                                            {"message", Json{{"role", "assistant"}, {"content", content}}},
                                            {"finish_reason", "stop"}}})},
              {"usage", Json{{"prompt_tokens", 12},
                             {"completion_tokens", completionTokens},
                             {"total_tokens", 12 + completionTokens}}}};
}

// The gateway takes the user's access token, checked like the service's, with its own answer,
// and the user it bills; false when it has answered the caller with a refusal.
bool acceptsGatewayCaller(StandinServer& server, const Request& req, Response& res) {
  const std::string auth = req.get_header_value("Authorization");
  // The prefix test guards substr(7), which would throw on a header shorter than seven characters.
  // A prefix followed by blanks counts as no token.
  if (auth.rfind("Bearer ", 0) != 0 || trim(auth.substr(7)).empty()) {
    sendGatewayError(res, 401, "invalid_api_key", "A bearer token is required");
    return false;
  }
  if (!server.identity().acceptsAccessToken(trim(auth.substr(7)))) {
    sendGatewayError(res, 401, "invalid_api_key", "The bearer token is invalid or expired");
    return false;
  }
  if (trim(req.get_header_value("X-Kestrova-User-UID")).empty()) {
    sendGatewayError(res, 400, "missing_user", "X-Kestrova-User-UID is required");
    return false;
  }
  return true;
}

// The language-model gateway: OpenAI chat completions under a bearer token, billed to the user
// and task type named in the headers. Scripted answers (server.gateway()) come first.
void registerGatewayRoutes(StandinServer& server) {
  // The handlers keep this pointer, so the server object must outlive the routes registered on it.
  StandinServer* self = &server;
  server.addRoute("POST", R"(/v1/chat/completions)", [self](const Request& req, Response& res, const Params&) {
    if (!acceptsGatewayCaller(*self, req, res)) return;
    const std::string taskType = req.get_header_value("X-Kestrova-Task-Type");
    if (std::find(std::begin(kTaskTypes), std::end(kTaskTypes), taskType) == std::end(kTaskTypes)) {
      sendGatewayError(res, 400, "invalid_task_type", "X-Kestrova-Task-Type is not a known task type");
      return;
    }
    const Json body = parseJsonOrDiscarded(req.body);
    if (body.is_discarded() || !body.is_object() || !body.contains("model") || !body["model"].is_string() ||
        !body.contains("messages") || !body["messages"].is_array()) {
      sendGatewayError(res, 400, "invalid_request", "model and messages are required");
      return;
    }
    const std::string model = body["model"].get<std::string>();
    // Taken before the check for empty messages, so a scripted reply is served even for an empty
    // conversation.
    if (auto scripted = self->gateway().next()) {
      // next() has already released its lock, so a long delay holds up this request and not the
      // queue.
      if (scripted->delay.count() > 0) std::this_thread::sleep_for(scripted->delay);
      if (scripted->rawBody) {
        res.status = scripted->status;
        const std::string& raw = *scripted->rawBody;
        // The first byte alone picks the content type: a body starting with "{" is sent as JSON
        // even if the rest is malformed, while "Bad gateway" goes out as plain text.
        const bool looksJson = !raw.empty() && (raw.front() == '{' || raw.front() == '[');
        res.set_content(raw, looksJson ? "application/json" : "text/plain");
        return;
      }
      StandinServer::sendJson(res, scripted->status, chatCompletion(model, scripted->content));
      return;
    }
    if (body["messages"].empty()) {
      sendGatewayError(res, 400, "invalid_request", "messages must not be empty");
      return;
    }
    StandinServer::sendJson(res, 200, chatCompletion(model, defaultContent(taskType, lastUserInput(body["messages"]))));
  }, StandinServer::Access::open);

  // Speech to text for the hold-to-talk button: a multipart form with the model, the reply
  // format, the language and a 16 kHz mono 16-bit WAV. Scripted answers give their content as
  // the text; otherwise the text names the clip's length.
  server.addRoute("POST", R"(/v1/audio/transcriptions)", [self](const Request& req, Response& res, const Params&) {
    if (!acceptsGatewayCaller(*self, req, res)) return;
    if (req.get_header_value("X-Kestrova-Task-Type") != "AUDIO_TRANSCRIPTION") {
      sendGatewayError(res, 400, "invalid_task_type", "X-Kestrova-Task-Type must be AUDIO_TRANSCRIPTION");
      return;
    }
    if (!req.is_multipart_form_data()) {
      sendGatewayError(res, 400, "invalid_request", "A multipart form is required");
      return;
    }
    // Only the presence of the fields is checked, and the first missing one is named in the
    // answer.
    for (const char* field : {"model", "response_format", "language", "file"}) {
      if (!req.has_file(field)) {
        sendGatewayError(res, 400, "invalid_request", std::string("The form has no ") + field);
        return;
      }
    }
    const auto wav = req.get_file_value("file");
    const std::string& bytes = wav.content;
    // Reads a little-endian number: bytes 80 3E (hex) give 0x3E80, which is 16000. The casts to
    // unsigned char stop bytes above 7F from being sign-extended.
    auto le16 = [&bytes](size_t at) {
      return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
             static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    auto le32 = [&](size_t at) { return le16(at) | le16(at + 2) << 16; };
    // The size test must stay first, since the later ones index into the 44-byte header. Both
    // stored lengths must agree with the real size: a 32044-byte file has to state 32000 data
    // bytes and 32036 for the RIFF chunk, so a file with further chunks after the data is refused.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
        bytes.compare(36, 4, "data") != 0 || le16(20) != 1 || le16(22) != 1 || le32(24) != 16000 || le16(34) != 16 ||
        le32(40) != bytes.size() - 44 || le32(4) != bytes.size() - 8) {
      sendGatewayError(res, 400, "invalid_file", "The file must be a 16 kHz mono 16-bit WAV");
      return;
    }
    // This is the same queue the chat route uses, so a queued reply goes to whichever endpoint
    // asks first.
    if (auto scripted = self->gateway().next()) {
      if (scripted->delay.count() > 0) std::this_thread::sleep_for(scripted->delay);
      if (scripted->rawBody) {
        res.status = scripted->status;
        res.set_content(*scripted->rawBody, "application/json");
        return;
      }
      StandinServer::sendJson(res, scripted->status, Json{{"text", scripted->content}});
      return;
    }
    char seconds[32];
    // 16000 samples of two bytes each make 32000 bytes a second, so 48000 bytes of sound are
    // reported as 1.50 seconds.
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(bytes.size() - 44) / 32000.0);
    StandinServer::sendJson(res, 200, Json{{"text", std::string("Transcribed ") + seconds + " seconds of audio."},
                                           {"language", "en"}});
  }, StandinServer::Access::open);
}

}  // namespace standin
