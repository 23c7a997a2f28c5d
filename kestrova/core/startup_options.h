#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova {

// What the command line and the environment say about this run.
struct StartupOptions {
  QString configFile;    // --config FILE, else KESTROVA_CONFIG, else empty
  QString openLocation;  // --open LOCATION, else KESTROVA_OPEN: the page to show after start-up and sign-in
  QString tourFile;      // --tour FILE: run the screen tour with the demo routes in FILE
  bool vortaStandalone = false;  // --vorta-standalone: the project-management module on its own
};

// Reads the options; on bad arguments gives nullopt and sets `error` to the message.
std::optional<StartupOptions> parseStartupOptions(const QStringList& arguments, const QString& environmentConfig,
                                                  QString* error, const QString& environmentOpen = QString());

// Whether `location` ("/path?query") is a path of the route table; otherwise sets `error` to
// the refusal shown on stderr.
bool isOpenableLocation(const QString& location, QString* error);

// Applies the run-time configuration file over the build settings; raises brenk::Error.
void applyStartupConfiguration(const StartupOptions& options);

}  // namespace kestrova
