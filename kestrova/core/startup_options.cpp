#include "kestrova/core/startup_options.h"

#include <QCommandLineParser>

#include "brenk_common/config.h"

namespace kestrova {

std::optional<StartupOptions> parseStartupOptions(const QStringList& arguments, const QString& environmentConfig,
                                                  QString* error) {
  QCommandLineParser parser;
  QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Run-time configuration file (JSON)."),
                            QStringLiteral("FILE"));
  parser.addOption(config);
  if (!parser.parse(arguments)) {
    if (error) *error = parser.errorText();
    return std::nullopt;
  }
  StartupOptions options;
  options.configFile = parser.isSet(config) ? parser.value(config) : environmentConfig;
  return options;
}

void applyStartupConfiguration(const StartupOptions& options) {
  if (!options.configFile.isEmpty()) brenk::Config::loadOverrideFile(options.configFile);
}

}  // namespace kestrova
