#pragma once

// The kinds of state holder:
//   Provider<T>                 a value computed synchronously from other holders
//   FutureProvider<T>           an AsyncValue<T> computed by one asynchronous function
//   ControllerProvider<C>       an AsyncValue<T> built by an AsyncController<T> plus its operations
//   SettableProvider<T>         a plain value with an initial value, replaced by set()
//   StateControllerProvider<C>  an immutable state owned by a StateController<S>
//   SelectProvider<T, Equal>    a value selected from other holders, told only when it differs
// and Family<Kind, Key> for keyed holders: family(key) gives the member, the same holder for
// equal keys.

#include <QCoroTask>
#include <QPointer>
#include <QtGlobal>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/spawn.h"

namespace brenk {

namespace detail {

// A descriptor whose element is made from one stored function.
template <typename Element, typename Fn>
class FnDescriptor final : public ProviderDescriptor {
 public:
  FnDescriptor(ProviderId id, QString name, Lifetime lifetime, Fn fn)
      : ProviderDescriptor(std::move(id), std::move(name), lifetime), fn_(std::move(fn)) {}
  std::unique_ptr<ProviderElementBase> createElement(
      ProviderContainer& container, std::shared_ptr<const ProviderDescriptor> self) const override {
    return std::make_unique<Element>(container, std::move(self), fn_);
  }

 private:
  Fn fn_;
};

// Stable identity of a holder declaration, shared by its copies.
struct Origin {};

// Common part of the holder declarations.
template <typename Element, typename Fn>
class Declaration {
 public:
  Declaration(QString name, Fn fn, Lifetime lifetime)
      : origin_(std::make_shared<Origin>()) {
    descriptor_ = std::make_shared<FnDescriptor<Element, Fn>>(ProviderId{origin_.get(), QString(), false},
                                                             std::move(name), lifetime, std::move(fn));
  }
  Declaration(ProviderId id, QString name, Fn fn, Lifetime lifetime) {
    descriptor_ = std::make_shared<FnDescriptor<Element, Fn>>(std::move(id), std::move(name), lifetime,
                                                             std::move(fn));
  }
  const std::shared_ptr<const ProviderDescriptor>& descriptor() const { return descriptor_; }
  const QString& name() const { return descriptor_->name(); }

 private:
  std::shared_ptr<Origin> origin_;
  std::shared_ptr<const ProviderDescriptor> descriptor_;
};

// Shared value handling of the asynchronous kinds.
//
// A load is a computation of the holder or a reload of its controller. Only the latest load
// started may set the value, and an operation's change outlasts every load started before it:
// what such a load read may predate the change.
//   - Data or an error an operation puts in place of data stays; the older load is dropped.
//   - Data or an error an operation sets while the holder has no data yet is incomplete (the
//     load was to bring the rest), so the older load is dropped and the holder loads again.
//   - An operation that only marks the value as loading changes nothing a load could undo.
template <typename T>
class AsyncElement : public ProviderElementBase {
 public:
  using ProviderElementBase::ProviderElementBase;
  const AsyncValue<T>& value() const { return value_; }

  void setValue(AsyncValue<T> value) {
    value_ = std::move(value);
    if (value_.hasError()) this->reportFailure(value_.error());
    emit changed();
    if (!value_.isLoading()) emit settled();
  }

  // A load's place among the loads and operations' writes of the holder.
  struct LoadTicket {
    quint64 load = 0;         // which load it is
    quint64 replacedData = 0;  // operations that had put data or an error in place of data
    quint64 withoutData = 0;   // operations that had set data or an error while there was none
  };
  enum class LoadOutcome { Apply, Drop, LoadAgain };

  // Starts a load: older loads still running are dropped when they answer.
  LoadTicket beginLoad() { return LoadTicket{++latestLoad_, operationsReplacingData_, operationsWithoutData_}; }
  // What becomes of the answer of the load that was given `ticket`.
  LoadOutcome outcomeOf(const LoadTicket& ticket) const {
    if (this->isRetired() || ticket.load != latestLoad_) return LoadOutcome::Drop;
    if (ticket.withoutData != operationsWithoutData_) return LoadOutcome::LoadAgain;
    if (ticket.replacedData != operationsReplacingData_) return LoadOutcome::Drop;
    return LoadOutcome::Apply;
  }
  // A value set by an operation of the holder's controller.
  void setFromOperation(AsyncValue<T> value) {
    if (!value.isLoading()) ++(value_.hasValue() ? operationsReplacingData_ : operationsWithoutData_);
    setValue(std::move(value));
  }

 protected:
  // The previous user's value is dropped, and a computation still running for it is ignored.
  void discardState() override {
    ++latestLoad_;
    value_ = AsyncValue<T>();
  }

 protected:
  // Starts a computation; its result is applied as the rules above say, while the element
  // still exists.
  void startComputation(std::function<QCoro::Task<T>()> compute) {
    const LoadTicket ticket = beginLoad();
    if (value_.isLoading() && !value_.hasValue() && ticket.load == 1) {
      // First computation: the value is already "loading".
    } else {
      setValue(value_.asLoading());
    }
    spawn(run(ticket, std::move(compute), descriptorHandle()));
  }

 private:
  QCoro::Task<> run(LoadTicket ticket, std::function<QCoro::Task<T>()> compute,
                    std::shared_ptr<const ProviderDescriptor> keep) {
    this->beginComputation();
    std::optional<T> result;
    std::exception_ptr error;
    try {
      result.emplace(co_await compute());
    } catch (...) {
      error = std::current_exception();
    }
    const LoadOutcome outcome = outcomeOf(ticket);
    if (outcome == LoadOutcome::Apply) {
      if (error) {
        setValue(AsyncValue<T>::error(error, value_.hasValue() ? std::optional<T>(*value_.valueOrNull())
                                                                : std::nullopt));
      } else {
        setValue(AsyncValue<T>::data(std::move(*result)));
      }
    } else if (outcome == LoadOutcome::LoadAgain) {
      this->invalidate();
    }
    this->finishComputation();
    (void)keep;
  }

  AsyncValue<T> value_;
  quint64 latestLoad_ = 0;
  quint64 operationsReplacingData_ = 0;
  quint64 operationsWithoutData_ = 0;
};

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Provider<T>: synchronous computed value.

template <typename T>
class SyncElement final : public ProviderElementBase {
 public:
  using Fn = std::function<T(Ref&)>;
  SyncElement(ProviderContainer& container, std::shared_ptr<const ProviderDescriptor> d, Fn fn)
      : ProviderElementBase(container, std::move(d)), fn_(std::move(fn)) {}
  const T& value() const { return *value_; }

 protected:
  void build() override {
    value_.emplace(fn_(ref()));
    emit changed();
  }

 private:
  Fn fn_;
  std::optional<T> value_;
};

template <typename T>
class Provider : public detail::Declaration<SyncElement<T>, std::function<T(Ref&)>> {
  using Base = detail::Declaration<SyncElement<T>, std::function<T(Ref&)>>;

 public:
  using ValueType = T;
  using Fn = std::function<T(Ref&)>;
  static constexpr bool kIsAsync = false;
  Provider(QString name, Fn fn, Lifetime lifetime = Lifetime::AutoDispose)
      : Base(std::move(name), std::move(fn), lifetime) {}
  Provider(ProviderId id, QString name, Fn fn, Lifetime lifetime)
      : Base(std::move(id), std::move(name), std::move(fn), lifetime) {}
  static T readValue(ProviderElementBase& e) { return static_cast<SyncElement<T>&>(e).value(); }
};

// ---------------------------------------------------------------------------------------------
// FutureProvider<T>: asynchronous computed value.

template <typename T>
class FutureElement final : public detail::AsyncElement<T> {
 public:
  using Fn = std::function<QCoro::Task<T>(Ref&)>;
  FutureElement(ProviderContainer& container, std::shared_ptr<const ProviderDescriptor> d, Fn fn)
      : detail::AsyncElement<T>(container, std::move(d)), fn_(std::move(fn)) {}

 protected:
  void build() override {
    this->startComputation([this] { return fn_(this->ref()); });
  }

 private:
  Fn fn_;
};

template <typename T>
class FutureProvider : public detail::Declaration<FutureElement<T>, std::function<QCoro::Task<T>(Ref&)>> {
  using Base = detail::Declaration<FutureElement<T>, std::function<QCoro::Task<T>(Ref&)>>;

 public:
  using ValueType = T;
  using Fn = std::function<QCoro::Task<T>(Ref&)>;
  static constexpr bool kIsAsync = true;
  FutureProvider(QString name, Fn fn, Lifetime lifetime = Lifetime::AutoDispose)
      : Base(std::move(name), std::move(fn), lifetime) {}
  FutureProvider(ProviderId id, QString name, Fn fn, Lifetime lifetime)
      : Base(std::move(id), std::move(name), std::move(fn), lifetime) {}
  static AsyncValue<T> readValue(ProviderElementBase& e) { return static_cast<FutureElement<T>&>(e).value(); }
};

// ---------------------------------------------------------------------------------------------
// ControllerProvider<C>: an AsyncController builds the value and offers operations on it.

template <typename T>
class AsyncController : public ControllerObject {
 public:
  using ValueType = T;
  // Computes the value; runs on first use and on every invalidation or refresh. It gives the
  // value by returning it (setState is for operations).
  virtual QCoro::Task<T> build(Ref& ref) = 0;

  const AsyncValue<T>& state() const { return detached_ ? detachedState_ : element_->value(); }
  // The data; raises the error or StateError while loading without data.
  const T& value() const { return state().value(); }
  // A controller replaced when its holder was reset for another user: what it still sets no
  // longer reaches the holder.
  bool isDetached() const { return detached_; }

 protected:
  // An operation's new value. Its data or error is not overwritten by a computation or reload
  // that started before it (see AsyncElement).
  void setState(AsyncValue<T> value) {
    if (detached_) {
      detachedState_ = std::move(value);
    } else {
      element_->setFromOperation(std::move(value));
    }
    emit stateChanged();
  }
  Ref& ref() const { return element_->ref(); }
  ProviderContainer& container() const { return element_->container(); }

  // A reload: shows `meanwhile` (loading), then the data or the failure of `load`; never raises.
  // It is a load like the holder's computations: only the latest load started sets the value,
  // and an operation's change made meanwhile stays (or, made while there was no data, has the
  // holder load again).
  QCoro::Task<> reloadWith(std::function<QCoro::Task<T>()> load,
                           AsyncValue<T> meanwhile = AsyncValue<T>::loading()) {
    using Element = detail::AsyncElement<T>;
    QPointer<ControllerObject> self(this);
    const quint64 reload = ++latestReload_;
    const bool attached = !detached_;
    showLoad(std::move(meanwhile));
    while (true) {
      const typename Element::LoadTicket ticket = attached ? element_->beginLoad() : typename Element::LoadTicket{};
      std::optional<T> loaded;
      std::exception_ptr failure;
      try {
        QCoro::Task<T> loading = load();
        loaded.emplace(co_await std::move(loading));
      } catch (...) {
        failure = std::current_exception();
      }
      if (!self || latestReload_ != reload) co_return;
      if (attached && !detached_) {
        const typename Element::LoadOutcome outcome = element_->outcomeOf(ticket);
        if (outcome == Element::LoadOutcome::Drop) co_return;
        if (outcome == Element::LoadOutcome::LoadAgain) {
          showLoad(state().asLoading());
          continue;
        }
      }
      showLoad(failure ? AsyncValue<T>::error(failure) : AsyncValue<T>::data(std::move(*loaded)));
      co_return;
    }
  }

 private:
  template <typename C>
  friend class ControllerElement;
  // A value of a reload of this controller.
  void showLoad(AsyncValue<T> value) {
    if (detached_) {
      detachedState_ = std::move(value);
    } else {
      element_->setValue(std::move(value));
    }
    emit stateChanged();
  }

  detail::AsyncElement<T>* element_ = nullptr;
  quint64 latestReload_ = 0;  // a detached controller's reloads: the latest one sets its state
  bool detached_ = false;
  AsyncValue<T> detachedState_;
  int runningBuilds_ = 0;
  bool deleteWhenIdle_ = false;
};

template <typename C>
class ControllerElement final : public detail::AsyncElement<typename C::ValueType> {
 public:
  using T = typename C::ValueType;
  using Fn = std::function<std::unique_ptr<C>()>;
  ControllerElement(ProviderContainer& container, std::shared_ptr<const ProviderDescriptor> d, Fn make)
      : detail::AsyncElement<T>(container, std::move(d)), make_(std::move(make)) {}
  ~ControllerElement() override { controller_.reset(); }
  C& controller() { return *controller_; }

 protected:
  void build() override {
    if (!controller_) {
      controller_ = make_();
      controller_->element_ = this;
    }
    C* controller = controller_.get();
    this->startComputation([this, controller] { return buildWith(controller, this->ref()); });
  }
  void discardState() override {
    detail::AsyncElement<T>::discardState();
    if (controller_) {
      // Operations of the old controller may still be waiting; nothing it sets reaches this
      // holder any more. It is deleted on a later turn, where its operations can see it is gone
      // (QPointer), and never while one of its builds still runs (a build goes on in it after
      // its awaits).
      controller_->detached_ = true;
      C* old = controller_.release();
      if (old->runningBuilds_ == 0) {
        old->deleteLater();
      } else {
        old->deleteWhenIdle_ = true;
      }
    }
  }

 private:
  static QCoro::Task<T> buildWith(C* controller, Ref& ref) {
    ++controller->runningBuilds_;
    std::optional<T> result;
    std::exception_ptr failure;
    try {
      QCoro::Task<T> building = controller->build(ref);
      result.emplace(co_await std::move(building));
    } catch (...) {
      failure = std::current_exception();
    }
    if (--controller->runningBuilds_ == 0 && controller->deleteWhenIdle_) controller->deleteLater();
    if (failure) std::rethrow_exception(failure);
    co_return T(std::move(*result));
  }

  Fn make_;
  std::unique_ptr<C> controller_;
};

template <typename C>
class ControllerProvider : public detail::Declaration<ControllerElement<C>, std::function<std::unique_ptr<C>()>> {
  using Base = detail::Declaration<ControllerElement<C>, std::function<std::unique_ptr<C>()>>;

 public:
  using Controller = C;
  using ValueType = typename C::ValueType;
  using Fn = std::function<std::unique_ptr<C>()>;
  static constexpr bool kIsAsync = true;
  ControllerProvider(QString name, Fn make, Lifetime lifetime = Lifetime::AutoDispose)
      : Base(std::move(name), std::move(make), lifetime) {}
  ControllerProvider(ProviderId id, QString name, Fn make, Lifetime lifetime)
      : Base(std::move(id), std::move(name), std::move(make), lifetime) {}
  static AsyncValue<ValueType> readValue(ProviderElementBase& e) {
    return static_cast<ControllerElement<C>&>(e).value();
  }
  static C& controllerOf(ProviderElementBase& e) { return static_cast<ControllerElement<C>&>(e).controller(); }
};

// ---------------------------------------------------------------------------------------------
// SettableProvider<T>: a plain value anyone can replace.

template <typename T>
class SettableElement final : public ProviderElementBase {
 public:
  using Fn = std::function<T(Ref&)>;
  SettableElement(ProviderContainer& container, std::shared_ptr<const ProviderDescriptor> d, Fn initial)
      : ProviderElementBase(container, std::move(d)), initial_(std::move(initial)) {}
  const T& value() const { return *value_; }
  // Replaces the value. Watchers are told only when it differs: writing back the value a view
  // has just read does not make that view, or anything that watches the holder, start over.
  // Values that cannot be compared always count as new.
  void assign(T value) {
    if constexpr (std::equality_comparable<T>) {
      if (value_ && *value_ == value) return;
    }
    value_.emplace(std::move(value));
    emit changed();
  }

 protected:
  void build() override { assign(initial_(ref())); }

 private:
  Fn initial_;
  std::optional<T> value_;
};

template <typename T>
class SettableProvider : public detail::Declaration<SettableElement<T>, std::function<T(Ref&)>> {
  using Base = detail::Declaration<SettableElement<T>, std::function<T(Ref&)>>;

 public:
  using ValueType = T;
  using Fn = std::function<T(Ref&)>;
  static constexpr bool kIsAsync = false;
  SettableProvider(QString name, Fn initial, Lifetime lifetime = Lifetime::AutoDispose)
      : Base(std::move(name), std::move(initial), lifetime) {}
  SettableProvider(ProviderId id, QString name, Fn initial, Lifetime lifetime)
      : Base(std::move(id), std::move(name), std::move(initial), lifetime) {}
  static T readValue(ProviderElementBase& e) { return static_cast<SettableElement<T>&>(e).value(); }
  static void assign(ProviderElementBase& e, T value) { static_cast<SettableElement<T>&>(e).assign(std::move(value)); }
};

// ---------------------------------------------------------------------------------------------
// StateControllerProvider<C>: an immutable state record replaced by the controller's operations.

template <typename S>
class StateController : public ControllerObject {
 public:
  using State = S;
  explicit StateController(S initial) : state_(std::move(initial)) {}
  const S& state() const { return state_; }

 protected:
  void setState(S state) {
    state_ = std::move(state);
    emit stateChanged();
  }

 private:
  S state_;
};

template <typename C>
class StateControllerElement final : public ProviderElementBase {
 public:
  using Fn = std::function<std::unique_ptr<C>(Ref&)>;
  StateControllerElement(ProviderContainer& container, std::shared_ptr<const ProviderDescriptor> d, Fn make)
      : ProviderElementBase(container, std::move(d)), make_(std::move(make)) {}
  ~StateControllerElement() override { controller_.reset(); }
  C& controller() { return *controller_; }

 protected:
  void build() override {
    controller_ = make_(ref());
    QObject::connect(controller_.get(), &ControllerObject::stateChanged, this, &ProviderElementBase::changed);
    emit changed();
  }
  void discardState() override {
    if (controller_) {
      QObject::disconnect(controller_.get(), nullptr, this, nullptr);
      controller_.release()->deleteLater();
    }
  }

 private:
  Fn make_;
  std::unique_ptr<C> controller_;
};

template <typename C>
class StateControllerProvider
    : public detail::Declaration<StateControllerElement<C>, std::function<std::unique_ptr<C>(Ref&)>> {
  using Base = detail::Declaration<StateControllerElement<C>, std::function<std::unique_ptr<C>(Ref&)>>;

 public:
  using Controller = C;
  using ValueType = typename C::State;
  using Fn = std::function<std::unique_ptr<C>(Ref&)>;
  static constexpr bool kIsAsync = false;
  StateControllerProvider(QString name, Fn make, Lifetime lifetime = Lifetime::AutoDispose)
      : Base(std::move(name), std::move(make), lifetime) {}
  StateControllerProvider(ProviderId id, QString name, Fn make, Lifetime lifetime)
      : Base(std::move(id), std::move(name), std::move(make), lifetime) {}
  static ValueType readValue(ProviderElementBase& e) {
    return static_cast<StateControllerElement<C>&>(e).controller().state();
  }
  static C& controllerOf(ProviderElementBase& e) { return static_cast<StateControllerElement<C>&>(e).controller(); }
};

// ---------------------------------------------------------------------------------------------
// SelectProvider<T, Equal>: a value selected from other holders that tells its watchers only
// when the selection differs from the previous one (by `Equal`), so a view that shows one
// aspect of a busy state is not rebuilt for changes of the others.

// Lists compared by identity: equal while both share one storage.
struct SameListStorage {
  template <typename L>
  bool operator()(const L& a, const L& b) const {
    return a.size() == b.size() && a.constData() == b.constData();
  }
};
// Every selection counts as new.
struct NeverEqual {
  template <typename V>
  bool operator()(const V&, const V&) const {
    return false;
  }
};

template <typename T, typename Equal>
class SelectElement final : public ProviderElementBase {
 public:
  using Fn = std::function<T(Ref&)>;
  SelectElement(ProviderContainer& container, std::shared_ptr<const ProviderDescriptor> d, Fn fn)
      : ProviderElementBase(container, std::move(d)), fn_(std::move(fn)) {}
  const T& value() const { return *value_; }

 protected:
  void build() override {
    T next = fn_(ref());
    if (value_ && Equal()(*value_, next)) return;
    value_.emplace(std::move(next));
    emit changed();
  }
  void discardState() override { value_.reset(); }

 private:
  Fn fn_;
  std::optional<T> value_;
};

template <typename T, typename Equal = std::equal_to<T>>
class SelectProvider : public detail::Declaration<SelectElement<T, Equal>, std::function<T(Ref&)>> {
  using Base = detail::Declaration<SelectElement<T, Equal>, std::function<T(Ref&)>>;

 public:
  using ValueType = T;
  using Fn = std::function<T(Ref&)>;
  static constexpr bool kIsAsync = false;
  SelectProvider(QString name, Fn fn, Lifetime lifetime = Lifetime::AutoDispose)
      : Base(std::move(name), std::move(fn), lifetime) {}
  SelectProvider(ProviderId id, QString name, Fn fn, Lifetime lifetime)
      : Base(std::move(id), std::move(name), std::move(fn), lifetime) {}
  static T readValue(ProviderElementBase& e) { return static_cast<SelectElement<T, Equal>&>(e).value(); }
};

// ---------------------------------------------------------------------------------------------
// Family<Member, Key>: one member holder per key. The member's function takes the key as its
// last argument: FutureProvider's (Ref&, const Key&), ControllerProvider's (const Key&), ...

template <typename Member, typename Key>
class Family {
 public:
  template <typename KeyedFn>
  Family(QString name, KeyedFn fn, Lifetime lifetime = Lifetime::AutoDispose)
      : origin_(std::make_shared<detail::Origin>()),
        name_(std::move(name)),
        lifetime_(lifetime),
        bind_([fn = std::move(fn)](const Key& key) -> typename Member::Fn {
          return [fn, key](auto&&... args) { return fn(std::forward<decltype(args)>(args)..., key); };
        }) {}

  Member operator()(const Key& key) const {
    const QString keyText = providerKeyText(key);
    return Member(ProviderId{origin_.get(), keyText, true}, name_ + QLatin1Char('(') + keyText + QLatin1Char(')'),
                  bind_(key), lifetime_);
  }
  const void* origin() const { return origin_.get(); }
  const QString& name() const { return name_; }

 private:
  std::shared_ptr<detail::Origin> origin_;
  QString name_;
  Lifetime lifetime_;
  std::function<typename Member::Fn(const Key&)> bind_;
};

template <typename T, typename Key>
using FutureProviderFamily = Family<FutureProvider<T>, Key>;
template <typename T, typename Key>
using ProviderFamily = Family<Provider<T>, Key>;
template <typename C, typename Key>
using ControllerProviderFamily = Family<ControllerProvider<C>, Key>;
template <typename T, typename Key>
using SettableProviderFamily = Family<SettableProvider<T>, Key>;
template <typename C, typename Key>
using StateControllerProviderFamily = Family<StateControllerProvider<C>, Key>;
template <typename T, typename Key, typename Equal = std::equal_to<T>>
using SelectProviderFamily = Family<SelectProvider<T, Equal>, Key>;

}  // namespace brenk
