#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A small tool server of the Model Context Protocol on a loopback port, for connection tests:
// "/mcp" takes the streamable transport (each message posted, each answer in its reply), "/sse"
// the older one (an event stream naming "/messages" as its endpoint, answers on the stream), and
// "/garbage" answers every request with plain text. It lists the tools "search" and
// "fetch_page"; with a required header, a request without it is answered 401.
class LoopbackToolServer {
 public:
  explicit LoopbackToolServer(std::string requiredHeader = {}, std::string requiredValue = {});
  ~LoopbackToolServer();

  // "http://127.0.0.1:<port>" + path.
  std::string url(const std::string& path) const;

 private:
  bool admitted(const httplib::Request& req, httplib::Response& res) const;
  std::string answer(const std::string& body) const;  // "" for a notification

  std::string header_;
  std::string value_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::string> streamed_;  // answers waiting for the event stream
  bool stopping_ = false;
};

// A port of the loopback address on which nothing listens.
int unusedLoopbackPort();

}  // namespace testsupport
