#pragma once
// The match controller, on the player's camera object "CenterEyeAnchor" (also the main camera,
// and the holder of the audio source it plays on). It owns the state of a match: energy draining
// with game time, hits towards the hit goal, the earned and the displayed score, the match time
// and the game-over flag, and draws the heads-up display from them every frame.
//
// Targets report each kill by writing fields here (the kill report): NumKills += 1,
// ShowKilling = true, NewPoint = the kill's points, and EnergyTime += 2 on the controller of the
// main camera. The next every-frame step consumes them; several reports before one step add up
// in NumKills and EnergyTime, while only the last NewPoint reaches WantedPoints.
//
// Every frame, in this order:
//   1. match time and energy move with the frame time; Spawnin (5 s) starts in the frame in which
//      the match time first reaches 30 s, Spawnin1 (5 s) in the frame in which it reaches 90 s
//   2. the energy bar shows EnergyTime / MaxEnergyTime (the image clamps it to 0..1)
//   3. the alert shows while EnergyTime <= 20 s
//   4. game-over gate: once the match is over the frame's work ends here
//   5. EnergyTime <= 0 ends the match (game-over detection; the rest of this frame still runs),
//      else energy above capacity is cut back to MaxEnergyTime
//   6. streak reward once NumKills reaches the hit goal k × 10 (so on the very first frame too)
//   7. hit label, when a kill was reported
//   8. score counter: CurrentPoints climbs towards WantedPoints at 2 × NewPoint per second
//   9. fog fade, when FogFading is set: the density falls by 0.0002 per second to 0.0001
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object_desc.h"
#include "scores/match_score.h"

namespace tf {

class GameObject;
class Image;
class ParticleSystem;
class PauseBack;
class Registry;
class TestSaveGame;
class Text;
class World;

class InZoneSpawn : public MatchScore {
 public:
  std::vector<TemplateRef> Objects;       // entry 9 is cloned by Spawnin (scene data)
  Ref<GameObject> Player;                 // origin and parent of Spawnin's clone (scene data)
  int NumKills = 0;                       // hits since the last streak reward
  int k = 0;                              // streak level: the hit goal is k × 10
  std::vector<AudioClipRef> Extensions;   // one, picked at random, plays at each reward (scene data)
  std::vector<Ref<ParticleSystem>> Part;  // started at each reward, stopped 1 s later (scene data)
  std::vector<Ref<GameObject>> Supports;  // entries 2, 3, 4 carry an AnimationSpeed (scene data)
  bool FogFading = false;                 // scene data
  float FadingTime = 0.0007f;             // the fog density the fade writes, per scene unit
  float GettingScores = 0;                // the hit goal on the goal label
  float CurrentPoints = 0;                // the displayed score; its floor is the match result
  float WantedPoints = 0;                 // the earned score
  float NewPoint = 0;                     // points of the latest kill; sets the counter's speed
  Ref<Text> GettingText;                  // goal label, animated by state "GettingText_Anim" (scene data)
  Ref<Text> KillingText;                  // hit label, animated by state "KillText_Anim" (scene data)
  Ref<Text> PointsText;                   // score label (scene data)
  bool ShowKilling = false;               // a kill was reported and not yet shown
  Ref<Image> Energy;                      // the energy bar, a filled image (scene data)
  Ref<Image> Target;                      // heads-up image hidden when the match ends (scene data)
  Ref<GameObject> Alert;                  // the low-energy warning (scene data)
  Ref<GameObject> FadeInPanel;            // shown when the match ends (scene data)
  float EnergyTime = 0;                   // s of energy left; full before the first frame
  float MaxEnergyTime = 500;              // s, capacity and starting energy (scene data)
  bool game_over = false;                 // the match has ended; never cleared
  AudioClipRef Break;                     // played once when the match ends (scene data)
  float SpawnTime = 0;                    // s of game time since the first frame
  // The game-over hand-off (game_over_handoff.cpp), once per match in the frame after the end:
  Ref<TestSaveGame> save;            // the best-score keeper, handed the result (scene data)
  std::vector<Ref<GameObject>> las;  // entries 0 and 1, the laser pointers, shown (scene data)
  Ref<PauseBack> pause;              // the pause panel; its GmOver tells that the hand-off ran (scene data)
  Ref<GameObject> Pause;             // the pause and game-over panel, shown (scene data)

  // Routine starters: each call starts an independent delayed routine of `waitTime` s of game time.
  void Spawnin(float waitTime);        // then clones entry 9 of Objects near the player
  void Spawnin1(float waitTime);       // then does nothing
  void CooldownParts(float waitTime);  // then stops every particle system of Part
  void Timeset(float waitTime);        // then freezes game time (time scale 0)

  float shownPoints() const override { return CurrentPoints; }
  void beforeFirstFrame() override;
  void everyFrame() override;

 private:
  // Step 4. True while the match is over, which ends the frame's work; the one-time hand-off of
  // a finished match (result, game-over panel, freeze) belongs inside this gate.
  bool gameOverGate();
  void gameOverHandoff();
  void detectGameOver();
  void streakReward();
  void showHits();
};

// The controller as targets reach it: on the active object named "CenterEyeAnchor", and on the
// main camera's object. A scene error when the object or its controller is missing.
InZoneSpawn& controllerOfCenterEye(World& world);
InZoneSpawn& controllerOfMainCamera(World& world);

// Registers InZoneSpawn for scene data: names, configured fields, operations.
void describeInZoneSpawn(Registry& types);

}  // namespace tf
