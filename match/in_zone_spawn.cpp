/*
 * Runs a match frame by frame: time drains the energy, reported kills become rewards, labels and a
 * climbing score, and empty energy ends the match. The members written by kill reports are the
 * shared state, and everyFrame consumes them in a fixed order. Delayed effects go through
 * startRoutine, so the frame that triggers one carries on at once. Two lookup functions hand the
 * controller to other code, and the last function registers its fields for scene data.
 */
#include "match/in_zone_spawn.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/audio/audio_source.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_settings.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/spawn_near.h"
#include "menus/pause_panel.h"
#include "scenery/animation_speed.h"
#include "scores/test_save_game.h"

namespace tf {

namespace {

constexpr float kSpawninAt = 30;   // s of match time
constexpr float kSpawnin1At = 90;  // s of match time
constexpr float kSpawnDelay = 5;   // s
constexpr Vec3 kSpawninOffset{828, -143, 297};
constexpr float kAlertBelow = 20;  // s of energy, whatever the capacity
constexpr int kHitsPerLevel = 10;  // the hit goal grows by this at each reward
constexpr float kCooldown = 1;     // s the reward's particles emit
constexpr float kFogFadePerSecond = 0.0002f;
constexpr float kFogFloor = 0.0001f;
// Indices into Supports, which therefore needs at least five entries.
constexpr size_t kSupportsDriven[] = {2, 3, 4};
const std::string kGoalState = "GettingText_Anim";
const std::string kHitState = "KillText_Anim";

// prefix, the number, suffix, written into `label` without giving up its storage.
void writeLabel(std::string& label, std::string_view prefix, long long number, std::string_view suffix = {}) {
  // The longest long long takes 20 characters with its sign, so the conversion always fits and ec
  // needs no check. No terminating zero is written, hence the append up to end.
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  label.assign(prefix);
  label.append(digits, end);
  label.append(suffix);
}

}  // namespace

// Overwrites whatever EnergyTime the scene data gave, so a match starts with a full bar.
void InZoneSpawn::beforeFirstFrame() { EnergyTime = MaxEnergyTime; }

void InZoneSpawn::everyFrame() {
  const float dt = world().time().delta;

  // 1. Time moves; the starts tied to the match time fire in the frame that reaches them.
  const float before = SpawnTime;
  SpawnTime += dt;
  EnergyTime -= dt;
  // Testing both sides of the threshold makes the start fire once: a step from 29.99 to 30.01
  // passes, the next one fails on `before`. The clone then appears about 5 s later, near 35 s.
  if (before < kSpawninAt && SpawnTime >= kSpawninAt) Spawnin(kSpawnDelay);
  if (before < kSpawnin1At && SpawnTime >= kSpawnin1At) Spawnin1(kSpawnDelay);

  // 2, 3. Energy bar and alert.
  Energy->fillAmount = EnergyTime / MaxEnergyTime;
  // At the default capacity of 500 this switches on when the bar is down to 20 / 500 = 0.04.
  Alert->setActive(EnergyTime <= kAlertBelow);

  // 4.
  if (gameOverGate()) return;

  // 5. Energy check. In the frame the match ends no cut to capacity takes place.
  if (EnergyTime <= 0)
    detectGameOver();
  else if (EnergyTime >= MaxEnergyTime)
    EnergyTime = MaxEnergyTime;

  // 6, 7.
  if (NumKills >= k * kHitsPerLevel) streakReward();
  if (ShowKilling) showHits();

  // 8. Score counter; it overshoots WantedPoints by at most one frame's step.
  if (CurrentPoints <= WantedPoints) CurrentPoints += 2 * NewPoint * dt;
  // Rounded down, so 149.9 still reads 149.
  writeLabel(PointsText->text, "SCORE: ", static_cast<long long>(std::floor(CurrentPoints)));

  // 9. Fog fade.
  if (FogFading) {
    // From the default 0.0007 the fade takes (0.0007 - 0.0001) / 0.0002 = 3 s, then holds at the
    // floor.
    FadingTime = std::max(FadingTime - kFogFadePerSecond * dt, kFogFloor);
    RenderSettings::of(world()).fog.density = FadingTime;
  }
}

// The flag is set after this gate in the frame, so the hand-off waits for the next frame and the
// last score step counts. It is called on every later frame too, and returns early once GmOver is
// set.
bool InZoneSpawn::gameOverGate() {
  if (game_over) gameOverHandoff();
  return game_over;
}

// Runs once, because the gate ends later frames before the energy check. The stop comes before the
// one-shot so that it cannot cut off Break.
void InZoneSpawn::detectGameOver() {
  AudioSource& audio = object().require<AudioSource>();
  audio.stop();
  audio.playOneShot(Break);
  Energy->object().setActive(false);
  Target->object().setActive(false);
  FadeInPanel->setActive(true);
  game_over = true;
}

// With k at 0 the goal is 0, so the first frame rewards at once, raises k to 1 and shows "GET: 10
// HITS". The next reward takes 10 hits, the one after it 20 more, since the count restarts each
// time.
void InZoneSpawn::streakReward() {
  for (const Ref<ParticleSystem>& particles : Part) particles->play();
  for (size_t entry : kSupportsDriven) at(Supports, entry, "Supports")->require<AnimationSpeed>().Action = true;
  CooldownParts(kCooldown);
  const int pick = world().random().index(static_cast<int>(Extensions.size()));
  object().require<AudioSource>().playOneShot(at(Extensions, static_cast<size_t>(pick), "Extensions"));
  // Must precede the label, which announces the next goal and not the one just met.
  k += 1;
  GettingScores = static_cast<float>(k * kHitsPerLevel);
  GettingText->object().require<Animator>().restartState(kGoalState);
  writeLabel(GettingText->text, "GET: ", static_cast<long long>(GettingScores), " HITS");
  // Hits beyond the goal are not carried over.
  NumKills = 0;
}

// Clearing ShowKilling at the end keeps the points from being added, and the animation restarted,
// again next frame.
void InZoneSpawn::showHits() {
  WantedPoints += NewPoint;
  writeLabel(KillingText->text, "HITS: ", NumKills);
  KillingText->object().require<Animator>().restartState(kHitState);
  ShowKilling = false;
}

void InZoneSpawn::Spawnin(float waitTime) {
  // Player and entry 9 are read when the delay ends, so the clone is placed by where the player is
  // then.
  startRoutine("Spawnin", waitTime,
               [this] { spawnNear(*Player, at(Objects, 9, "Objects").require(), kSpawninOffset); });
}

void InZoneSpawn::Spawnin1(float waitTime) {
  startRoutine("Spawnin1", waitTime, [] {});
}

void InZoneSpawn::CooldownParts(float waitTime) {
  startRoutine("CooldownParts", waitTime, [this] {
    for (const Ref<ParticleSystem>& particles : Part) particles->stop();
  });
}

InZoneSpawn& controllerOfCenterEye(World& world) {
  GameObject* eye = world.find("CenterEyeAnchor");
  if (!eye) throw SceneError("no active object named CenterEyeAnchor");
  return eye->require<InZoneSpawn>();
}

InZoneSpawn& controllerOfMainCamera(World& world) {
  GameObject* camera = world.mainCamera();
  if (!camera) throw SceneError("no main camera");
  return camera->require<InZoneSpawn>();
}

void describeInZoneSpawn(Registry& types) {
  types.type<InZoneSpawn>("InZoneSpawn")
      .TF_FIELD(Objects)
      .TF_FIELD(Player)
      .TF_FIELD(NumKills)
      .TF_FIELD(k)
      .TF_FIELD(Extensions)
      .TF_FIELD(Part)
      .TF_FIELD(Supports)
      .TF_FIELD(FogFading)
      .TF_FIELD(FadingTime)
      .TF_FIELD(GettingScores)
      .TF_FIELD(CurrentPoints)
      .TF_FIELD(WantedPoints)
      .TF_FIELD(NewPoint)
      .TF_FIELD(GettingText)
      .TF_FIELD(KillingText)
      .TF_FIELD(PointsText)
      .TF_FIELD(ShowKilling)
      .TF_FIELD(Energy)
      .TF_FIELD(Target)
      .TF_FIELD(Alert)
      .TF_FIELD(FadeInPanel)
      .TF_FIELD(EnergyTime)
      .TF_FIELD(MaxEnergyTime)
      .TF_FIELD(game_over)
      .TF_FIELD(Break)
      .TF_FIELD(SpawnTime)
      .TF_FIELD(save)
      .TF_FIELD(las)
      .TF_FIELD(pause)
      .TF_FIELD(Pause)
      .implements<MatchScore>();
}

}  // namespace tf
