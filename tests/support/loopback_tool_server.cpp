/*
 * Answers JSON-RPC messages over two transports that share answer(): a message posted to /mcp gets
 * its reply in the same response, while one posted to /messages has its reply queued for an open
 * /sse stream to send. The server listens on its own thread and its handlers run beside the test,
 * so one mutex guards the queue and the stop flag. The constructor returns once the loop runs; the
 * destructor wakes waiting streams before it stops the server and joins the thread.
 */
#include "tests/support/loopback_tool_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>

namespace testsupport {

using Json = nlohmann::json;

LoopbackToolServer::LoopbackToolServer(std::string requiredHeader, std::string requiredValue)
    : header_(std::move(requiredHeader)), value_(std::move(requiredValue)) {
  server_.Post("/mcp", [this](const httplib::Request& req, httplib::Response& res) {
    if (!admitted(req, res)) return;
    const std::string reply = answer(req.body);
    if (reply.empty()) {
      res.status = 202;
      return;
    }
    res.set_header("Mcp-Session-Id", "loopback-session");
    res.set_content(reply, "application/json");
  });
  server_.Get("/sse", [this](const httplib::Request& req, httplib::Response& res) {
    if (!admitted(req, res)) return;
    // The library calls this provider again and again until it returns false. `announced` is kept
    // in the lambda between calls, so each stream names its endpoint once, before any message.
    res.set_chunked_content_provider("text/event-stream", [this, announced = false](size_t, httplib::DataSink& sink) mutable {
      if (!announced) {
        announced = true;
        const std::string endpoint = "event: endpoint\ndata: /messages?session=loopback\n\n";
        return sink.write(endpoint.data(), endpoint.size());
      }
      std::unique_lock lock(mutex_);
      // The wait ends after 200 ms even when nothing is queued, so an idle stream regularly hands
      // control back to the library.
      queued_.wait_for(lock, std::chrono::milliseconds(200), [&] { return stopping_ || !streamed_.empty(); });
      if (stopping_) return false;
      while (!streamed_.empty()) {
        const std::string event = "event: message\ndata: " + streamed_.front() + "\n\n";
        // An answer is taken off the queue by the stream that sends it: with two streams open,
        // just one of them gets it.
        streamed_.pop_front();
        if (!sink.write(event.data(), event.size())) return false;
      }
      return true;
    });
  });
  server_.Post("/messages", [this](const httplib::Request& req, httplib::Response& res) {
    if (!admitted(req, res)) return;
    const std::string reply = answer(req.body);
    if (!reply.empty()) {
      std::lock_guard lock(mutex_);
      streamed_.push_back(reply);
      queued_.notify_all();
    }
    res.status = 202;
  });
  const auto garbage = [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); };
  server_.Post("/garbage", garbage);
  server_.Get("/garbage", garbage);
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // The port listens from the bind on; the stop in the destructor needs the loop running.
  while (!server_.is_running()) std::this_thread::yield();
}

LoopbackToolServer::~LoopbackToolServer() {
  {
    // Setting the flag under the lock means a stream that has just checked its condition cannot
    // miss the wake-up.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queued_.notify_all();
  }
  server_.stop();
  thread_.join();
}

std::string LoopbackToolServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool LoopbackToolServer::admitted(const httplib::Request& req, httplib::Response& res) const {
  // An empty header name switches the check off. On false the 401 response is already filled in,
  // so a handler only has to return.
  if (header_.empty() || req.get_header_value(header_.c_str()) == value_) return true;
  res.status = 401;
  res.set_content("missing credentials", "text/plain");
  return false;
}

std::string LoopbackToolServer::answer(const std::string& body) const {
  // With exceptions off, malformed JSON gives a discarded value, which is not an object: it leaves
  // by the same exit as a notification or an array.
  const Json message = Json::parse(body, nullptr, false);
  if (!message.is_object() || !message.contains("id")) return {};
  const std::string method = message.value("method", std::string());
  Json result;
  if (method == "initialize") {
    result = Json{{"protocolVersion", "2025-03-26"},
                  {"capabilities", {{"tools", Json::object()}}},
                  {"serverInfo", {{"name", "loopback"}, {"version", "1"}}}};
  } else if (method == "tools/list") {
    result = Json{{"tools", Json::array({Json{{"name", "search"}, {"inputSchema", Json::object()}},
                                         Json{{"name", "fetch_page"}, {"inputSchema", Json::object()}}})}};
  } else {
    return Json{{"jsonrpc", "2.0"}, {"id", message["id"]}, {"error", {{"code", -32601}, {"message", "no such method"}}}}.dump();
  }
  return Json{{"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", result}}.dump();
}

int unusedLoopbackPort() {
  // A port the system hands out and that is closed again: nothing listens on it afterwards.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0 from the zeroed address, which asks the system to pick a free one;
  // getsockname then writes the chosen port back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace testsupport
