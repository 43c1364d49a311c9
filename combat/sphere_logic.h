#pragma once
// A bonus sphere: a destructible target (Explosions on the same object) that switches between two
// looks every `RandomTime` seconds, 2 or 3 drawn once per sphere.
//
//   bonus look: its own `color_end` and `start_variation_Outline`, the clip "SphereScale", and its
//               points handed to the target (multiplier `scoreBonus`, base `scor`);
//   plain look: the target's `color_start` and `end_variation_Outline`, the clip "SphereScaleBack",
//               and a multiplier of 1 for both.
// The first switch always applies the plain look, so every bonus look hands over a multiplier of 1
// and the bonus lies in `scor`. The target's flash restores to its `color_end`, which each switch
// sets to the look's colour. Between switches "SphereLines" plays whenever the look's scale clip
// and "ScoreText" (the kill's points animation) are idle.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace tf {

class Explosions;
class Registry;
class Renderer;

class SphereLogic : public Component {
 public:
  float ChangeBonusColor_Time = 0;  // s since the last switch
  float RandomTime = 0;             // s between switches; drawn before the first frame
  Color color_end;                  // sphere colour in the bonus look
  Color start_variation_Outline;    // outline in the bonus look
  Color end_variation_Outline;      // outline in the plain look
  int scoreBonus = 1;
  int scor = 1;  // base points handed over in the bonus look

  void beforeFirstFrame() override;
  void everyFrame() override;

 private:
  void bonusLook();
  void plainLook();
  void playLines();

  Ref<Renderer> Mtl;
  bool invert = true;  // on: the next switch applies the plain look
};

// Registers SphereLogic for scene data: names, configured fields, operations.
void describeSphereLogic(Registry& types);

}  // namespace tf
