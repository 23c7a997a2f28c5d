#pragma once

#include <exception>
#include <optional>

#include "brenk_common/error/errors.h"

namespace brenk {

// The value of an asynchronous holder: loading, data or error. A recomputation keeps the
// previous data while it loads (isLoading() and hasValue() both true).
template <typename T>
class AsyncValue {
 public:
  // A value that is loading and has no data yet.
  AsyncValue() = default;
  static AsyncValue loading() { return AsyncValue(true, std::nullopt, nullptr); }
  static AsyncValue data(T value) { return AsyncValue(false, std::move(value), nullptr); }
  static AsyncValue error(std::exception_ptr error, std::optional<T> previous = std::nullopt) {
    return AsyncValue(false, std::move(previous), std::move(error));
  }

  // The same value marked as loading again, keeping data (but not the error).
  AsyncValue asLoading() const { return AsyncValue(true, value_, nullptr); }

  bool isLoading() const { return loading_; }
  bool hasValue() const { return value_.has_value(); }
  bool hasError() const { return error_ != nullptr; }

  // The data; raises the held error, or StateError while there is none.
  const T& value() const {
    if (error_) std::rethrow_exception(error_);
    if (!value_) throw StateError(QStringLiteral("The value is still loading"));
    return *value_;
  }
  const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
  std::exception_ptr error() const { return error_; }
  QString errorText() const { return brenk::errorText(error_); }

  // Calls the branch for the current state: error first, then data, then loading.
  template <typename OnData, typename OnError, typename OnLoading>
  auto when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const {
    if (loading_) return onLoading();
    if (error_) return onError(error_);
    return onData(*value_);
  }

 private:
  AsyncValue(bool loading, std::optional<T> value, std::exception_ptr error)
      : loading_(loading), value_(std::move(value)), error_(std::move(error)) {}
  bool loading_ = true;
  std::optional<T> value_;
  std::exception_ptr error_;
};

}  // namespace brenk
