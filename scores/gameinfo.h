#pragma once
// The front the best-score keeper talks to: it holds the best result to post and hands posts and
// reads of "HIGHEST_MATCH_SCORE" to the leaderboard display.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace tf {

class LeaderBoardMan;
class Registry;

class Gameinfo : public Component {
 public:
  Ref<LeaderBoardMan> lbm;  // performs the posts and reads (scene data)
  int Bestresult = 0;       // the best result to post, set by the keeper just before Setscoreint

  void Setscoreint();  // posts Bestresult
  void Getscoreint();  // reads the leaderboard into the rows again
};

// Registers Gameinfo for scene data: names, configured fields, operations.
void describeGameinfo(Registry& types);

}  // namespace tf
