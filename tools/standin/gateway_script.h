#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace standin {

using Json = nlohmann::ordered_json;

// One scripted answer of the language-model gateway.
struct GatewayReply {
  int status = 200;
  // With status 200 and no raw body: the assistant's content of a chat completion.
  std::string content;
  // Sent as it is instead of a chat completion (error bodies, malformed replies).
  std::optional<std::string> rawBody;
  std::chrono::milliseconds delay{0};

  static GatewayReply withContent(std::string content, std::chrono::milliseconds delay = {}) {
    GatewayReply r;
    r.content = std::move(content);
    r.delay = delay;
    return r;
  }
  static GatewayReply raw(int status, std::string body) {
    GatewayReply r;
    r.status = status;
    r.rawBody = std::move(body);
    return r;
  }
};

// Answers the gateway gives next, in order; when none is queued the gateway answers from the
// request itself. Thread-safe.
class GatewayScript {
 public:
  void enqueue(GatewayReply reply);
  std::optional<GatewayReply> next();
  void clear();

 private:
  std::mutex mutex_;
  std::deque<GatewayReply> queue_;
};

// A chat-completions reply object holding `content`.
Json chatCompletion(const std::string& model, const std::string& content);

}  // namespace standin
