#include "brenk_common/api/curl_multi.h"

#include <poll.h>

#include <QPointer>
#include <mutex>
#include <vector>

namespace brenk {

namespace {

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A notifier may be the one whose signal is being delivered: it is switched off at once and
// deleted on the next turn.
void retireNotifier(std::unique_ptr<QSocketNotifier>& notifier) {
  if (!notifier) return;
  notifier->setEnabled(false);
  notifier.release()->deleteLater();
}

// The multis of this thread, for takeInArrivedAnswers().
std::vector<CurlMulti*>& multisOfThisThread() {
  thread_local std::vector<CurlMulti*> multis;
  return multis;
}

}  // namespace

std::shared_ptr<CurlMulti> CurlMulti::create() {
  return std::shared_ptr<CurlMulti>(new CurlMulti(), [](CurlMulti* multi) { multi->deleteLater(); });
}

CurlMulti::CurlMulti() {
  initialiseCurlOnce();
  multi_ = curl_multi_init();
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  // As many connections to one host as the toolkit opens; further transfers wait for one.
  curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
  tellTimer_.setSingleShot(true);
  connect(&tellTimer_, &QTimer::timeout, this, [this] { tellTransfers(); });
  multisOfThisThread().push_back(this);
}

CurlMulti::~CurlMulti() {
  std::erase(multisOfThisThread(), this);
  // Every transfer removed its handle before it let go of the multi.
  for (auto& [socket, watch] : watches_) {
    retireNotifier(watch.read);
    retireNotifier(watch.write);
  }
  curl_multi_cleanup(multi_);
}

void CurlMulti::add(CURL* easy, Transfer* transfer) {
  transfers_[easy] = transfer;
  curl_multi_add_handle(multi_, easy);
  // The transfer starts at once, so its request is under way while the rest of the caller's turn
  // runs (a window may still lay out and paint in it); what curl gathered meanwhile is told on a
  // later turn, once the caller has connected to the reply. Made inside curl's own call, it
  // starts on curl's time-out of zero instead.
  if (acting_) return;
  acting_ = true;
  int running = 0;
  curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
  // A new connection to a near host is mostly made by now: curl looks at the sockets it waits
  // to write on once more (it finds out itself whether they are ready), so the request leaves
  // without waiting for the next poll.
  std::vector<curl_socket_t> writing;
  for (const auto& [socket, watch] : watches_) {
    if (watch.write && watch.write->isEnabled()) writing.push_back(socket);
  }
  for (const curl_socket_t socket : writing) curl_multi_socket_action(multi_, socket, 0, &running);
  acting_ = false;
  tellLater();
}

void CurlMulti::tellLater() {
  // A zero-time timer rather than a queued call: the caller may wait for its reply in a nested
  // event loop run from a queued call that was posted before this one, and the event loop need
  // not deliver posted events again inside such a handler until something else is posted (the
  // glib loop does not); timers keep firing there.
  if (!tellTimer_.isActive()) tellTimer_.start(0);
}

void CurlMulti::remove(CURL* easy) {
  if (transfers_.erase(easy) == 0) return;
  curl_multi_remove_handle(multi_, easy);
}

void CurlMulti::resume(CURL* easy) {
  if (!transfers_.count(easy)) return;
  // curl asks for a time-out of zero to carry on: nothing runs inside this call.
  curl_easy_pause(easy, CURLPAUSE_CONT);
}

int CurlMulti::onSocket(CURL* /*easy*/, curl_socket_t socket, int what, void* self, void* /*socketState*/) {
  static_cast<CurlMulti*>(self)->watch(socket, what);
  return 0;
}

int CurlMulti::onTimer(CURLM* /*multi*/, long timeoutMs, void* self) {
  auto* multi = static_cast<CurlMulti*>(self);
  if (timeoutMs < 0) {
    multi->timer_.stop();
  } else {
    // Never acted on inside curl's own call: a time-out of zero runs on the next turn.
    multi->timer_.start(static_cast<int>(timeoutMs));
  }
  return 0;
}

void CurlMulti::watch(curl_socket_t socket, int what) {
  if (what == CURL_POLL_REMOVE) {
    auto it = watches_.find(socket);
    if (it == watches_.end()) return;
    retireNotifier(it->second.read);
    retireNotifier(it->second.write);
    watches_.erase(it);
    return;
  }
  Watch& w = watches_[socket];
  const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
  const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
  if (wantRead && !w.read) {
    w.read = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(w.read.get(), &QSocketNotifier::activated, this, [this, socket] { act(socket, CURL_CSELECT_IN); });
  }
  if (wantWrite && !w.write) {
    w.write = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
    connect(w.write.get(), &QSocketNotifier::activated, this, [this, socket] { act(socket, CURL_CSELECT_OUT); });
  }
  if (w.read) w.read->setEnabled(wantRead);
  if (w.write) w.write->setEnabled(wantWrite);
}

int CurlMulti::takeInArrivedAnswers() {
  // A transfer told of its end may start others (new multis) or let its multi go (later).
  std::vector<QPointer<CurlMulti>> multis(multisOfThisThread().begin(), multisOfThisThread().end());
  int ended = 0;
  for (const QPointer<CurlMulti>& multi : multis) {
    if (!multi) continue;
    for (const curl_socket_t socket : multi->readableSockets()) {
      if (!multi) break;
      ended += multi->act(socket, CURL_CSELECT_IN);
    }
  }
  return ended;
}

std::vector<curl_socket_t> CurlMulti::readableSockets() const {
  std::vector<pollfd> waiting;
  for (const auto& [socket, watch] : watches_) {
    if (watch.read && watch.read->isEnabled()) waiting.push_back(pollfd{socket, POLLIN, 0});
  }
  std::vector<curl_socket_t> readable;
  if (waiting.empty() || ::poll(waiting.data(), waiting.size(), 0) <= 0) return readable;
  for (const pollfd& entry : waiting) {
    if (entry.revents != 0) readable.push_back(entry.fd);
  }
  return readable;
}

int CurlMulti::act(curl_socket_t socket, int events) {
  if (acting_) return 0;
  acting_ = true;
  int running = 0;
  curl_multi_socket_action(multi_, socket, events, &running);
  acting_ = false;
  return tellTransfers();
}

int CurlMulti::tellTransfers() {
  // What ended is collected first: a transfer told of its end may remove others, or start new ones.
  std::vector<std::pair<CURL*, CURLcode>> ended;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg == CURLMSG_DONE) ended.emplace_back(message->easy_handle, message->data.result);
  }
  std::vector<CURL*> active;
  active.reserve(transfers_.size());
  for (const auto& [easy, transfer] : transfers_) active.push_back(easy);
  for (CURL* easy : active) {
    auto it = transfers_.find(easy);
    if (it != transfers_.end()) it->second->progressed();
  }
  int told = 0;
  for (const auto& [easy, result] : ended) {
    auto it = transfers_.find(easy);
    if (it == transfers_.end()) continue;
    ++told;
    it->second->ended(result);
  }
  return told;
}

}  // namespace brenk
