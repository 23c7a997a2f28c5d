// kestrova-standin: the local stand-in of the cloud service for development runs.
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/standin/demo_seed.h"
#include "tools/standin/standin_server.h"

namespace {

// Set by the signal handler and polled by main's wait loop. The handler does nothing else, since
// very little is allowed inside one.
std::atomic<bool> g_stopRequested{false};

void onSignal(int) { g_stopRequested = true; }

// Gives 2, which becomes the exit code for bad arguments; a failure while starting or running
// gives 1.
int usage() {
  std::cerr << "usage: kestrova-standin --port N --data-dir DIR [--seed-demo] [--port-file FILE] [--demo-routes FILE]\n"
               "       [--web-base URL|self]\n"
               "  --port 0 picks a free port; --port-file receives the bound port; --demo-routes receives\n"
               "  the demo records' pages by route pattern (JSON); --web-base is the web app's address in\n"
               "  share links (self: this server, which then answers the report page).\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Stays -1 when --port is absent, so the range check below refuses it; 0 is a valid request for
  // a free port.
  int port = -1;
  std::string portFile;
  std::string demoRoutesFile;
  standin::StandinServer::Options options;
  options.quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the value after the current option and moves i onto it, so the loop does not read it
    // as an option. At the end of the arguments it exits the process.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "missing value after " << arg << "\n";
        std::exit(usage());
      }
      return argv[++i];
    };
    if (arg == "--port") {
      try {
        port = std::stoi(next());
      } catch (const std::exception&) {
        return usage();
      }
    } else if (arg == "--data-dir") {
      options.dataDir = next();
    } else if (arg == "--seed-demo") {
      options.seedDemo = true;
    } else if (arg == "--port-file") {
      portFile = next();
    } else if (arg == "--demo-routes") {
      demoRoutesFile = next();
    } else if (arg == "--web-base") {
      options.webBase = next();
    } else {
      std::cerr << "unknown argument " << arg << "\n";
      return usage();
    }
  }
  if (port < 0 || port > 65535 || options.dataDir.empty()) return usage();
  if (const char* password = std::getenv("KESTROVA_DEMO_PASSWORD")) options.demoPassword = password;

  try {
    standin::StandinServer server(options);
    if (options.seedDemo) standin::seedDemoData(server);
    // Installed before the server starts, so a signal during startup is remembered and the wait
    // loop ends at its first check.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    if (!demoRoutesFile.empty()) {
      std::ofstream out(demoRoutesFile, std::ios::trunc);
      out << standin::demoRouteParameters(server.store()).dump(2) << "\n";
    }
    const int bound = server.start(port);
    if (options.seedDemo) standin::seedDemoTenderDocuments(server);
    // The bound port is known only after start, and by this point the demo documents are seeded
    // too, if asked for.
    if (!portFile.empty()) {
      std::ofstream out(portFile, std::ios::trunc);
      out << bound << "\n";
    }
    while (!g_stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
  } catch (const std::exception& e) {
    std::cerr << "kestrova-standin: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
