#pragma once

#include <QNetworkReply>
#include <QPointer>

namespace brenk {

// Owns a reply without fighting its network manager over it: the reply stays the manager's
// child, the holder only watches it. When the holder goes first it aborts a reply that still runs
// and deletes it later; when the manager goes first (and takes its replies along) the holder
// simply finds it gone.
class ReplyHolder {
 public:
  explicit ReplyHolder(QNetworkReply* reply) : reply_(reply) {}
  ~ReplyHolder() { reset(); }
  ReplyHolder(const ReplyHolder&) = delete;
  ReplyHolder& operator=(const ReplyHolder&) = delete;

  QNetworkReply* get() const { return reply_.data(); }
  QNetworkReply* operator->() const { return reply_.data(); }
  explicit operator bool() const { return !reply_.isNull(); }
  // Gives the reply up to the caller (null when it is gone).
  QNetworkReply* release();
  // Aborts the reply if it still runs and deletes it, both on the next event-loop turn.
  void reset();

 private:
  QPointer<QNetworkReply> reply_;
};

}  // namespace brenk
