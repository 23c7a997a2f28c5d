#pragma once

#include <QCoroTask>
#include <exception>
#include <functional>

namespace brenk {

// Receives every exception that escapes fire-and-forget work. Crash capture installs its own;
// the default writes the text to the debug console.
using EscapedExceptionHandler = std::function<void(std::exception_ptr)>;
void setEscapedExceptionHandler(EscapedExceptionHandler handler);
void reportEscapedException(std::exception_ptr error) noexcept;

namespace detail {
template <typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    reportEscapedException(std::current_exception());
  }
}
}  // namespace detail

// Starts a coroutine nobody awaits. It runs to completion on its own; an exception that escapes
// it goes to the escaped-exception handler instead of being lost.
template <typename T>
void spawn(QCoro::Task<T>&& task) {
  detail::runDetached(std::move(task));
}

}  // namespace brenk
