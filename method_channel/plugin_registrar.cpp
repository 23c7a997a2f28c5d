/*
 * Connects plugin objects to the host through its C interface. The manager keeps one registrar for
 * each host handle, and each registrar owns its plugins and a messenger that passes channel
 * handlers to the host as a static function plus a raw pointer. Messages come in through that
 * function, and answers go back through the host's sendResponse. The host's ending callback is
 * passed on to the plugins, and its destroyed callback frees the registrar.
 */
#include "method_channel/plugin_registrar.h"

#include <memory>

namespace brenk::channel {

namespace {

// Messenger of a plugin: handlers go to the host through the C interface. The host delivers
// messages to them on its platform thread.
class RegistrarMessenger : public BinaryMessenger {
 public:
  explicit RegistrarMessenger(BrenkPluginRegistrarRef ref) : ref_(ref) {}
  ~RegistrarMessenger() override {
    // The host holds raw pointers to the entries, so its callbacks are removed before the map
    // frees them.
    for (auto& [channel, handler] : handlers_) ref_->setMessageCallback(ref_->host, channel.c_str(), nullptr, nullptr);
  }

  // The program listens on no channel a plugin could send to, so a message from the plugin
  // side is answered as unhandled.
  void send(const std::string&, std::vector<uint8_t>, BinaryReply reply) override {
    if (reply) reply(nullptr, 0);
  }

  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
    if (!handler) {
      // The host lets go of the entry before it is erased; the other order would leave it a
      // dangling pointer for a moment.
      ref_->setMessageCallback(ref_->host, channel.c_str(), nullptr, nullptr);
      handlers_.erase(channel);
      return;
    }
    auto entry = std::make_unique<Entry>(Entry{ref_, std::move(handler)});
    // When a handler is replaced, the host gets the new entry first, and the assignment below then
    // frees the old one. Entries live on the heap so that their address stays fixed.
    ref_->setMessageCallback(ref_->host, channel.c_str(), &RegistrarMessenger::deliver, entry.get());
    handlers_[channel] = std::move(entry);
  }

 private:
  struct Entry {
    BrenkPluginRegistrarRef ref;
    BinaryMessageHandler handler;
  };

  static void deliver(const char*, const uint8_t* message, size_t size, BrenkMessageResponse* response,
                      void* userData) {
    auto* entry = static_cast<Entry*>(userData);
    BrenkPluginRegistrarRef ref = entry->ref;
    // The reply captures the host handle and the response by value, so it does not depend on the
    // entry and can run after the handler returns. Since sendResponse frees the response, the
    // reply must be called exactly once.
    entry->handler(message, size, [ref, response](const uint8_t* data, size_t length) {
      ref->sendResponse(ref->host, response, data, length);
    });
  }

  BrenkPluginRegistrarRef ref_;
  std::map<std::string, std::unique_ptr<Entry>> handlers_;
};

}  // namespace

PluginRegistrar::PluginRegistrar(BrenkPluginRegistrarRef ref) : messenger_(std::make_unique<RegistrarMessenger>(ref)) {}

PluginRegistrar::~PluginRegistrar() {
  // Plugins first: they may still answer through the messenger while they end their work.
  plugins_.clear();
  messenger_.reset();
}

void PluginRegistrar::hostEnding() {
  for (auto& plugin : plugins_) plugin->hostEnding();
}

PluginRegistrarManager& PluginRegistrarManager::instance() {
  static PluginRegistrarManager manager;
  return manager;
}

PluginRegistrar* PluginRegistrarManager::getRegistrar(BrenkPluginRegistrarRef ref) {
  // A version mismatch means the struct's layout may differ, so no function pointer in it is
  // touched.
  if (!ref || ref->abiVersion != BRENK_PLUGIN_ABI_VERSION) return nullptr;
  auto it = registrars_.find(ref);
  if (it != registrars_.end()) return it->second.get();
  auto registrar = std::make_unique<PluginRegistrar>(ref);
  PluginRegistrar* raw = registrar.get();
  registrars_.emplace(ref, std::move(registrar));
  // The handle itself is the user data: both callbacks find the registrar by looking it up in the
  // map, and do nothing if it is not there.
  ref->setDestroyedCallback(ref->host, &PluginRegistrarManager::onRegistrarDestroyed, ref);
  ref->setEndingCallback(ref->host, &PluginRegistrarManager::onRegistrarEnding, ref);
  return raw;
}

void PluginRegistrarManager::onRegistrarEnding(void* ref) {
  auto& registrars = instance().registrars_;
  auto it = registrars.find(static_cast<BrenkPluginRegistrarRef>(ref));
  if (it != registrars.end()) it->second->hostEnding();
}

void PluginRegistrarManager::onRegistrarDestroyed(void* ref) {
  auto& registrars = instance().registrars_;
  auto it = registrars.find(static_cast<BrenkPluginRegistrarRef>(ref));
  if (it == registrars.end()) return;
  // Taken out of the map before it is destroyed, so plugin destructors run while the map no longer
  // lists this registrar.
  std::unique_ptr<PluginRegistrar> registrar = std::move(it->second);
  registrars.erase(it);
  registrar.reset();
}

}  // namespace brenk::channel
