/*
 * Opens a short tool session with a server over HTTP and gives back the tool names or a readable
 * reason for failure. Both transports run the same steps in the same order: initialize, the
 * initialized notification, then tools/list. They differ in where answers arrive: in the reply to
 * the post itself, or on a separate event stream read by its own thread. Any step that fails
 * throws ProbeFailure, which probeToolServer turns into the answer, so the helpers can assume that
 * earlier steps succeeded.
 */
#include "tools/standin/tool_server_probe.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tools/standin/json_reader.h"

namespace standin {

namespace {

struct Address {
  std::string origin;  // "http://host:port"
  std::string path;    // "/..." with its query
};

std::optional<Address> httpAddress(const std::string& url) {
  const std::size_t start = url.rfind("http://", 0) == 0 ? 7 : url.rfind("https://", 0) == 0 ? 8 : 0;
  if (start == 0) return std::nullopt;
  const std::size_t slash = url.find('/', start);
  Address address{url.substr(0, slash), slash == std::string::npos ? "/" : url.substr(slash)};
  if (address.origin.size() == start) return std::nullopt;
  return address;
}

// "host:port" of an origin.
std::string hostOf(const std::string& origin) { return origin.substr(origin.find("://") + 3); }

// Has the same three members as a success, so a reader of the answer need not test which ones are
// there.
Json failure(const std::string& error) { return Json{{"success", false}, {"tools", Json::array()}, {"error", error}}; }

// A failed step of the session, with the text the answer carries.
struct ProbeFailure {
  std::string error;
};

// The id ties an answer to its request: the session uses 1 for initialize and 2 for tools/list,
// and both transports search for those numbers.
Json rpcRequest(int id, const char* method, Json params) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

Json initializeRequest() {
  return rpcRequest(1, "initialize",
                    Json{{"protocolVersion", "2025-03-26"},
                         {"capabilities", Json::object()},
                         {"clientInfo", {{"name", "kestrova-standin"}, {"version", "1"}}}});
}

// A notification has no id and so gets no JSON-RPC answer; the callers check just the HTTP status
// of its post.
const std::string kInitialized = Json{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}}.dump();

// The events of an event stream's text: (event name, data) in order; `rest` keeps an event not
// yet ended by its blank line.
std::vector<std::pair<std::string, std::string>> streamEvents(std::string& text) {
  // `text` is cut down to what follows the last complete event. "event: endpoint\ndata: /m\n\nda"
  // gives ("endpoint", "/m") and leaves "da". The name and data read so far are not kept between
  // calls, so an unfinished event must stay in `text` from its first line and is read again when
  // more arrives.
  std::vector<std::pair<std::string, std::string>> events;
  std::string name;
  std::string data;
  std::size_t at = 0;
  std::size_t eventStart = 0;
  while (true) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    if (line.empty()) {
      // An event without a name is a "message", as the event stream format has it. Blank lines in
      // a row add nothing, since both name and data are then empty.
      if (!data.empty() || !name.empty()) events.emplace_back(name.empty() ? "message" : name, data);
      name.clear();
      data.clear();
      eventStart = at;
      continue;
    }
    const std::size_t colon = line.find(':');
    const std::string field = line.substr(0, colon);
    std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (field == "event") name = value;
    // Several data lines of one event are joined by line breaks. Other fields are ignored, and so
    // are comment lines, which start with a colon and so have an empty field name.
    if (field == "data") data += (data.empty() ? "" : "\n") + value;
  }
  text.erase(0, eventStart);
  return events;
}

// The JSON-RPC answer with `id` among the events' data, or none.
std::optional<Json> answerIn(const std::vector<std::pair<std::string, std::string>>& events, int id) {
  for (const auto& [name, data] : events) {
    // Data that is not a JSON object, and messages with another id or none, such as notifications,
    // are passed over.
    const Json message = parseJsonOrDiscarded(data);
    if (message.is_object() && message.contains("id") && message["id"] == id) return message;
  }
  return std::nullopt;
}

std::vector<std::string> toolNames(const Json& answer) {
  std::vector<std::string> names;
  const Json* result = answer.contains("result") && answer["result"].is_object() ? &answer["result"] : nullptr;
  if (!result || !result->contains("tools") || !(*result)["tools"].is_array()) {
    throw ProbeFailure{"The server did not list its tools (no tools in its answer to tools/list)"};
  }
  // Entries without a string name are skipped, and an empty list is still a success with no tools.
  for (const Json& tool : (*result)["tools"]) {
    if (tool.is_object() && tool.contains("name") && tool["name"].is_string()) names.push_back(tool["name"]);
  }
  return names;
}

// The answer's result; a JSON-RPC error or an answer of another kind is a failure.
void requireResult(const std::optional<Json>& answer, const char* method) {
  // Once this function returns, the answer is there and has a result, so the callers may
  // dereference it.
  if (!answer) throw ProbeFailure{std::string("The server did not answer as a tool server (no reply to ") + method + ")"};
  if (answer->contains("error")) {
    const Json& error = (*answer)["error"];
    const std::string text = error.is_object() && error.contains("message") && error["message"].is_string()
                                 ? error["message"].get<std::string>()
                                 : error.dump();
    throw ProbeFailure{std::string("The server refused ") + method + ": " + text};
  }
  if (!answer->contains("result")) {
    throw ProbeFailure{std::string("The server did not answer as a tool server (no result for ") + method + ")"};
  }
}

void configure(httplib::Client& client, std::chrono::milliseconds timeout) {
  // The client takes seconds and microseconds apart: 2500 ms becomes 2 and 500000. The limit holds
  // for connecting, reading and writing separately, so a whole session can last longer than one
  // timeout.
  const auto seconds = static_cast<time_t>(timeout.count() / 1000);
  const auto micros = static_cast<time_t>((timeout.count() % 1000) * 1000);
  client.set_connection_timeout(seconds, micros);
  client.set_read_timeout(seconds, micros);
  client.set_write_timeout(seconds, micros);
}

std::string unreachable(const std::string& origin, httplib::Error error) {
  std::string why;
  switch (error) {
    case httplib::Error::Connection: why = "the connection was refused"; break;
    case httplib::Error::ConnectionTimeout: why = "the connection timed out"; break;
    case httplib::Error::Read: why = "the connection broke or timed out before the answer"; break;
    case httplib::Error::Write: why = "the connection broke while the request was sent"; break;
    default: why = "the request failed (" + httplib::to_string(error) + ")"; break;
  }
  return "Could not reach " + hostOf(origin) + ": " + why;
}

std::string refusedStatus(int status) {
  static const std::map<int, const char*> reasons = {{400, "Bad Request"},  {401, "Unauthorized"},
                                                     {403, "Forbidden"},    {404, "Not Found"},
                                                     {405, "Method Not Allowed"}, {500, "Internal Server Error"},
                                                     {502, "Bad Gateway"},  {503, "Service Unavailable"}};
  std::string text = "The server answered " + std::to_string(status);
  // A status outside the table is given as the bare number: 404 reads "The server answered 404 Not
  // Found", 418 just "The server answered 418".
  if (const auto reason = reasons.find(status); reason != reasons.end()) text += std::string(" ") + reason->second;
  return text;
}

// Posts one message of the session; gives the reply (checked for a 2xx status).
httplib::Result post(httplib::Client& client, const Address& at, const httplib::Headers& headers, const std::string& body) {
  httplib::Result reply = client.Post(at.path.c_str(), headers, body, "application/json");
  if (!reply) throw ProbeFailure{unreachable(at.origin, reply.error())};
  // A redirect counts as a refusal as well. The reply given back is never empty, so callers can
  // use it without a check.
  if (reply->status < 200 || reply->status >= 300) throw ProbeFailure{refusedStatus(reply->status)};
  return reply;
}

// The JSON-RPC answer with `id` in a reply of the streamable transport: its JSON body, or the
// event among its event stream.
std::optional<Json> replyAnswer(const httplib::Response& reply, int id) {
  if (reply.get_header_value("Content-Type").find("text/event-stream") != std::string::npos) {
    // The added blank line ends a last event that the server left open when it closed the body;
    // streamEvents would otherwise hold it back as unfinished.
    std::string text = reply.body + "\n\n";
    return answerIn(streamEvents(text), id);
  }
  const Json message = parseJsonOrDiscarded(reply.body);
  if (message.is_object() && message.contains("id") && message["id"] == id) return message;
  return std::nullopt;
}

std::vector<std::string> probeStreamable(const Address& at, httplib::Headers headers, std::chrono::milliseconds timeout) {
  httplib::Client client(at.origin);
  configure(client, timeout);
  headers.emplace("Accept", "application/json, text/event-stream");
  const httplib::Result opened = post(client, at, headers, initializeRequest().dump());
  requireResult(replyAnswer(*opened, 1), "initialize");
  // A server that hands out a session id expects it on the messages that follow, so it joins the
  // headers before the next post. A server without one is used as it is.
  if (opened->has_header("Mcp-Session-Id")) headers.emplace("Mcp-Session-Id", opened->get_header_value("Mcp-Session-Id"));
  post(client, at, headers, kInitialized);
  const httplib::Result listed = post(client, at, headers, rpcRequest(2, "tools/list", Json::object()).dump());
  const std::optional<Json> answer = replyAnswer(*listed, 2);
  requireResult(answer, "tools/list");
  return toolNames(*answer);
}

// The event stream of the older transport, read on a thread of its own until it is stopped.
class EventStream {
 public:
  EventStream(const Address& at, const httplib::Headers& headers, std::chrono::milliseconds timeout)
      : client_(at.origin), origin_(at.origin) {
    configure(client_, timeout);
    httplib::Headers asked = headers;
    asked.emplace("Accept", "text/event-stream");
    // Started after the client is configured, because the timeouts have to be in place before the
    // request goes out.
    reader_ = std::thread([this, path = at.path, asked] {
      httplib::Result reply = client_.Get(
          path.c_str(), asked,
          [this](const httplib::Response& response) {
            std::lock_guard lock(mutex_);
            status_ = response.status;
            changed_.notify_all();
            // A status outside 2xx ends the request here. The status is already noted, so await
            // can report it in place of the cancelled read.
            return response.status >= 200 && response.status < 300;
          },
          [this](const char* data, std::size_t length) {
            std::lock_guard lock(mutex_);
            pending_.append(data, length);
            // Complete events move to events_, while a piece cut off in mid-event waits in
            // pending_ for the next chunk.
            for (auto& event : streamEvents(pending_)) events_.push_back(std::move(event));
            changed_.notify_all();
            return !stopping_;
          });
      std::lock_guard lock(mutex_);
      // A cancel comes from the handlers above or from stopping, so it is not kept as a connection
      // error.
      if (!reply && !stopping_ && reply.error() != httplib::Error::Canceled) error_ = reply.error();
      ended_ = true;
      changed_.notify_all();
    });
  }
  ~EventStream() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    // The lock is released by now, since the reader takes it in order to finish, and joining while
    // holding it would hang. The join keeps the members alive until the thread no longer uses
    // them.
    client_.stop();
    reader_.join();
  }

  // The data of the first event that `wanted` picks, within `timeout`.
  template <typename Pick>
  std::optional<std::string> await(Pick wanted, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<std::string> found;
    // Events are never removed, and the condition is tested before the first wait, so an answer
    // that came before this call is still found. A stream that has ended or was refused stops the
    // wait early.
    changed_.wait_for(lock, timeout, [&] {
      for (const auto& event : events_) {
        if (wanted(event)) {
          found = event.second;
          return true;
        }
      }
      return ended_ || (status_ && (*status_ < 200 || *status_ >= 300));
    });
    // A found event wins over an error that came after it. None means that the time ran out or the
    // stream ended without an error.
    if (found) return found;
    if (error_) throw ProbeFailure{unreachable(origin_, *error_)};
    if (status_ && (*status_ < 200 || *status_ >= 300)) throw ProbeFailure{refusedStatus(*status_)};
    return std::nullopt;
  }

 private:
  httplib::Client client_;
  std::string origin_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string pending_;
  std::vector<std::pair<std::string, std::string>> events_;
  std::optional<int> status_;
  std::optional<httplib::Error> error_;
  bool ended_ = false;
  bool stopping_ = false;
  std::thread reader_;
};

std::vector<std::string> probeEventStream(const Address& at, const httplib::Headers& headers,
                                          std::chrono::milliseconds timeout) {
  // Lives through the whole session, because the answers arrive on it. When a later step throws,
  // its destructor still stops and joins the reader.
  EventStream stream(at, headers, timeout);
  const std::optional<std::string> endpoint =
      stream.await([](const auto& event) { return event.first == "endpoint"; }, timeout);
  if (!endpoint) throw ProbeFailure{"The server did not answer as a tool server (its event stream named no endpoint)"};
  Address messages = at;
  if (endpoint->rfind("http://", 0) == 0 || endpoint->rfind("https://", 0) == 0) {
    const std::optional<Address> absolute = httpAddress(*endpoint);
    // Messages go to the server that was asked, never to another one it names.
    if (!absolute || absolute->origin != at.origin) throw ProbeFailure{"The server named an endpoint on another server"};
    messages = *absolute;
  } else {
    messages.path = endpoint->empty() || endpoint->front() != '/' ? "/" + *endpoint : *endpoint;
  }
  // The stream's own client is busy with its open request, so the posts go through a second one.
  httplib::Client client(at.origin);
  configure(client, timeout);
  const auto answerTo = [&](int id) {
    // Waits for the answer on the stream; the bodies of the posts' replies are not read in this
    // transport.
    const std::optional<std::string> data = stream.await(
        [id](const auto& event) {
          const Json message = parseJsonOrDiscarded(event.second);
          return message.is_object() && message.contains("id") && message["id"] == id;
        },
        timeout);
    return data ? std::optional<Json>(parseJsonOrDiscarded(*data)) : std::nullopt;
  };
  post(client, messages, headers, initializeRequest().dump());
  requireResult(answerTo(1), "initialize");
  post(client, messages, headers, kInitialized);
  post(client, messages, headers, rpcRequest(2, "tools/list", Json::object()).dump());
  const std::optional<Json> answer = answerTo(2);
  requireResult(answer, "tools/list");
  return toolNames(*answer);
}

}  // namespace

Json probeToolServer(const std::string& transport, const std::string& url,
                     const std::map<std::string, std::string>& headers, std::chrono::milliseconds timeout) {
  const std::optional<Address> address = httpAddress(url);
  if (!address) return failure("The server address must start with http:// or https://");
  httplib::Headers sent;
  for (const auto& [name, value] : headers) sent.emplace(name, value);
  try {
    const std::vector<std::string> tools =
        transport == "sse" ? probeEventStream(*address, sent, timeout) : probeStreamable(*address, sent, timeout);
    return Json{{"success", true}, {"tools", tools}, {"error", nullptr}};
  } catch (const ProbeFailure& failed) {
    return failure(failed.error);
  }
}

}  // namespace standin
