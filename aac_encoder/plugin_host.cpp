/*
 * Runs plugin libraries on one platform thread and carries messages between them and the program.
 * loadPlugin gives a plugin a table of C functions, through which it sets channel handlers in
 * handlers_. send queues a message to the worker object on the platform thread, which calls the
 * handler; the answer travels back as a queued call to a ReplyContext living on the sender's
 * thread. The destructor depends on the same queue to finish earlier messages before the plugins
 * and their libraries go.
 */
#include "aac_encoder/plugin_host.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibrary>
#include <QMetaObject>

#include "method_channel/plugin_registrar_api.h"

// One delivered message awaiting its response.
struct BrenkMessageResponse {
  brenk::channel::BinaryReply reply;
};

namespace kestrova {

// The function table given to the plugin together with the host's own data for it. api.host points
// back at this object, which the C callbacks receive as `registrar`, so its address must not
// change while the plugin lives.
struct PluginHost::Registrar {
  BrenkPluginRegistrar api{};
  PluginHost* host = nullptr;
  BrenkRegistrarDestroyedCallback destroyed = nullptr;
  void* destroyedData = nullptr;
  BrenkRegistrarEndingCallback ending = nullptr;
  void* endingData = nullptr;
};

namespace {

void setMessageCallback(void* registrar, const char* channel, BrenkMessageCallback callback, void* userData) {
  auto* self = static_cast<PluginHost::Registrar*>(registrar);
  if (!channel) return;
  if (!callback) {
    self->host->setMessageHandler(channel, nullptr);
    return;
  }
  // Copied because the handler outlives this call, while the plugin's `channel` string need not.
  std::string name(channel);
  self->host->setMessageHandler(
      name, [name, callback, userData](const uint8_t* data, size_t size, brenk::channel::BinaryReply reply) {
        // Ownership passes to the plugin, which gives it back through sendResponse, once for each
        // message. Until then the sender's reply stays pending.
        auto* response = new BrenkMessageResponse{std::move(reply)};
        callback(name.c_str(), data, size, response, userData);
      });
}

void sendResponse(void*, BrenkMessageResponse* response, const uint8_t* data, size_t size) {
  // Takes the response back and frees it on return, so the plugin must not use the pointer again.
  // A null response is ignored.
  std::unique_ptr<BrenkMessageResponse> owned(response);
  if (owned && owned->reply) owned->reply(data, size);
}

void setDestroyedCallback(void* registrar, BrenkRegistrarDestroyedCallback callback, void* userData) {
  auto* self = static_cast<PluginHost::Registrar*>(registrar);
  self->destroyed = callback;
  self->destroyedData = userData;
}

void setEndingCallback(void* registrar, BrenkRegistrarEndingCallback callback, void* userData) {
  auto* self = static_cast<PluginHost::Registrar*>(registrar);
  self->ending = callback;
  self->endingData = userData;
}

// A task posted to the platform thread ahead of the messages already queued there.
class UrgentTask : public QEvent {
 public:
  explicit UrgentTask(std::function<void()> task) : QEvent(kType), task_(std::move(task)) {}
  // A registered type cannot clash with Qt's own events, among them those that carry the queued
  // invokeMethod calls to the same worker.
  static inline const QEvent::Type kType = static_cast<QEvent::Type>(QEvent::registerEventType());
  void run() { task_(); }

 private:
  std::function<void()> task_;
};

class PlatformWorker : public QObject {
 public:
  bool event(QEvent* event) override {
    // Passing other events on is essential: QObject::event is what runs the functions queued with
    // invokeMethod.
    if (event->type() != UrgentTask::kType) return QObject::event(event);
    static_cast<UrgentTask*>(event)->run();
    return true;
  }
};

}  // namespace

PluginHost::PluginHost() {
  thread_.setObjectName(QStringLiteral("plugin platform thread"));
  worker_ = new PlatformWorker;
  // Whatever is posted to the worker now runs on thread_. It has no parent, since an object with a
  // parent cannot be moved to another thread.
  worker_->moveToThread(&thread_);
  thread_.start();
}

PluginHost::~PluginHost() {
  // The plugins hear first that the host is ending, then the messages still queued, then their
  // destruction.
  QCoreApplication::postEvent(worker_,
                              new UrgentTask([this] {
                                for (auto& registrar : registrars_) {
                                  if (registrar->ending) registrar->ending(registrar->endingData);
                                }
                              }),
                              Qt::HighEventPriority);
  // Queued at normal priority behind the messages already sent, and waited for. With messages A
  // and B still in the queue, both are handled before the first `destroyed` callback runs.
  runOnPlatformThread([this] {
    for (auto& registrar : registrars_) {
      if (registrar->destroyed) registrar->destroyed(registrar->destroyedData);
      registrar->destroyed = nullptr;
    }
    std::lock_guard lock(mutex_);
    // The handlers hold user data of plugins that are now destroyed, so they must not be called
    // any more.
    handlers_.clear();
  });
  // The order matters from here on: the worker is deleted once its thread has stopped, and the
  // libraries are unloaded last because the registrars hold pointers to functions inside them.
  thread_.quit();
  thread_.wait();
  delete worker_;
  registrars_.clear();
  for (auto& library : libraries_) library->unload();
}

bool PluginHost::loadPlugin(const QString& path, const QByteArray& registerSymbol, QString* error) {
  auto library = std::make_unique<QLibrary>(path);
  if (!library->load()) {
    if (error) *error = library->errorString();
    return false;
  }
  using RegisterFunction = void (*)(BrenkPluginRegistrarRef);
  auto registerPlugin = reinterpret_cast<RegisterFunction>(library->resolve(registerSymbol.constData()));
  if (!registerPlugin) {
    if (error) *error = QStringLiteral("%1 has no function %2").arg(path, QString::fromLatin1(registerSymbol));
    // Destroying a QLibrary does not unload it, so this has to be explicit.
    library->unload();
    return false;
  }
  auto registrar = std::make_unique<Registrar>();
  registrar->host = this;
  registrar->api.abiVersion = BRENK_PLUGIN_ABI_VERSION;
  registrar->api.host = registrar.get();
  registrar->api.setMessageCallback = &setMessageCallback;
  registrar->api.sendResponse = &sendResponse;
  registrar->api.setDestroyedCallback = &setDestroyedCallback;
  registrar->api.setEndingCallback = &setEndingCallback;
  // Taken before the registrar is moved into the list; the move changes its owner, not its
  // address.
  BrenkPluginRegistrar* api = &registrar->api;
  registrars_.push_back(std::move(registrar));
  libraries_.push_back(std::move(library));
  // Waits for the registration, so handlers the plugin sets in it are in place before loadPlugin
  // returns and the first send can find them.
  runOnPlatformThread([registerPlugin, api] { registerPlugin(api); });
  return true;
}

namespace {

// Holds a sender's reply callback on the sender's thread; only the pointer travels to the
// platform thread, so the callback and what it holds are never touched there.
class ReplyContext : public QObject {
 public:
  explicit ReplyContext(brenk::channel::BinaryReply reply) : reply_(std::move(reply)) {}
  void deliver(const std::vector<uint8_t>& bytes) {
    if (reply_) reply_(bytes.data(), bytes.size());
  }

 private:
  brenk::channel::BinaryReply reply_;
};

}  // namespace

void PluginHost::send(const std::string& channel, std::vector<uint8_t> message, brenk::channel::BinaryReply reply) {
  // Created here so that it belongs to the sender's thread, where the queued delivery below will
  // run. It frees itself after delivering, so `deliver` may be called once at most.
  auto* context = new ReplyContext(std::move(reply));
  brenk::channel::BinaryReply deliver = [context](const uint8_t* data, size_t size) {
    // The data belongs to the plugin and may be gone when the queued call runs, hence the copy. A
    // null pointer with size 0 gives an empty vector.
    std::vector<uint8_t> bytes(data, data + size);
    QMetaObject::invokeMethod(
        context,
        [context, bytes = std::move(bytes)] {
          context->deliver(bytes);
          context->deleteLater();
        },
        Qt::QueuedConnection);
  };
  QMetaObject::invokeMethod(
      worker_,
      [this, channel, message = std::move(message), deliver = std::move(deliver)] {
        brenk::channel::BinaryMessageHandler handler;
        {
          // The handler is copied under the lock and called after releasing it. A handler may then
          // call setMessageHandler, which takes the same non-recursive mutex, without deadlock.
          std::lock_guard lock(mutex_);
          auto it = handlers_.find(channel);
          if (it != handlers_.end()) handler = it->second;
        }
        // An empty answer tells the sender that nothing handles this channel.
        if (!handler) return deliver(nullptr, 0);
        handler(message.data(), message.size(), deliver);
      },
      Qt::QueuedConnection);
}

void PluginHost::setMessageHandler(const std::string& channel, brenk::channel::BinaryMessageHandler handler) {
  std::lock_guard lock(mutex_);
  if (handler) {
    handlers_[channel] = std::move(handler);
  } else {
    handlers_.erase(channel);
  }
}

void PluginHost::runOnPlatformThread(const std::function<void()>& task) {
  // A blocking queued call from the platform thread to itself would wait forever, so the task runs
  // in place.
  if (QThread::currentThread() == &thread_) {
    task();
    return;
  }
  QMetaObject::invokeMethod(worker_, task, Qt::BlockingQueuedConnection);
}

}  // namespace kestrova
