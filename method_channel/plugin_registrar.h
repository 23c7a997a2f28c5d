#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "method_channel/binary_messenger.h"
#include "method_channel/plugin_registrar_api.h"

namespace brenk::channel {

// Base of every plugin object; the registrar owns it.
class Plugin {
 public:
  virtual ~Plugin() = default;
  // The host is ending: the messages still queued come next, then the plugin's destruction.
  virtual void hostEnding() {}
};

// The plugin library's view of the host's registrar: a messenger over the C interface and
// ownership of the plugin objects, which are destroyed with the registrar.
class PluginRegistrar {
 public:
  explicit PluginRegistrar(BrenkPluginRegistrarRef ref);
  ~PluginRegistrar();
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  BinaryMessenger* messenger() { return messenger_.get(); }
  void addPlugin(std::unique_ptr<Plugin> plugin) { plugins_.push_back(std::move(plugin)); }
  void hostEnding();

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::unique_ptr<BinaryMessenger> messenger_;
};

// One PluginRegistrar per host handle, created on first use and destroyed when the host
// destroys its registrar.
class PluginRegistrarManager {
 public:
  static PluginRegistrarManager& instance();
  PluginRegistrar* getRegistrar(BrenkPluginRegistrarRef ref);

 private:
  static void onRegistrarDestroyed(void* ref);
  static void onRegistrarEnding(void* ref);
  std::map<BrenkPluginRegistrarRef, std::unique_ptr<PluginRegistrar>> registrars_;
};

}  // namespace brenk::channel
