#pragma once

#include <curl/curl.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

namespace brenk {

// Runs libcurl transfers on the event loop of the thread that made it (curl's multi-socket
// interface): the sockets curl names are watched with socket notifiers, the time-outs it asks for
// with a single-shot timer. Its connection cache keeps connections alive between the transfers it
// runs. Transfers hear of their progress only after curl has returned, never from inside curl's
// own callbacks, so they may emit signals whose slots abort or start transfers.
class CurlMulti : public QObject {
 public:
  // One transfer's side of the glue.
  class Transfer {
   public:
    virtual ~Transfer() = default;
    // curl ran for a while: the transfer passes on what its callbacks gathered.
    virtual void progressed() = 0;
    // curl finished the transfer (its handle is still added; remove() it).
    virtual void ended(CURLcode result) = 0;
  };

  // Shared by the access manager and its transfers; it goes when the last of them lets go, on
  // the next event-loop turn (never inside one of its own signals).
  static std::shared_ptr<CurlMulti> create();
  ~CurlMulti() override;
  CurlMulti(const CurlMulti&) = delete;
  CurlMulti& operator=(const CurlMulti&) = delete;

  // Starts `easy` within the call (its request leaves now when a connection is at hand);
  // `transfer` hears of it from the next event-loop turn on, until it is removed.
  void add(CURL* easy, Transfer* transfer);
  // Stops `easy` (whether it ended or not); its transfer hears nothing more.
  void remove(CURL* easy);
  // Lets a transfer whose upload waited for data go on.
  void resume(CURL* easy);

  // Lets curl read, within the call, what has arrived on the sockets the transfers of this
  // thread wait to read on, as their notifiers would on a later turn; gives how many transfers
  // ended. A window calls it before it paints, so that its frame shows what those answers make.
  static int takeInArrivedAnswers();

 private:
  CurlMulti();
  static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketState);
  static int onTimer(CURLM* multi, long timeoutMs, void* self);
  void watch(curl_socket_t socket, int what);
  // Lets curl act on `socket` (or on its time-outs), then tells the transfers; gives how many ended.
  int act(curl_socket_t socket, int events);
  // The sockets of this multi with data to read now.
  std::vector<curl_socket_t> readableSockets() const;
  // Tells the transfers on a later turn of the event loop (once, however often it is asked).
  void tellLater();
  // Gives how many transfers were told of their end.
  int tellTransfers();

  struct Watch {
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
  };
  CURLM* multi_ = nullptr;
  QTimer timer_;
  std::map<curl_socket_t, Watch> watches_;
  std::map<CURL*, Transfer*> transfers_;
  QTimer tellTimer_;  // tellLater()
  bool acting_ = false;
};

}  // namespace brenk
