#pragma once
// The leaderboard display: starts the online service when its scene loads, reads the top entries
// of "HIGHEST_MATCH_SCORE" into display rows, and posts scores to that leaderboard.
//
// Each row of entryObjects has at least three children with a 3D text: rank, user name, score.
// Rows are filled from the top; rows beyond the entries read keep their texts, and entries beyond
// the rows are not shown. Results arrive in step 1 of a later frame (the online service's rule).
//
// Without an online service in the world, or when it cannot start, one line is logged and the
// rows keep their texts.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/online/online_results.h"

namespace tf {

class GameObject;
class OnlineService;
class Registry;

class LeaderBoardMan : public Component {
 public:
  std::vector<LeaderboardEntry> lbe;          // entries of the latest read, in the order received
  int amount = 0;                             // entries asked for in a read (scene data)
  std::vector<Ref<GameObject>> entryObjects;  // display rows, top row first (scene data)

  // Starts a read; a successful result fills the rows. "Error get lb" when the read fails.
  void GetLeaderboardData(const std::string& leaderboardname);
  // Posts `Score` with force-update off, without waiting for the answer: "Data Saved to LB".
  // A score of 0 or less is not sent: "invalid score".
  void SubmitScore(const std::string& leaderboardname, int Score);

  void LeaderboardGetCallback(const EntriesResult& result);
  void UpdateUI();

  void onCreate() override;

 private:
  void OnServiceReady(const OnlineResult& result);
  OnlineService* service();  // logs a line when the world has none
};

// The leaderboard that every read and post of the game uses.
inline constexpr const char* kMatchScoreBoard = "HIGHEST_MATCH_SCORE";

// Registers LeaderBoardMan for scene data: names, configured fields, operations.
void describeLeaderBoardMan(Registry& types);

}  // namespace tf
