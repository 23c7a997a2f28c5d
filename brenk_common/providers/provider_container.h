#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <functional>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QPointer>
#include <memory>
#include <type_traits>
#include <vector>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_element.h"
#include "brenk_common/providers/provider_observer.h"
#include "brenk_common/utils/next_signal.h"

namespace brenk {

// Holds the live state holders of one run. Holders are created on first use, shared by every
// watcher, and (unless kept alive) disposed one event-loop turn after the last subscription to
// them ends.
class ProviderContainer : public QObject {
  Q_OBJECT

 public:
  // `observers` are told of every holder that fails.
  explicit ProviderContainer(QObject* parent = nullptr, std::vector<std::shared_ptr<ProviderObserver>> observers = {});
  ~ProviderContainer() override;

  // The current value (building it when needed). An auto-disposed holder that nobody watches is
  // dropped again on the next event-loop turn.
  template <typename P>
  auto read(const P& provider) {
    ProviderElementBase& element = elementFor(provider.descriptor());
    element.ensureBuilt();
    scheduleDisposeCheck(element);
    return P::readValue(element);
  }

  // Keeps the holder alive and calls `callback(value)` on every change, in `context`'s thread,
  // until the subscription is released or `context` is destroyed.
  template <typename P, typename Callback>
  ProviderSubscription listen(const P& provider, QObject* context, Callback callback, bool fireImmediately = false) {
    ProviderElementBase& element = elementFor(provider.descriptor());
    element.addListener();
    ProviderSubscription hold(&element, {});
    element.ensureBuilt();
    ProviderElementBase* raw = &element;
    auto connection = QObject::connect(raw, &ProviderElementBase::changed, context,
                                       [raw, callback]() mutable { callback(P::readValue(*raw)); });
    hold.setConnection(connection);
    if (fireImmediately) callback(P::readValue(element));
    return hold;
  }

  // Keeps the holder alive without a callback.
  template <typename P>
  ProviderSubscription subscribe(const P& provider) {
    ProviderElementBase& element = elementFor(provider.descriptor());
    element.addListener();
    ProviderSubscription hold(&element, {});
    element.ensureBuilt();
    return hold;
  }

  // Awaits the data of an asynchronous holder; raises its error.
  template <typename P>
  QCoro::Task<typename P::ValueType> future(P provider) {
    ProviderSubscription hold = subscribe(provider);
    QPointer<ProviderElementBase> element = find(provider.descriptor()->id());
    while (true) {
      if (!element || element->isRetired()) {
        throw StateError(QStringLiteral("The holder was disposed while it was awaited"));
      }
      const auto value = P::readValue(*element);
      if (!value.isLoading()) co_return value.value();
      // The holder can settle several times in one turn (QCoro's signal waiter would resume
      // once per queued emission, the later ones into a finished wait). A single-shot timer
      // owned by this frame folds them into one wake-up on the next turn; it also wakes when
      // the holder goes, and its connections end with the frame.
      QTimer wake;
      wake.setSingleShot(true);
      QObject::connect(element.data(), &ProviderElementBase::settled, &wake, [&wake] { wake.start(0); });
      QObject::connect(element.data(), &QObject::destroyed, &wake, [&wake] { wake.start(0); });
      co_await nextSignal(&wake, &QTimer::timeout);
    }
  }

  // Marks a holder stale: recomputed at once while watched, on next use otherwise. A keyed
  // holder invalidates all of its members.
  template <typename P>
  void invalidate(const P& provider) {
    if constexpr (requires { provider.descriptor(); }) {
      if (ProviderElementBase* element = find(provider.descriptor()->id())) element->invalidate();
    } else {
      invalidateOrigin(provider.origin());
    }
  }

  // Recomputes now (creating the holder if needed). For an asynchronous holder the result is a
  // task that gives the new data; for the others the new value.
  template <typename P>
  auto refresh(const P& provider) {
    ProviderElementBase& element = elementFor(provider.descriptor());
    element.rebuild();
    if constexpr (P::kIsAsync) {
      return future(provider);
    } else {
      scheduleDisposeCheck(element);
      return P::readValue(element);
    }
  }

  // The controller object of a controller holder.
  template <typename P>
  typename P::Controller& notifier(const P& provider) {
    ProviderElementBase& element = elementFor(provider.descriptor());
    element.ensureBuilt();
    scheduleDisposeCheck(element);
    return P::controllerOf(element);
  }

  // Replaces the value of a settable holder.
  template <typename P>
  void set(const P& provider, typename P::ValueType value) {
    ProviderElementBase& element = elementFor(provider.descriptor());
    element.ensureBuilt();
    P::assign(element, std::move(value));
    scheduleDisposeCheck(element);
  }

  // Whether the holder is live in this container (for diagnostics and tests).
  template <typename P>
  bool isAlive(const P& provider) const {
    return find(provider.descriptor()->id()) != nullptr;
  }
  int aliveCount() const { return static_cast<int>(elements_.size()); }

  // Nothing one user saw may reach the next: drops every holder of the user that nobody
  // watches, and starts the watched ones over without their previous value. The session calls
  // it when the user signs out and when another user signs in, with the change of session as
  // `change`, run after the old values are dropped and before the holders are computed anew.
  // Holders join by reading the session (or a holder that did) through their Ref, or with
  // Ref::markUserScoped.
  void resetUserScopedHolders(const std::function<void()>& change = {});
  // Whether the live holder belongs to the user (diagnostics and tests).
  template <typename P>
  bool isUserScoped(const P& provider) const {
    ProviderElementBase* element = find(provider.descriptor()->id());
    return element && element->userScope() == UserScope::Scoped;
  }

  // Internal: tells the observers that a holder failed (an observer's own failure is dropped).
  void reportFailure(const ProviderElementBase& holder, std::exception_ptr error);
  // Internal: the live element of a descriptor, created when missing.
  ProviderElementBase& elementFor(const std::shared_ptr<const ProviderDescriptor>& descriptor);
  ProviderElementBase* find(const ProviderId& id) const;
  void scheduleDisposeCheck(ProviderElementBase& element);

 private:
  void invalidateOrigin(const void* origin);
  void disposeIfUnused(const ProviderId& id);

  QHash<ProviderId, ProviderElementBase*> elements_;
  std::vector<std::shared_ptr<ProviderObserver>> observers_;
  bool destroying_ = false;
};

// ---------------------------------------------------------------------------------------------
// Ref

template <typename P>
void Ref::inheritUserScope(const P& provider) {
  const ProviderElementBase* other = container_.find(provider.descriptor()->id());
  if (other && other->userScope() != UserScope::None) element_.markUserScoped();
}

template <typename P>
auto Ref::watch(const P& provider) -> decltype(P::readValue(std::declval<ProviderElementBase&>())) {
  ProviderElementBase* self = &element_;
  element_.addDependency(
      container_.listen(provider, self, [self](const auto&) { self->invalidate(); }));
  inheritUserScope(provider);
  return P::readValue(*container_.find(provider.descriptor()->id()));
}

template <typename P>
auto Ref::read(const P& provider) -> decltype(P::readValue(std::declval<ProviderElementBase&>())) {
  auto value = container_.read(provider);
  inheritUserScope(provider);
  return value;
}

template <typename P>
auto Ref::watchFuture(const P& provider) {
  ProviderElementBase* self = &element_;
  // The computation awaits the holder's current run, so its settling is not a change for us;
  // a new run (or data set directly) is.
  auto awaiting = std::make_shared<bool>(container_.read(provider).isLoading());
  element_.addDependency(container_.listen(provider, self, [self, awaiting](const auto& value) {
    if (!value.isLoading() && *awaiting) {
      *awaiting = false;
      return;
    }
    *awaiting = value.isLoading();
    self->invalidate();
  }));
  inheritUserScope(provider);
  return container_.future(provider);
}

template <typename P>
auto Ref::readFuture(const P& provider) {
  container_.elementFor(provider.descriptor()).ensureBuilt();
  inheritUserScope(provider);
  return container_.future(provider);
}

// ---------------------------------------------------------------------------------------------
// Keys of keyed holders

template <typename K>
QString providerKeyText(const K& key) {
  if constexpr (std::is_same_v<K, QString>) {
    return key;
  } else if constexpr (std::is_same_v<K, bool>) {
    return key ? QStringLiteral("true") : QStringLiteral("false");
  } else if constexpr (std::is_arithmetic_v<K>) {
    return QString::number(key);
  } else if constexpr (requires { key.first; key.second; }) {
    return QStringLiteral("(") + providerKeyText(key.first) + QStringLiteral(", ") +
           providerKeyText(key.second) + QStringLiteral(")");
  } else {
    return key.toString();
  }
}

}  // namespace brenk
