#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace brenk {

class ProviderContainer;
class ProviderElementBase;

// Whether a holder keeps its value when nobody watches it.
enum class Lifetime { AutoDispose, KeepAlive };

// How a holder relates to the signed-in user. The session holders are sources; a holder that
// reads a source, or a holder that read one, belongs to the user and is reset when the user
// signs out or another user signs in (ProviderContainer::resetUserScopedHolders).
enum class UserScope { None, Source, Scoped };

// Identity of a holder: the holder (or keyed holder) it was declared as, plus the key's text
// for members of a keyed holder.
struct ProviderId {
  const void* origin = nullptr;
  QString key;
  bool hasKey = false;
  friend bool operator==(const ProviderId& a, const ProviderId& b) {
    return a.origin == b.origin && a.hasKey == b.hasKey && a.key == b.key;
  }
};

inline size_t qHash(const ProviderId& id, size_t seed = 0) {
  return ::qHash(reinterpret_cast<quintptr>(id.origin), seed) ^ ::qHash(id.key, seed);
}

// Type-erased description of a holder: its identity, name, lifetime and how to make the live
// element in a container.
class ProviderDescriptor {
 public:
  ProviderDescriptor(ProviderId id, QString name, Lifetime lifetime)
      : id_(std::move(id)), name_(std::move(name)), lifetime_(lifetime) {}
  virtual ~ProviderDescriptor() = default;
  const ProviderId& id() const { return id_; }
  const QString& name() const { return name_; }
  Lifetime lifetime() const { return lifetime_; }
  virtual std::unique_ptr<ProviderElementBase> createElement(
      ProviderContainer& container, std::shared_ptr<const ProviderDescriptor> self) const = 0;

 private:
  ProviderId id_;
  QString name_;
  Lifetime lifetime_;
};

// RAII hold on a holder: while it lives the holder stays alive, and its callback (if any)
// runs on every change. Moving transfers the hold; destruction releases it. It takes over one
// listener count that the caller has added to the element.
class ProviderSubscription {
 public:
  ProviderSubscription() = default;
  ProviderSubscription(ProviderElementBase* element, QMetaObject::Connection connection);
  ProviderSubscription(ProviderSubscription&& other) noexcept;
  ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
  ProviderSubscription(const ProviderSubscription&) = delete;
  ProviderSubscription& operator=(const ProviderSubscription&) = delete;
  ~ProviderSubscription() { release(); }

  void release();
  void setConnection(QMetaObject::Connection connection) { connection_ = connection; }
  bool isActive() const { return !element_.isNull(); }

 private:
  QPointer<ProviderElementBase> element_;
  QMetaObject::Connection connection_;
};

// What a holder's computation sees: the container, and subscriptions to the holders it
// watches (released when it recomputes or is disposed).
class Ref {
 public:
  explicit Ref(ProviderContainer& container, ProviderElementBase& element)
      : container_(container), element_(element) {}
  ProviderContainer& container() const { return container_; }

  // The current value of another holder; a change of it recomputes this one.
  template <typename P>
  auto watch(const P& provider) -> decltype(P::readValue(std::declval<ProviderElementBase&>()));
  // The current value without a dependency.
  template <typename P>
  auto read(const P& provider) -> decltype(P::readValue(std::declval<ProviderElementBase&>()));
  // Awaits the data of an asynchronous holder and recomputes this one when it changes.
  template <typename P>
  auto watchFuture(const P& provider);
  // Awaits the data of an asynchronous holder without a dependency.
  template <typename P>
  auto readFuture(const P& provider);

  // Runs when the holder is disposed or before it recomputes.
  void onDispose(std::function<void()> callback);
  // This holder keeps the signed-in session itself: holders that read it belong to the user,
  // but it is not reset with them.
  void markUserSource();
  // This holder's value belongs to the signed-in user (holders that read the session or a
  // holder of the user are marked on their own).
  void markUserScoped();
  // Marks this holder stale (recomputed at once while watched).
  void invalidateSelf();
  const QString& name() const;

 private:
  template <typename P>
  void inheritUserScope(const P& provider);

  ProviderContainer& container_;
  ProviderElementBase& element_;
};

// A live holder inside a container. Kinds of holder derive from it and store their value.
class ProviderElementBase : public QObject {
  Q_OBJECT

 public:
  ProviderElementBase(ProviderContainer& container, std::shared_ptr<const ProviderDescriptor> descriptor);
  ~ProviderElementBase() override;

  const QString& name() const { return descriptor_->name(); }
  const ProviderId& id() const { return descriptor_->id(); }
  bool keepAlive() const { return descriptor_->lifetime() == Lifetime::KeepAlive; }
  int listenerCount() const { return listeners_; }
  ProviderContainer& container() const { return container_; }
  Ref& ref() { return ref_; }

  // Computes the value when it has none yet or is stale.
  void ensureBuilt();
  // Marks the value stale: recomputed at once while watched, otherwise on next use.
  void invalidate();
  // Recomputes now.
  void rebuild();
  // Drops the value, the dependencies and runs the dispose callbacks.
  void disposeValue();

  UserScope userScope() const { return userScope_; }
  void markUserSource() { userScope_ = UserScope::Source; }
  void markUserScoped() {
    if (userScope_ == UserScope::None) userScope_ = UserScope::Scoped;
  }
  // A watched holder of the user starts over in two steps: its value (and controller) of the
  // previous user is dropped without being shown again, then (unless something used it in
  // between) it is computed anew.
  void discardForUser();
  void finishUserReset();

  // Takes the element out of service: its value and dependencies are dropped, waiters wake up,
  // and it is deleted now, or when its last running computation ends.
  void retire();
  bool isRetired() const { return retired_; }

  void addListener() { ++listeners_; }
  void removeListener();

  // Tells the container's observers that this holder failed.
  void reportFailure(std::exception_ptr error);

  void addDependency(ProviderSubscription subscription) { dependencies_.push_back(std::move(subscription)); }
  void addDisposeCallback(std::function<void()> callback) { onDispose_.push_back(std::move(callback)); }

 signals:
  // The value changed (including to loading).
  void changed();
  // An asynchronous value reached data or error.
  void settled();

 protected:
  // Kinds compute their value here; a dependency's change calls invalidate().
  virtual void build() = 0;
  // Kinds drop what they hold for the previous user (value, controller) before a reset rebuild.
  virtual void discardState() {}
  // The descriptor must outlive any computation still running.
  std::shared_ptr<const ProviderDescriptor> descriptorHandle() const { return descriptor_; }
  bool isBuilding() const { return building_; }
  // Asynchronous kinds count their running computations so that a retired element outlives
  // them; the last one to finish calls finishComputation() and the element is deleted.
  void beginComputation() { ++running_; }
  void finishComputation();

 private:
  void runDisposeCallbacks();

  ProviderContainer& container_;
  std::shared_ptr<const ProviderDescriptor> descriptor_;
  Ref ref_;
  int listeners_ = 0;
  bool built_ = false;
  bool stale_ = false;
  bool building_ = false;
  bool rebuildRequested_ = false;
  bool retired_ = false;
  bool resetPending_ = false;
  UserScope userScope_ = UserScope::None;
  int running_ = 0;
  std::vector<ProviderSubscription> dependencies_;
  std::vector<std::function<void()>> onDispose_;
};

}  // namespace brenk

namespace brenk {

// Base of controller objects: emits stateChanged() whenever a controller replaces its state.
class ControllerObject : public QObject {
  Q_OBJECT

 signals:
  void stateChanged();
};

}  // namespace brenk
