#pragma once

#include <chrono>
#include <map>
#include <string>

#include "tools/standin/document_store.h"

namespace standin {

// A connection test of an assistant tool server, as the service runs it: connects to `url` with
// `headers` (plain headers and secret ones together), opens a session of the Model Context
// Protocol ("initialize", then "tools/list") and answers {"success", "tools", "error"}: the
// names of the tools the server lists, or why the server could not be reached or did not answer
// as a tool server. "http" and "streamable_http" post each message to the address; "sse" opens
// the address's event stream and posts to the endpoint it names. Each step waits at most
// `timeout`.
Json probeToolServer(const std::string& transport, const std::string& url,
                     const std::map<std::string, std::string>& headers, std::chrono::milliseconds timeout);

}  // namespace standin
