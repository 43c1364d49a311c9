// The online contract: results arrive in step 1 of a later frame, once per request, in request
// order, whatever order the backend finishes them in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/online/online_service.h"
#include "engine/online/scripted_online_backend.h"
#include "tests/online/online_recorder.h"

namespace tf {
namespace {

// Runs an OnlineService in a World against a scripted backend, so each test sets the outcome and
// delay of its requests. Requests come from recorder components or go straight to the service, and
// world.step delivers the results. Receivers write them to a journal that is compared whole, which
// checks order, count and text together; failures with no receiver are looked for in the log.
constexpr float kDt = 1.0f / 72.0f;

// Declaration order matters: the world is built first, then the service is added to it, then the
// recorder that uses the service is created.
struct ScriptedWorld {
  World world{WorldOptions{.seed = 1, .dataDir = "/nonexistent", .logToStderr = false}};
  OnlineService& service;
  OnlineRecorder& recorder;

  explicit ScriptedWorld(OnlineScript script)
      : service(world.addSystem(std::make_unique<OnlineService>(
            world, std::make_unique<ScriptedOnlineBackend>(std::move(script)), "test-app"))),
        recorder(world.createObject("Recorder").add<OnlineRecorder>()) {
    world.log().setCapture(true);
  }
};

LeaderboardEntry entry(int rank, const char* user, int64_t score) { return {rank, score, std::string(user)}; }

// Asks for more as soon as the service is ready, as the leaderboard display does.
struct ReadsWhenReady : OnlineRecorder {
  void ready(const OnlineResult& r) {
    onReady(r);
    read("BOARD", 5);
  }
};

TEST(OnlineService, ResultsArriveInStepOneOfLaterFramesInRequestOrder) {
  OnlineScript script;
  script.readyAfterFrames = 1;
  script.user = OnlineUser{42, "diver"};
  // Reads take these in the order they are made, so the third answers the read made inside ready.
  // The first lists two entries but is asked for one, so bo never reaches the journal. Its delay
  // of 2 brings it from frame 1 to frame 3.
  script.reads = {{std::nullopt, {entry(1, "ana", 900), entry(2, "bo", 20)}, 2},  // slow
                  {std::string("busy"), {}, 0},                                   // fast
                  {std::nullopt, {entry(1, "ana", 950)}, 0}};
  ScriptedWorld s(script);
  auto& r = s.world.createObject("Reader").add<ReadsWhenReady>();
  // One shared journal shows the order between the two receivers. A result stands before the mark
  // of its own frame, so "ready" ahead of "frame 2" arrived in frame 2.
  r.out = &s.recorder.journal;
  s.recorder.markFrames = true;

  s.world.step(kDt);  // frame 0; the requests below are made before frame 1
  r.service().initializeAsync(r, &ReadsWhenReady::ready);
  s.recorder.read("BOARD", 1);  // waits for readiness
  s.recorder.read("BOARD", 5);
  s.recorder.user();
  for (int i = 0; i < 4; ++i) s.world.step(kDt);

  // Ready in frame 2, whose handler asks for a third read; the slow first read holds back
  // everything behind it until frame 3.
  EXPECT_EQ(s.recorder.journal,
            (std::vector<std::string>{"frame 0", "frame 1", "ready", "frame 2", "entries 1:ana=900", "read error: busy",
                                      "user 42 diver", "entries 1:ana=950", "frame 3", "frame 4"}));
  EXPECT_EQ(s.service.pending(), 0u);
  EXPECT_TRUE(s.service.ready());
}

TEST(OnlineService, RequestsBeforeAnyInitialisationFailInTheNextFrame) {
  ScriptedWorld s(OnlineScript{});
  // A refusal is delivered like other results, by the next step and in request order, so the
  // journal is still empty after the calls.
  s.recorder.read("BOARD", 3);
  s.recorder.user();
  EXPECT_TRUE(s.recorder.journal.empty());
  s.world.step(kDt);
  EXPECT_EQ(s.recorder.journal, (std::vector<std::string>{"read error: the online service has not been initialised",
                                                          "no user: the online service has not been initialised"}));
}

TEST(OnlineService, FailuresReachTheReceiverOrTheLog) {
  OnlineScript script;
  // The initialisation gets this reason itself, while the requests queued behind it fail with a
  // general one, all in the same step.
  script.initError = "no network";
  ScriptedWorld s(script);
  s.recorder.initializeAsync();
  s.recorder.user();
  s.service.writeLeaderboardEntry("BOARD", 5, false);  // nobody waits for this one
  s.world.step(kDt);
  EXPECT_EQ(s.recorder.journal,
            (std::vector<std::string>{"not ready: no network", "no user: the online service did not start"}));
  EXPECT_TRUE(s.world.log().contains("online leaderboard-write failed: the online service did not start"));
  EXPECT_FALSE(s.service.ready());
}

TEST(OnlineService, EmptyApplicationIdentifierIsRefused) {
  ScriptedWorld s(OnlineScript{});
  // A refused identifier leaves the service uninitialised, so the user request gets a different
  // message from the one after a failed start.
  s.service.initialize("");
  s.recorder.user();
  s.world.step(kDt);
  EXPECT_TRUE(s.world.log().contains("online initialize failed: no application identifier"));
  EXPECT_EQ(s.recorder.journal, (std::vector<std::string>{"no user: the online service has not been initialised"}));
}

struct Thrower : OnlineRecorder {
  void fail(const UserResult&) { throw SceneError("reference lbm is none"); }
};

TEST(OnlineService, ResultsForRemovedOrFailingReceiversDoNotStopTheOthers) {
  OnlineScript script;
  script.user = OnlineUser{7, "x"};
  ScriptedWorld s(script);
  GameObject& gone = s.world.createObject("Gone");
  auto& early = gone.add<OnlineRecorder>();
  auto& thrower = s.world.createObject("Thrower").add<Thrower>();
  s.service.initialize("test-app");
  early.user();
  thrower.service().requestLoggedInUser(thrower, &Thrower::fail);
  s.recorder.user();
  // The request is still pending when its receiver goes, and early must not be used from here on.
  // Both troublesome receivers come before the recorder in request order; the one scene error
  // counted is the thrower's.
  s.world.removeNow(gone);
  s.world.step(kDt);
  EXPECT_EQ(s.recorder.journal, (std::vector<std::string>{"user 7 x"}));
  EXPECT_EQ(s.world.sceneErrors(), 1);
}

TEST(OnlineService, EveryRequestIsAnEngineEvent) {
  ScriptedWorld s(OnlineScript{});
  std::vector<std::string> events;
  // Events are noted when a request is made, not when it is answered: the last three carry frame 1
  // though no step follows them.
  s.world.events().setListener([&](int64_t frame, const char* kind, const Json& fields) {
    events.push_back(std::to_string(frame) + " " + kind + " " + fields.dump());
  });
  s.recorder.initializeAsync();
  s.service.initialize("store-id");
  s.world.step(kDt);
  s.recorder.read("HIGHEST_MATCH_SCORE", 10);
  s.recorder.user();
  s.service.writeLeaderboardEntry("HIGHEST_MATCH_SCORE", 121, false);
  EXPECT_EQ(
      events,
      (std::vector<std::string>{
          R"(0 online {"appId":"test-app","async":true,"request":"initialize"})",
          R"(0 online {"appId":"store-id","async":false,"request":"initialize"})",
          R"(1 online {"leaderboard":"HIGHEST_MATCH_SCORE","maxEntries":10,"request":"leaderboard-read"})",
          R"(1 online {"request":"logged-in-user"})",
          R"(1 online {"forceUpdate":false,"leaderboard":"HIGHEST_MATCH_SCORE","request":"leaderboard-write","score":121})",
      }));
}

}  // namespace
}  // namespace tf
