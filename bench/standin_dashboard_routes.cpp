// The stand-in's answers to what the dashboard's first page asks after sign-in, one route at a
// time over HTTP on a kept-alive connection: the demo account's own assessments and the team's
// (as the program pages them), the module's projects, the counters row, the tickets and the
// activity the sign-in writes. Each benchmark prints the median, least and most of its calls.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/standin/demo_seed.h"
#include "tools/standin/standin_server.h"

namespace {

struct RoutesService {
  std::filesystem::path dir;
  std::unique_ptr<standin::StandinServer> server;
  std::string token;
  RoutesService() {
    char pattern[] = "/tmp/standin-routes-bench-XXXXXX";
    dir = mkdtemp(pattern);
    standin::StandinServer::Options options;
    options.dataDir = dir.string();
    options.seedDemo = true;
    server = std::make_unique<standin::StandinServer>(options);
    standin::seedDemoData(*server);
    server->start(0);
    token = server->identity().issueAccessToken(options.demoEmail);
  }
  ~RoutesService() {
    server->stop();
    server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

RoutesService& service() {
  static RoutesService instance;
  return instance;
}

void timeRoute(benchmark::State& state, const char* method, const char* path, const char* body) {
  httplib::Client client(service().server->baseUrl());
  client.set_keep_alive(true);
  // As the program's client does: a body written after its head is not held back for an acknowledgement.
  client.set_tcp_nodelay(true);
  const httplib::Headers headers{{"Authorization", "Bearer " + service().token}};
  const auto call = [&] {
    return std::string(method) == "GET" ? client.Get(path, headers) : client.Post(path, headers, body, "application/json");
  };
  // The first call opens the connection and warms the store's statements.
  if (const auto warm = call(); !warm || warm->status >= 300) {
    state.SkipWithError("the route did not answer 2xx");
    return;
  }
  std::vector<double> calls;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto reply = call();
    calls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!reply || reply->status >= 300) {
      state.SkipWithError("the route did not answer 2xx");
      return;
    }
    bytes = reply->body.size();
  }
  std::sort(calls.begin(), calls.end());
  const double median = calls.size() % 2 ? calls[calls.size() / 2]
                                         : (calls[calls.size() / 2 - 1] + calls[calls.size() / 2]) / 2;
  state.counters["median_ms"] = median;
  state.counters["bytes"] = static_cast<double>(bytes);
  std::printf("%-6s %-32s median %7.3f ms  min %7.3f  max %7.3f  (%zu calls, %zu bytes)\n", method, path, median,
              calls.front(), calls.back(), calls.size(), bytes);
}

constexpr const char* kPageOfTwoHundred = R"({"first":200,"offset":0,"excludeProjectManagement":true})";

void BM_OwnAssessments(benchmark::State& state) { timeRoute(state, "POST", "/go-api/assessments", kPageOfTwoHundred); }
void BM_TeamAssessments(benchmark::State& state) {
  timeRoute(state, "POST", "/go-api/assessments/team", kPageOfTwoHundred);
}
void BM_DashboardStats(benchmark::State& state) { timeRoute(state, "GET", "/go-api/dashboard/stats", nullptr); }
void BM_ModuleProjects(benchmark::State& state) { timeRoute(state, "GET", "/go-api/pm/projects", nullptr); }
void BM_Tickets(benchmark::State& state) { timeRoute(state, "GET", "/go-api/tickets", nullptr); }
void BM_SignInActivity(benchmark::State& state) {
  timeRoute(state, "POST", "/go-api/account/activities", R"({"action":"LOGIN","description":"Signed in"})");
}
void BM_UserByEmail(benchmark::State& state) {
  timeRoute(state, "GET", "/go-api/users/by-email?email=demo%40kestrova.test", nullptr);
}

BENCHMARK(BM_OwnAssessments)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_TeamAssessments)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_DashboardStats)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_ModuleProjects)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_Tickets)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_SignInActivity)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_UserByEmail)->Unit(benchmark::kMillisecond)->Iterations(25);

}  // namespace

BENCHMARK_MAIN();
