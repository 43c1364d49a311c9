// The score server under load, on 127.0.0.1 with a Redis of its own: many players writing scores
// and reading the top at once for a fixed time (2 s; TIDEFIRE_BOARD_BENCH_SECONDS for longer),
// bounded in requests too. Reports requests per second and the p50/p99 latency, and checks that
// the board ends with each player's best write: nothing lost, nothing made up.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "board/board_server.h"
#include "board/tokens.h"
#include "tests/testing/local_redis.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 500;
constexpr int kClients = 32;  // concurrent connections, each a player's device in turn
constexpr int kServerThreads = 16;
constexpr long kMaxRequests = 2'000'000;  // a bound beside the time
constexpr const char* kBoard = "/v1/boards/HIGHEST_MATCH_SCORE";

struct Player {
  uint64_t id = 0;
  std::string token;
  std::atomic<int64_t> best{-1};    // the best score written and acknowledged
  std::atomic<int64_t> unsure{-1};  // the best score of writes whose answer was lost: either may stand
};

double seconds() {
  const char* text = std::getenv("TIDEFIRE_BOARD_BENCH_SECONDS");
  const double s = text ? std::atof(text) : 2.0;
  return s > 0 ? s : 2.0;
}

void BM_BoardUnderLoad(benchmark::State& state) {
  tf::board::initCrypto();
  tf::testing::LocalRedis redis;
  tf::board::RedisPool pool({"127.0.0.1", redis.port()});
  tf::board::ServerSettings settings;
  settings.threads = kServerThreads;
  settings.requestsPerMinute = 1'000'000;       // the load is many writes from few players
  settings.registrationsPerMinute = 1'000'000;  // all of them join from 127.0.0.1
  tf::board::BoardServer server(settings, pool);
  std::string error;
  if (!server.bind(error)) return state.SkipWithError(error.c_str());
  std::thread serving([&] { server.run(); });

  std::vector<Player> players(kPlayers);
  {
    httplib::Client c("127.0.0.1", server.port());
    for (int i = 0; i < kPlayers; ++i) {
      const auto r = c.Post("/v1/players", Json{{"name", "p" + std::to_string(i)}}.dump(), "application/json");
      const Json j = Json::parse(r->body);
      players[static_cast<size_t>(i)].id = j["id"].get<uint64_t>();
      players[static_cast<size_t>(i)].token = j["token"].get<std::string>();
    }
  }

  std::atomic<long> requests{0}, failures{0};
  std::vector<std::vector<float>> latencies(kClients);  // ms, per client
  for (auto _ : state) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds());
    const auto started = Clock::now();
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t)
      clients.emplace_back([&, t] {
        httplib::Client c("127.0.0.1", server.port());
        c.set_keep_alive(true);
        c.set_tcp_nodelay(true);
        std::mt19937 random(static_cast<unsigned>(t));
        auto& mine = latencies[static_cast<size_t>(t)];
        mine.reserve(1 << 16);
        while (Clock::now() < end && requests.fetch_add(1) < kMaxRequests) {
          Player& p = players[random() % kPlayers];
          const bool write = random() % 10 < 7;
          const int64_t score = static_cast<int64_t>(random() % 100000);
          const auto sent = Clock::now();
          httplib::Result r =
              write ? c.Post((std::string(kBoard) + "/scores").c_str(), {{"Authorization", "Bearer " + p.token}},
                             Json{{"player", p.id}, {"score", score}}.dump(), "application/json")
                    : c.Get((std::string(kBoard) + "/top?count=10").c_str());
          mine.push_back(std::chrono::duration<float, std::milli>(Clock::now() - sent).count());
          if (!r && write)
            for (int64_t u = p.unsure.load(); score > u && !p.unsure.compare_exchange_weak(u, score);) {}
          if (!r || r->status != 200) {
            if (failures++ < 3)
              std::fprintf(
                  stderr, "failed: %s\n",
                  r ? (std::to_string(r->status) + " " + r->body).c_str() : httplib::to_string(r.error()).c_str());
            continue;
          }
          if (write)
            for (int64_t best = p.best.load(); score > best && !p.best.compare_exchange_weak(best, score);) {}
        }
      });
    for (auto& c : clients) c.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    std::vector<float> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    auto percentile = [&](double q) { return all.empty() ? 0.0 : all[static_cast<size_t>(q * (all.size() - 1))]; };
    state.counters["requests"] = static_cast<double>(all.size());
    state.counters["req_per_s"] = static_cast<double>(all.size()) / elapsed;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["failed"] = static_cast<double>(failures.load());
  }

  // The board must hold exactly each player's best acknowledged write (or a better one whose
  // answer was lost on the way).
  long wrong = 0;
  tf::board::RedisConnection r({"127.0.0.1", redis.port()});
  for (const Player& p : players) {
    const tf::board::Reply stored = r.command({"HGET", "board:{HIGHEST_MATCH_SCORE}:entries", std::to_string(p.id)});
    const int64_t score = stored.isNil() ? -1 : Json::parse(stored.text())["s"].get<int64_t>();
    const bool lostAnswer = p.unsure.load() > p.best.load() && score == p.unsure.load();
    if (score != p.best.load() && !lostAnswer) ++wrong;
  }
  state.counters["entries_not_best"] = static_cast<double>(wrong);
  if (wrong) state.SkipWithError("the board lost or made up a score");
  server.stop();
  serving.join();
}
BENCHMARK(BM_BoardUnderLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
