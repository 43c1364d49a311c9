// The leaderboard display, its front for the best-score keeper, and the user id line, on a
// scripted online service.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/online/online_service.h"
#include "engine/online/scripted_online_backend.h"
#include "engine/ui/text3d.h"
#include "engine/ui/ui_types.h"
#include "scores/gameinfo.h"
#include "scores/leader_board_man.h"
#include "scores/scores_types.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

// Five rows of rank, name and score texts, all "-" until a read fills them.
std::string boardScene(int amount) {
  // Both loops put the comma before every element but the first, since a trailing comma would make
  // the joined text invalid JSON.
  std::string rows;
  for (int i = 0; i < 5; ++i) {
    std::string cells;
    for (const char* cell : {"Rank", "Name", "Score"})
      cells += std::string(cells.empty() ? "" : ",") + R"({"name": ")" + cell +
               R"(", "components": [{"type": "Text3D", "fields": {"text": "-"}}]})";
    rows += std::string(rows.empty() ? "" : ",") + R"({"name": "Row)" + std::to_string(i) + R"(", "children": [)" +
            cells + "]}";
  }
  // The board lists all five rows whatever `amount` is, so a smaller amount leaves rows whose
  // texts must stay "-". The "/RowN" paths have to match the names built in the loop above.
  return R"({"scene": "Menu", "objects": [)" + rows + R"(,
    {"name": "Board", "components": [{"type": "LeaderBoardMan", "fields": {"amount": )" +
         std::to_string(amount) +
         R"(, "entryObjects": ["/Row0", "/Row1", "/Row2", "/Row3", "/Row4"]}}]},
    {"name": "Info", "components": [{"type": "Gameinfo", "fields": {"lbm": "/Board"}}]},
    {"name": "Me", "components": [{"type": "ID"}]}]})";
}

// Takes the user before the score, while the braces fill the struct as rank, score, user.
// `std::nullopt` makes an entry without a user name.
LeaderboardEntry entry(int rank, std::optional<std::string> user, int64_t score) {
  return {rank, score, std::move(user)};
}

// A world with a scripted online service that notes every request made of it.
struct Board {
  std::unique_ptr<World> world = testing::makeWorld();
  std::vector<Json> requests;

  // The order matters: types are registered before the scene that names them is opened, and the
  // service and the listener are in place first, so requests made while the scene loads are noted
  // too. With `withService` false the script goes unused.
  explicit Board(OnlineScript script, int amount = 5, bool withService = true) {
    registerUiTypes();
    registerScoresTypes();
    if (withService)
      world->addSystem(std::make_unique<OnlineService>(
          *world, std::make_unique<ScriptedOnlineBackend>(std::move(script)), "test-app"));
    // The listener captures `this`, so a Board has to stay at the address where it was built; the
    // tests use it as a local and never move it. Wrapping `kind` in a string compares the text and
    // not the pointers.
    world->events().setListener([this](int64_t, const char* kind, const Json& fields) {
      if (std::string(kind) == "online") requests.push_back(fields);
    });
    testing::openScene(*world, boardScene(amount));
  }

  int count(const char* request) const {
    int n = 0;
    for (const Json& r : requests) n += r["request"] == request;
    return n;
  }
  // Returns null when no such request was made. The pointer goes into `requests`, so use it before
  // the world is stepped again: another request can make the vector reallocate.
  const Json* first(const char* request) const {
    for (const Json& r : requests)
      if (r["request"] == request) return &r;
    return nullptr;
  }
  // The texts come in child order, which `boardScene` sets to rank, name, score.
  std::vector<std::string> row(int i) const {
    std::vector<std::string> texts;
    for (Transform* cell : world->findPath("/Row" + std::to_string(i))->transform().children())
      texts.push_back(cell->object().get<Text3D>()->text);
    return texts;
  }
  LeaderBoardMan& man() const { return *world->findPath("/Board")->get<LeaderBoardMan>(); }
  Gameinfo& info() const { return *world->findPath("/Info")->get<Gameinfo>(); }
  const Log& log() const { return world->log(); }
};

using Row = std::vector<std::string>;
const Row kUntouched = {"-", "-", "-"};

TEST(LeaderBoardMan, ReadsOnceTheServiceIsReadyAndFillsRowsFromTheTop) {
  OnlineScript script;
  script.readyAfterFrames = 2;
  // Each scripted read is an optional error followed by its entries. This one answers with four
  // entries although the board asks for three, so a fourth filled row would show up below.
  script.reads = {{std::nullopt,
                   {entry(1, "ana", 1234567), entry(2, std::nullopt, 900), entry(3, "bo", 20), entry(4, "cy", 5)},
                   0}};
  Board b(script, 3);  // asks for three of the four entries

  testing::run(*b.world, 2);
  EXPECT_EQ(b.count("leaderboard-read"), 0);  // not before the service is ready
  EXPECT_EQ(b.row(0), kUntouched);
  // Five frames in all: two until the service is ready, and three more in which the read is sent,
  // answered and written to the rows.
  testing::run(*b.world, 3);

  // An ASSERT, because the next lines dereference `first()`, which is null when no read was made.
  ASSERT_EQ(b.count("leaderboard-read"), 1);
  EXPECT_EQ((*b.first("leaderboard-read"))["leaderboard"], "HIGHEST_MATCH_SCORE");
  EXPECT_EQ((*b.first("leaderboard-read"))["maxEntries"], 3);
  EXPECT_EQ(b.row(0), (Row{"1", "ana", "1234567"}));  // no group separators
  EXPECT_EQ(b.row(1), (Row{"2", "", "900"}));         // no user name: an empty text
  EXPECT_EQ(b.row(2), (Row{"3", "bo", "20"}));
  EXPECT_EQ(b.row(3), kUntouched);
  EXPECT_EQ(b.row(4), kUntouched);
  EXPECT_EQ(b.man().lbe.size(), 3u);
  EXPECT_EQ(b.log().count("Leaderboards sucsess"), 1);
  EXPECT_EQ(b.log().count("UserIDana"), 3);  // each filled row names the first entry's user
  EXPECT_EQ(b.world->sceneErrors(), 0);
}

TEST(LeaderBoardMan, LaterReadsThatFailOrFindNothingKeepTheRows) {
  OnlineScript script;
  // The answers are used up in order, one per read: the scene's own read gets one entry, the
  // second an error, the third an empty list.
  script.reads = {{std::nullopt, {entry(1, "ana", 50)}, 0}, {std::string("busy"), {}, 0}, {std::nullopt, {}, 0}};
  Board b(script);
  testing::run(*b.world, 3);
  ASSERT_EQ(b.row(0), (Row{"1", "ana", "50"}));

  b.info().Getscoreint();  // answered with an error
  testing::run(*b.world, 2);
  EXPECT_EQ(b.log().count("Error get lb"), 1);
  // The failed read leaves the entry list empty while the row texts stay, so code that needs the
  // entries can't rely on what the rows show.
  EXPECT_TRUE(b.man().lbe.empty());
  EXPECT_EQ(b.row(0), (Row{"1", "ana", "50"}));

  b.info().Getscoreint();  // an empty leaderboard
  testing::run(*b.world, 2);
  // An empty answer counts as a success, hence two lines for the first and third reads. No row is
  // filled by it, so the user line stays at one.
  EXPECT_EQ(b.log().count("Leaderboards sucsess"), 2);
  EXPECT_EQ(b.log().count("UserIDana"), 1);
  EXPECT_EQ(b.row(0), (Row{"1", "ana", "50"}));
  EXPECT_EQ(b.count("leaderboard-read"), 3);
}

TEST(Gameinfo, PostsOnlyPositiveScoresAndSaysSoAtOnce) {
  struct Case {
    int score;
    const char* line;
    int writes;
  };
  // Zero and one sit on either side of the limit: 0 is refused, 1 is the lowest score posted.
  for (const Case& c : {Case{0, "invalid score", 0}, Case{-3, "invalid score", 0}, Case{1, "Data Saved to LB", 1}}) {
    // A fresh board for each case, so the log and request counts start from zero.
    Board b(OnlineScript{});
    testing::run(*b.world, 2);
    b.info().Bestresult = c.score;
    b.info().Setscoreint();
    EXPECT_TRUE(b.log().contains(c.line)) << c.score;  // in the same call, before any answer
    EXPECT_EQ(b.count("leaderboard-write"), c.writes) << c.score;
    for (const Json& r : b.requests)
      if (r["request"] == "leaderboard-write") {
        EXPECT_EQ(r["leaderboard"], "HIGHEST_MATCH_SCORE");
        EXPECT_EQ(r["score"], c.score);
        EXPECT_EQ(r["forceUpdate"], false);
      }
    testing::run(*b.world, 2);
    // The sum is taken after the frames in which the service can answer: the answer to a post must
    // not add a second line.
    EXPECT_EQ(b.log().count("Data Saved to LB") + b.log().count("invalid score"), 1) << c.score;
  }
}

TEST(ID, StartsTheServiceWithTheStoreIdAndLogsTheUserIdUnsigned) {
  OnlineScript script;
  // The largest 64-bit value tells the two readings apart: printed as a signed number it would
  // come out as -1.
  script.user = OnlineUser{std::numeric_limits<uint64_t>::max(), "diver"};
  Board b(script);
  testing::run(*b.world, 3);
  EXPECT_EQ(b.log().count("My id is 18446744073709551615"), 1);
  int withStoreId = 0;
  // Board gives its service the id "test-app", so the id is compared as well: an initialize under
  // any other id does not count here.
  for (const Json& r : b.requests) withStoreId += r["request"] == "initialize" && r["appId"] == storeAppId();
  EXPECT_EQ(withStoreId, 1);
  EXPECT_EQ(b.count("logged-in-user"), 1);

  Board noUser(OnlineScript{});  // the user request fails
  testing::run(*noUser.world, 3);
  EXPECT_EQ(noUser.log().count("ID: the logged-in user is not known (no logged-in user)"), 1);
  EXPECT_EQ(noUser.world->sceneErrors(), 0);
}

// What the open questions come to: one clear line each, and the game goes on.
TEST(LeaderBoardMan, WithoutAWorkingServiceLogsOneLineAndChangesNoRow) {
  OnlineScript noStart;
  noStart.initError = "no network";
  struct Case {
    const char* name;
    OnlineScript script;
    bool withService;
    std::vector<std::string> lines;
  };
  // Each case expects two lines, one from the leaderboard and one from the user id component,
  // because both meet the same trouble on their own.
  const Case cases[] = {
      {"service does not start",
       noStart,
       true,
       {"Leaderboard: the online service did not start (no network); the leaderboard is not read",
        "ID: the logged-in user is not known (the online service did not start)"}},
      {"no service",
       OnlineScript{},
       false,
       {"Leaderboard: no online service in this world; the leaderboard is not used",
        "ID: no online service in this world; the user id is not known"}},
  };
  for (const Case& c : cases) {
    // The script is copied out of the const case.
    Board b(c.script, 5, c.withService);
    testing::run(*b.world, 4);
    // Exactly one after four frames: a component that tried and logged again in each frame would
    // fail here.
    for (const std::string& line : c.lines) EXPECT_EQ(b.log().count(line), 1) << c.name << ": " << line;
    EXPECT_EQ(b.count("leaderboard-read"), 0) << c.name;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.row(i), kUntouched) << c.name;
    EXPECT_EQ(b.world->sceneErrors(), 0) << c.name;
  }
}

}  // namespace
}  // namespace tf
