#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "method_channel/binary_messenger.h"

class QLibrary;

namespace kestrova {

// The program's host of plugin libraries: it loads a library with QLibrary, hands its
// registration function a registrar (method_channel/plugin_registrar_api.h) and carries encoded
// messages between the program and the plugins' channel handlers.
//
// Threading: every plugin call runs on the host's platform thread, one message at a time in the
// order sent; the plugin code needs no lock. `send` may be called from any thread with an event
// loop (normally the UI thread), and the reply is delivered on that thread. Destroying the host
// first tells the plugins it is ending (on the platform thread, ahead of the messages still
// queued), then lets every message already sent be handled, then destroys the plugins (on the
// platform thread), then unloads the libraries.
class PluginHost : public brenk::channel::BinaryMessenger {
 public:
  PluginHost();
  ~PluginHost() override;
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Loads `path` and calls its registration function `registerSymbol` on the platform thread.
  // Gives false with the reason in `error` when the library or the function cannot be found.
  bool loadPlugin(const QString& path, const QByteArray& registerSymbol, QString* error = nullptr);

  void send(const std::string& channel, std::vector<uint8_t> message, brenk::channel::BinaryReply reply) override;
  void setMessageHandler(const std::string& channel, brenk::channel::BinaryMessageHandler handler) override;

  // Runs `task` on the platform thread and waits for it.
  void runOnPlatformThread(const std::function<void()>& task);

  struct Registrar;

 private:
  QThread thread_;
  QObject* worker_ = nullptr;
  std::mutex mutex_;
  std::map<std::string, brenk::channel::BinaryMessageHandler> handlers_;
  std::vector<std::unique_ptr<Registrar>> registrars_;
  std::vector<std::unique_ptr<QLibrary>> libraries_;
};

}  // namespace kestrova
