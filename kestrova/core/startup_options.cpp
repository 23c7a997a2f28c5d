/*
 * Turns the command line and two environment values into StartupOptions, checks a requested page
 * against the route table, and loads the configuration file. Parsing touches no global state; the
 * configuration changes only in applyStartupConfiguration.
 */
#include "kestrova/core/startup_options.h"

#include <QCommandLineParser>
#include <QUrl>

#include "brenk_common/config.h"
#include "kestrova/core/router/route_table.h"

namespace kestrova {

std::optional<StartupOptions> parseStartupOptions(const QStringList& arguments, const QString& environmentConfig,
                                                  QString* error, const QString& environmentOpen) {
  QCommandLineParser parser;
  QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Run-time configuration file (JSON)."),
                            QStringLiteral("FILE"));
  parser.addOption(config);
  QCommandLineOption open(QStringLiteral("open"),
                          QStringLiteral("Page to open after start-up and sign-in, e.g. /settings."),
                          QStringLiteral("LOCATION"));
  parser.addOption(open);
  QCommandLineOption tour(QStringLiteral("tour"),
                          QStringLiteral("Visit every page and report each on standard output (scripts/ui-tour.sh)."),
                          QStringLiteral("FILE"));
  parser.addOption(tour);
  QCommandLineOption vortaStandalone(QStringLiteral("vorta-standalone"),
                                     QStringLiteral("Run the project-management module on its own."));
  parser.addOption(vortaStandalone);
  // parse() only reports a bad argument, where process() would print it and end the program, so
  // the caller decides what happens next.
  if (!parser.parse(arguments)) {
    if (error) *error = parser.errorText();
    return std::nullopt;
  }
  StartupOptions options;
  // isSet decides, not the value: an option given with an empty value still wins over the
  // environment, for --config and --open alike.
  options.configFile = parser.isSet(config) ? parser.value(config) : environmentConfig;
  options.openLocation = parser.isSet(open) ? parser.value(open) : environmentOpen;
  if (parser.isSet(tour)) options.tourFile = parser.value(tour);
  options.vortaStandalone = parser.isSet(vortaStandalone);
  return options;
}

bool isOpenableLocation(const QString& location, QString* error) {
  // A plain path only: no scheme and no host ("//host/..." is a host, not a path).
  const QUrl url(location);
  // "/settings" passes. "//host/settings" also starts with a slash, but a URL reads "host" as its
  // host, so it is refused. "settings" fails for want of the leading slash.
  const bool plainPath = location.startsWith(QLatin1Char('/')) && !location.startsWith(QStringLiteral("//")) &&
                         url.scheme().isEmpty() && url.host().isEmpty();
  if (plainPath && !matchLocation(location).isEmpty()) return true;
  if (error) {
    *error = QStringLiteral(
                 "--open \"%1\" is not a page of the program (it must be a path of the route table, "
                 "such as /dashboard); starting normally")
                 .arg(location);
  }
  // A refusal is not fatal: the message says that the program starts normally.
  return false;
}

void applyStartupConfiguration(const StartupOptions& options) {
  // With no file named, the settings stay as they are. An error from loading passes through to the
  // caller.
  if (!options.configFile.isEmpty()) brenk::Config::loadOverrideFile(options.configFile);
}

}  // namespace kestrova
