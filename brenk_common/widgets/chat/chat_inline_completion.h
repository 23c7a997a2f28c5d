#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "brenk_common/utils/periodic_ticker.h"

namespace brenk {

class ChatInputField;
class FloatingChatPanel;

// The ghost-text completion of the chat input. Each change of the input's text or cursor waits
// 280 ms (on the global clock) for a pause, then, while the agent is idle, asks the session's
// service to continue the text. Only the answer of the latest request, and only for the very
// text it was asked for, is drawn. Commands and texts under two non-blank characters get none.
class ChatInlineCompletion : public QObject {
  Q_OBJECT

 public:
  ChatInlineCompletion(FloatingChatPanel* panel, ChatInputField* field);

  // On every change of the input's text or cursor.
  void schedule(const QString& text);
  void cancelDebounce();
  // Removes the completion (Escape, a send, the input losing the focus).
  void clear();
  // Appends the completion to the input with the cursor at the end; false without one.
  bool accept();

  const std::optional<QString>& completion() const { return completion_; }
  const std::optional<QString>& prefix() const { return prefix_; }
  // The pending pause while one runs (tests move the clock and run it).
  PeriodicTicker& debounce() { return debounce_; }
  int requestSequence() const { return requestSeq_; }

  static constexpr std::chrono::milliseconds kDebounce{280};

 private:
  QCoro::Task<> fetch(QString text);
  void set(std::optional<QString> completion, std::optional<QString> prefix);

  FloatingChatPanel* panel_;
  ChatInputField* field_;
  PeriodicTicker debounce_;
  QString debounceText_;
  std::optional<QString> completion_;
  std::optional<QString> prefix_;
  int requestSeq_ = 0;
};

}  // namespace brenk
