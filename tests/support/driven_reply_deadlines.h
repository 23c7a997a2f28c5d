#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "brenk_common/api/reply_deadlines.h"

namespace testsupport {

// While it lives, the network waits' time-outs (a reply's answer, a stream's head) expire only
// when the test says so: a test that knows a wait is stuck (its server stalls) ends it at once
// with expireAll() instead of waiting out the limit, and can still check which limits the
// program armed. The real timers are back when it goes (a wait it armed and never expired then
// ends only with its reply).
class DrivenReplyDeadlines {
 public:
  DrivenReplyDeadlines() : state_(std::make_shared<State>()) {
    brenk::ReplyDeadlines::setGlobal(std::make_shared<Source>(state_));
  }
  ~DrivenReplyDeadlines() { brenk::ReplyDeadlines::setGlobal(nullptr); }
  DrivenReplyDeadlines(const DrivenReplyDeadlines&) = delete;
  DrivenReplyDeadlines& operator=(const DrivenReplyDeadlines&) = delete;

  // Expires every deadline armed and not yet dropped (not those armed while they expire); gives
  // how many expired.
  int expireAll() {
    const int last = state_->next;
    int expired = 0;
    // An expiry may drop deadlines and arm new ones (the next attempt): look up again after each.
    for (auto it = state_->waiting.begin(); it != state_->waiting.end() && it->first < last;) {
      const int id = it->first;
      std::function<void()> expire = std::move(it->second);
      state_->waiting.erase(it);
      ++expired;
      expire();
      it = state_->waiting.upper_bound(id);
    }
    return expired;
  }
  // How many deadlines are armed and not yet dropped or expired.
  int pending() const { return static_cast<int>(state_->waiting.size()); }
  // The limit of every deadline armed so far, in order.
  std::vector<std::chrono::milliseconds> armed() const { return state_->armed; }

 private:
  struct State {
    std::map<int, std::function<void()>> waiting;  // by the order they were armed
    std::vector<std::chrono::milliseconds> armed;
    int next = 0;
  };

  class Deadline final : public brenk::ReplyDeadlines::Deadline {
   public:
    Deadline(std::weak_ptr<State> state, int id) : state_(std::move(state)), id_(id) {}
    ~Deadline() override {
      if (auto state = state_.lock()) state->waiting.erase(id_);
    }

   private:
    std::weak_ptr<State> state_;
    int id_;
  };

  class Source final : public brenk::ReplyDeadlines {
   public:
    explicit Source(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::unique_ptr<brenk::ReplyDeadlines::Deadline> arm(std::chrono::milliseconds timeout,
                                                          std::function<void()> expire) override {
      const int id = state_->next++;
      state_->armed.push_back(timeout);
      state_->waiting.emplace(id, std::move(expire));
      return std::make_unique<DrivenReplyDeadlines::Deadline>(state_, id);
    }

   private:
    std::shared_ptr<State> state_;
  };

  std::shared_ptr<State> state_;
};

}  // namespace testsupport
