#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova {

// What the command line and the environment say about this run.
struct StartupOptions {
  QString configFile;  // --config FILE, else KESTROVA_CONFIG, else empty
};

// Reads the options; on bad arguments gives nullopt and sets `error` to the message.
std::optional<StartupOptions> parseStartupOptions(const QStringList& arguments, const QString& environmentConfig,
                                                  QString* error);

// Applies the run-time configuration file over the build settings; raises brenk::Error.
void applyStartupConfiguration(const StartupOptions& options);

}  // namespace kestrova
