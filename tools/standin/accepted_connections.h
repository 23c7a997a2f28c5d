#pragma once

#include <mutex>
#include <map>

namespace standin {

// The connections a server of this process accepted and served, so that its stop can end those
// left waiting idle. The HTTP library keeps a kept-alive connection's worker waiting for the
// client's next request for the whole keep-alive time (it looks at its stop only between
// requests), and its stop waits for every worker; it gives no hold of the accepted sockets
// either. The connections are known by the ports of their peers, noted as requests arrive and
// as their answers have been written.
class AcceptedConnections {
 public:
  // A request from the peer at `peerPort` is being answered.
  void noteAnswering(int peerPort);
  // Its answer has been written whole: the connection waits for the next request.
  void noteAnswered(int peerPort);
  // Ends every open connection of this process accepted on `localPort` that waits for its next
  // request, by ending its reading side (the library then ends it at once); `alsoUnserved`, also
  // those no request has come on yet, which only the server's own sockets can be while it still
  // listens on the port (no other socket of the process can hold it then). A connection whose
  // answer is being written is left to finish it: the library ends it after, once the server has
  // stopped listening. (A connection's reading side cannot be ended under an answer: the library
  // takes a socket it can no longer read from for one whose peer has gone, and stops writing.)
  void endIdle(int localPort, bool alsoUnserved);

 private:
  std::mutex mutex_;
  std::map<int, bool> answering_;  // by peer port
};

}  // namespace standin
