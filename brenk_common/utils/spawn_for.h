#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "brenk_common/utils/spawn.h"

namespace brenk {

namespace detail {
template <typename T, typename OnValue, typename OnFailure>
QCoro::Task<> runFor(QPointer<QObject> owner, QCoro::Task<T> task, OnValue onValue, OnFailure onFailure) {
  std::exception_ptr failure;
  if constexpr (std::is_void_v<T>) {
    try {
      co_await std::move(task);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!owner) co_return;
    if (failure) {
      onFailure(failure);
    } else {
      onValue();
    }
  } else {
    std::optional<T> value;
    try {
      value.emplace(co_await std::move(task));
    } catch (...) {
      failure = std::current_exception();
    }
    if (!owner) co_return;
    if (failure) {
      onFailure(failure);
    } else {
      onValue(std::move(*value));
    }
  }
}
}  // namespace detail

// Runs work on behalf of a QObject (usually a view): when the work ends, `onValue` gets the result
// or `onFailure` the exception, but only while `owner` still exists; after the owner is destroyed
// the outcome is dropped. An exception thrown by either handler goes to the escaped-exception
// handler like any other fire-and-forget work.
template <typename T, typename OnValue, typename OnFailure>
void spawnFor(QObject* owner, QCoro::Task<T>&& task, OnValue onValue, OnFailure onFailure) {
  spawn(detail::runFor<T>(QPointer<QObject>(owner), std::move(task), std::move(onValue), std::move(onFailure)));
}

}  // namespace brenk
