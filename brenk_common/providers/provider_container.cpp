/*
 * Runs the life of the state holders: the container maps each descriptor id to one element, which
 * is built on first use, rebuilt when something it watches changes, and dropped once nobody
 * listens. A subscription counts as one listener, and an element keeps its own dependencies as
 * subscriptions, so retiring one element can leave those below it unused and due for disposal in
 * turn. An element leaves the map before it is retired and deletes itself when no computation is
 * running. A change of user resets the user's holders in one pass around the session change.
 */
#include "brenk_common/providers/provider_container.h"

#include <QTimer>

#include "brenk_common/providers/user_data_caches.h"

namespace brenk {

// ---- ProviderSubscription

ProviderSubscription::ProviderSubscription(ProviderElementBase* element, QMetaObject::Connection connection)
    : element_(element), connection_(connection) {}

// The source is emptied so that the listener is counted down once, by the new owner.
ProviderSubscription::ProviderSubscription(ProviderSubscription&& other) noexcept
    : element_(other.element_), connection_(other.connection_) {
  other.element_.clear();
  other.connection_ = {};
}

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept {
  if (this != &other) {
    release();
    element_ = other.element_;
    connection_ = other.connection_;
    other.element_.clear();
    other.connection_ = {};
  }
  return *this;
}

// Disconnects first, so no callback arrives after release. element_ is cleared before
// removeListener, which makes a second release do nothing.
void ProviderSubscription::release() {
  if (connection_) QObject::disconnect(connection_);
  connection_ = {};
  if (element_) {
    ProviderElementBase* element = element_.data();
    element_.clear();
    element->removeListener();
  }
}

// ---- Ref

void Ref::onDispose(std::function<void()> callback) { element_.addDisposeCallback(std::move(callback)); }
void Ref::invalidateSelf() { element_.invalidate(); }
void Ref::markUserSource() { element_.markUserSource(); }
void Ref::markUserScoped() { element_.markUserScoped(); }
const QString& Ref::name() const { return element_.name(); }

// ---- ProviderElementBase

ProviderElementBase::ProviderElementBase(ProviderContainer& container,
                                         std::shared_ptr<const ProviderDescriptor> descriptor)
    : container_(container), descriptor_(std::move(descriptor)), ref_(container, *this) {
  setObjectName(descriptor_->name());
}

ProviderElementBase::~ProviderElementBase() = default;

void ProviderElementBase::ensureBuilt() {
  if (!built_ || stale_) rebuild();
}

void ProviderElementBase::invalidate() {
  // With listeners the new value is computed now; without them the work waits for the next
  // ensureBuilt.
  if (listeners_ > 0) {
    rebuild();
  } else {
    stale_ = true;
  }
}

void ProviderElementBase::rebuild() {
  // A change that arrives while build() runs cannot nest another build. It is noted, and however
  // many arrive, one further run follows at the end.
  if (building_) {
    rebuildRequested_ = true;
    return;
  }
  resetPending_ = false;
  runDisposeCallbacks();
  // Keep the previous dependencies alive until the new computation holds its own, so a holder
  // watched by both does not get disposed in between.
  std::vector<ProviderSubscription> previous = std::move(dependencies_);
  dependencies_.clear();
  building_ = true;
  stale_ = false;
  try {
    build();
  } catch (...) {
    building_ = false;
    // The next use tries again because built_ is false. Dependencies registered before the throw
    // stay in dependencies_, so a change in one of them also invalidates the failed holder.
    built_ = false;
    reportFailure(std::current_exception());
    throw;
  }
  building_ = false;
  built_ = true;
  previous.clear();
  if (rebuildRequested_) {
    rebuildRequested_ = false;
    rebuild();
  }
}

void ProviderElementBase::disposeValue() {
  runDisposeCallbacks();
  dependencies_.clear();
  built_ = false;
}

// First half of a user reset: the value goes but nothing is computed yet. resetPending_ is cleared
// by any rebuild, so finishUserReset skips a holder that was already built again in between.
void ProviderElementBase::discardForUser() {
  runDisposeCallbacks();
  discardState();
  built_ = false;  // any use before the restart builds it for the new user
  resetPending_ = true;
}

void ProviderElementBase::finishUserReset() {
  if (resetPending_) rebuild();
}

void ProviderElementBase::removeListener() {
  if (listeners_ > 0) --listeners_;
  if (listeners_ == 0 && !retired_) container_.scheduleDisposeCheck(*this);
}

// A retired holder may outlive its container (its computation was still running), so only a
// holder that still belongs to one reports.
void ProviderElementBase::reportFailure(std::exception_ptr error) {
  if (!retired_) container_.reportFailure(*this, error);
}

// Callers remove the element from the map first and must not touch it afterwards, since it may be
// deleted here. `settled` wakes tasks waiting in future(), which then raise StateError. With a
// computation still running, deletion is left to finishComputation.
void ProviderElementBase::retire() {
  retired_ = true;
  disposeValue();
  emit settled();
  if (running_ == 0) delete this;
}

void ProviderElementBase::finishComputation() {
  if (--running_ == 0 && retired_) deleteLater();
}

void ProviderElementBase::runDisposeCallbacks() {
  // The list is moved out before the calls, so each callback runs once and one registered
  // meanwhile does not disturb the loop.
  auto callbacks = std::move(onDispose_);
  onDispose_.clear();
  for (auto& callback : callbacks) callback();
}

// ---- ProviderContainer

ProviderContainer::ProviderContainer(QObject* parent, std::vector<std::shared_ptr<ProviderObserver>> observers)
    : QObject(parent), observers_(std::move(observers)) {}

void ProviderContainer::reportFailure(const ProviderElementBase& holder, std::exception_ptr error) {
  for (const auto& observer : observers_) {
    try {
      observer->providerDidFail(holder, error);
    } catch (...) {
    }
  }
}

ProviderContainer::~ProviderContainer() {
  // Stops the listeners released below from scheduling disposal checks. The map is emptied before
  // anything is retired, so find() no longer returns an element that is going away.
  destroying_ = true;
  const auto elements = elements_.values();
  elements_.clear();
  for (ProviderElementBase* element : elements) element->retire();
}

// Only creates and registers the element; callers build it through ensureBuilt or rebuild.
ProviderElementBase& ProviderContainer::elementFor(const std::shared_ptr<const ProviderDescriptor>& descriptor) {
  if (ProviderElementBase* existing = find(descriptor->id())) return *existing;
  std::unique_ptr<ProviderElementBase> created = descriptor->createElement(*this, descriptor);
  ProviderElementBase* raw = created.release();
  elements_.insert(descriptor->id(), raw);
  return *raw;
}

ProviderElementBase* ProviderContainer::find(const ProviderId& id) const { return elements_.value(id, nullptr); }

void ProviderContainer::scheduleDisposeCheck(ProviderElementBase& element) {
  if (destroying_ || element.keepAlive() || element.listenerCount() > 0) return;
  const ProviderId id = element.id();
  // Captures the id, not the element, which may be gone by the next turn. The conditions are
  // tested again then, so a holder that is read and subscribed to in the same turn survives.
  QTimer::singleShot(0, this, [this, id] { disposeIfUnused(id); });
}

void ProviderContainer::disposeIfUnused(const ProviderId& id) {
  ProviderElementBase* element = find(id);
  if (!element || element->keepAlive() || element->listenerCount() > 0) return;
  elements_.remove(id);
  element->retire();
}

void ProviderContainer::resetUserScopedHolders(const std::function<void()>& change) {
  // Ids are gathered first because retiring holders changes the map, and each is looked up again
  // since an earlier retirement may have removed it.
  QList<ProviderId> ids;
  for (auto it = elements_.cbegin(); it != elements_.cend(); ++it) {
    if (it.value()->userScope() == UserScope::Scoped) ids.push_back(it.key());
  }
  // Holders nobody watches are dropped (made anew on next use); watched ones start over in place.
  QList<ProviderElementBase*> watched;
  for (const ProviderId& id : ids) {
    ProviderElementBase* element = find(id);
    if (!element) continue;
    // Only listeners count here: a kept-alive holder of the user that nobody watches is dropped
    // too.
    if (element->listenerCount() > 0) {
      watched.push_back(element);
    } else {
      elements_.remove(id);
      element->retire();
    }
  }
  // Weak pointers, because the session change or an earlier rebuild may destroy some of these
  // holders before their turn.
  QList<QPointer<ProviderElementBase>> pending(watched.cbegin(), watched.cend());
  // All watched holders are emptied before any is rebuilt; otherwise a rebuilt one could read
  // another's value from the previous user.
  for (ProviderElementBase* element : watched) element->discardForUser();
  // What the run keeps outside the holders (results and pictures by id) goes with them.
  clearUserDataCaches();
  // The change of session happens while the holders hold nothing of the previous user, so the
  // holders it recomputes at once start empty.
  if (change) change();
  for (const auto& element : pending) {
    if (element && !element->isRetired() && find(element->id()) == element) element->finishUserReset();
  }
}

void ProviderContainer::invalidateOrigin(const void* origin) {
  // Collected before invalidating, since a recomputation may add holders to the map while it is
  // being walked.
  QList<ProviderElementBase*> members;
  for (auto it = elements_.cbegin(); it != elements_.cend(); ++it) {
    if (it.key().origin == origin) members.push_back(it.value());
  }
  for (ProviderElementBase* member : members) {
    if (find(member->id()) == member) member->invalidate();
  }
}

}  // namespace brenk
