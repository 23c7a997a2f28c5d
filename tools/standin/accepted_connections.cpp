#include "tools/standin/accepted_connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace standin {

namespace {

// The port of a TCP/IPv4 address of the socket (its own or its peer's), or -1.
int portOfSocket(int fd, bool peer) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  const int got = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                       : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  if (got != 0 || address.sin_family != AF_INET || size < sizeof address) return -1;
  return ntohs(address.sin_port);
}

}  // namespace

void AcceptedConnections::noteAnswering(int peerPort) {
  if (peerPort <= 0) return;
  std::lock_guard lock(mutex_);
  answering_[peerPort] = true;
}

void AcceptedConnections::noteAnswered(int peerPort) {
  if (peerPort <= 0) return;
  std::lock_guard lock(mutex_);
  answering_[peerPort] = false;
}

void AcceptedConnections::endIdle(int localPort, bool alsoUnserved) {
  std::lock_guard lock(mutex_);
  if (localPort <= 0 || (answering_.empty() && !alsoUnserved)) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const std::string name = entry.path().filename().string();
    char* end = nullptr;
    const long fd = std::strtol(name.c_str(), &end, 10);
    if (end == name.c_str() || *end) continue;
    // The socket is looked at and shut through a descriptor of its own, so that a number closed
    // and given to something else meanwhile is never shut.
    const int held = dup(static_cast<int>(fd));
    if (held < 0) continue;
    if (portOfSocket(held, false) == localPort) {
      const int peerPort = portOfSocket(held, true);
      const auto peer = answering_.find(peerPort);
      const bool idle = peer == answering_.end() ? alsoUnserved && peerPort > 0 : !peer->second;
      if (idle) shutdown(held, SHUT_RD);
    }
    close(held);
  }
}

}  // namespace standin
