/*
 * Finds the encoder library, loads it into a new plugin host and publishes that host through a
 * process-wide pointer. The pointer owns nothing: the caller of startEncoderPlugin owns the host,
 * whose destructor withdraws it.
 */
#include "aac_encoder/encoder_plugin_loader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <atomic>

namespace kestrova {

namespace {

std::atomic<PluginHost*> programHost{nullptr};

// Clears the program's host when the host it names goes away.
class ProgramPluginHost : public PluginHost {
 public:
  ~ProgramPluginHost() override {
    PluginHost* self = this;
    // Clears the pointer if it still names this host, so destroying an older host leaves a newer
    // one current. This runs before the base destructor shuts the plugins down.
    programHost.compare_exchange_strong(self, nullptr);
  }
};

}  // namespace

QString encoderPluginPath() {
  const QString configured = qEnvironmentVariable("KESTROVA_ENCODER_PLUGIN");
  // Returned without an existence check, so a wrong setting shows up as a load error.
  if (!configured.isEmpty()) return configured;
  const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                         QString::fromLatin1(kEncoderPluginFileName);
  if (QFileInfo::exists(beside)) return beside;
#ifdef KESTROVA_ENCODER_PLUGIN_BUILD_PATH
  const QString built = QString::fromUtf8(KESTROVA_ENCODER_PLUGIN_BUILD_PATH);
  if (QFileInfo::exists(built)) return built;
#endif
  return beside;
}

std::unique_ptr<PluginHost> startEncoderPlugin(QString* error) {
  auto host = std::make_unique<ProgramPluginHost>();
  QString reason;
  const QString path = encoderPluginPath();
  if (!host->loadPlugin(path, kEncoderPluginRegisterSymbol, &reason) && error) {
    *error = QStringLiteral("The encoder plugin %1 could not be loaded: %2").arg(path, reason);
  }
  programHost.store(host.get());
  return host;
}

PluginHost* encoderPluginHost() { return programHost.load(); }

}  // namespace kestrova
