/*
 * Starts the online service on creation and, once it reports success, asks for the board's
 * entries; the answer comes back through LeaderboardGetCallback, which stores it in lbe and has
 * UpdateUI write it into the row texts. Posting a score is a separate path that touches neither
 * lbe nor the rows.
 */
#include "scores/leader_board_man.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/online/online_service.h"
#include "engine/ui/text3d.h"

namespace tf {

namespace {

Text3D& rowText(GameObject& row, size_t child) {
  return at(row.transform().children(), child, "entryObjects child")->object().require<Text3D>();
}

}  // namespace

OnlineService* LeaderBoardMan::service() {
  OnlineService* online = world().system<OnlineService>();
  if (!online) world().log().warning("Leaderboard: no online service in this world; the leaderboard is not used");
  return online;
}

void LeaderBoardMan::onCreate() {
  if (OnlineService* online = service()) online->initializeAsync(*this, &LeaderBoardMan::OnServiceReady);
}

void LeaderBoardMan::OnServiceReady(const OnlineResult& result) {
  if (result.isError()) {
    world().log().warning("Leaderboard: the online service did not start (" + *result.error +
                          "); the leaderboard is not read");
    return;
  }
  GetLeaderboardData(kMatchScoreBoard);
}

void LeaderBoardMan::GetLeaderboardData(const std::string& leaderboardname) {
  // Emptied before the request because the callback appends; otherwise a second read would put its
  // entries behind the old ones.
  lbe = {};
  if (OnlineService* online = service())
    online->requestLeaderboardEntries(leaderboardname, amount, *this, &LeaderBoardMan::LeaderboardGetCallback);
}

void LeaderBoardMan::LeaderboardGetCallback(const EntriesResult& result) {
  if (result.isError()) {
    world().log().warning("Error get lb");
    return;
  }
  lbe.insert(lbe.end(), result.entries.begin(), result.entries.end());
  world().log().info("Leaderboards sucsess");
  UpdateUI();
}

void LeaderBoardMan::UpdateUI() {
  for (size_t i = 0; i < entryObjects.size(); ++i) {
    // With 5 rows and 3 entries, rows 3 and 4 are passed over and their objects are not touched.
    if (i >= lbe.size()) continue;
    GameObject& row = *entryObjects[i];
    rowText(row, 0).text = std::to_string(lbe[i].rank);
    // An entry without a user name shows an empty text, not the name left from an earlier read.
    rowText(row, 1).text = lbe[i].userName.value_or("");
    rowText(row, 2).text = std::to_string(lbe[i].score);
    world().log().info("UserID" + lbe[0].userName.value_or(""));
  }
}

void LeaderBoardMan::SubmitScore(const std::string& leaderboardname, int Score) {
  // Also keeps a Bestresult still at its initial 0 from being posted.
  if (Score <= 0) {
    world().log().warning("invalid score");
    return;
  }
  OnlineService* online = service();
  if (!online) return;
  online->writeLeaderboardEntry(leaderboardname, Score, false);
  world().log().info("Data Saved to LB");
}

void describeLeaderBoardMan(Registry& types) {
  types.type<LeaderBoardMan>("LeaderBoardMan").TF_FIELD(amount).TF_FIELD(entryObjects).TF_OP(GetLeaderboardData);
}

}  // namespace tf
