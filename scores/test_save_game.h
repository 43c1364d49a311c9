#pragma once
// The keeper of the player's best match result, in the game scene. Before the first frame it
// reads the best from the profile store ("cubeCount") and shows it; every frame it takes the floor
// of the match controller's CurrentPoints as the match result; when the match ends the controller
// calls SaveCube, which stores a strictly greater result, shows it and posts it to the
// leaderboard.
//
// It also keeps six profile values ("float", "bool", "vect2", "vect3", "color", "string"), read
// before the first frame and written back, in that order, when the application pauses or quits.
// Everything it stores stays in the store's record until the store writes the profile file.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "scores/match_score.h"

namespace tf {

class Gameinfo;
class Registry;
class Text;

class TestSaveGame : public Component {
 public:
  Ref<Text> countIntText;      // shows the best result (scene data)
  int cubeIntCount = 0;        // the best result as last read from the store
  int cubeIntCountTosave = 0;  // the current match result
  Ref<MatchScore> scorefrom;   // the match controller (scene data)
  float floatCount = 0;        // profile value "float"
  Vec2 vect2 = Vec2(0.0f);     // profile value "vect2"
  Vec3 vect3 = Vec3(0.0f);     // profile value "vect3"
  Color color;                 // profile value "color"
  std::u16string stringSave;   // profile value "string"
  bool saveBool = false;       // profile value "bool"
  Ref<Gameinfo> leadBoard;     // posts a new best (scene data)

  // Stores and posts the match result when it beats the best read at the start (equal is no new
  // best). Called once per match by the controller at game over.
  void SaveCube();
  // Stores 0 as the best. The best read at the start still stands for SaveCube and the label
  // until the scene loads again.
  void Reset();

  void beforeFirstFrame() override;
  void everyFrame() override;
  void applicationPause(bool paused) override;
  void applicationQuit() override;

 private:
  void storeProfileValues();
};

// Registers TestSaveGame for scene data: names, configured fields, operations.
void describeTestSaveGame(Registry& types);

}  // namespace tf
