/*
 * Builds a complete game world in memory and lets tests report kills to its controller and read
 * back what it did. The constructor registers the component types and adds systems, clips and
 * templates before it opens the JSON scene, because the scene refers to them by name. State is
 * read through at(), which throws on a missing path, so a mistyped path cannot pass as an empty
 * result. Animator restarts arrive through an event listener, while sounds are filtered out of the
 * headless audio's records.
 */
#include "tests/match/match_scene.h"

#include "engine/anim/anim_types.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/particle_system.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/render/render_types.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "match/match_types.h"
#include "scenery/scenery_types.h"
#include "tests/testing/scene_fixture.h"
#include "tests/testing/stand_in_clips.h"

namespace tf::testing {

namespace {

// A null animState leaves the Animator out, as for the score label, which therefore has no state
// to restart.
Json labelObject(const char* name, const char* animState) {
  Json o{{"name", name}, {"components", Json::array({{{"type", "Text"}}})}};
  if (animState)
    o["components"].push_back(
        {{"type", "Animator"},
         {"fields",
          {{"layers", Json::array({{{"name", "Base"},
                                    {"states", Json::array({{{"name", "Idle"}}, {{"name", animState}}})}}})}}}});
  return o;
}

// Supports 0 and 1 stay bare objects. On the others AnimString names the state whose speed the
// burst changes, so it has to be one of the clips listed here.
Json support(int i) {
  Json o{{"name", "S" + std::to_string(i)}};
  if (i >= 2)
    o["components"] =
        Json::array({{{"type", "Animation"}, {"fields", {{"clip", "Swim"}, {"clips", {"Swim", "Action"}}}}},
                     {{"type", "AnimationSpeed"}, {"fields", {{"AnimString", "Swim"}}}}});
  return o;
}

}  // namespace

MatchScene::MatchScene(const Json& controllerFields, uint64_t seed) {
  registerAudioTypes();
  registerRenderTypes();
  registerUiTypes();
  registerAnimTypes();
  registerSceneryTypes();
  registerMatchTypes();
  world = makeWorld(seed);
  // The world owns the settings from here on; the raw pointer is usable only as long as the world
  // lives.
  render = &world->addSystem(std::make_unique<RenderSettings>());
  // This density lies far outside the controller's fade range of 0.0007 to 0.0001, so a test can
  // tell whether the fog was written at all.
  render->fog.density = 0.05f;
  audio = &useHeadlessAudio(*world);
  useAnimation(*world);

  // These names must cover the clips used in the scene below: the music on the audio source, the
  // Extensions and Break.
  testing::addStandInSounds(*world, {"Music", "Arp1", "Arp2", "Arp3", "Break"});
  testing::addStandInAnimations(*world, {"Swim", "Action"}, 2, WrapMode::Loop);
  Json objects = Json::array();
  // Each template's number equals its position in Objects, so a clone's name tells which entry it
  // came from.
  for (int i = 0; i < 10; ++i) {
    const std::string n = "E" + std::to_string(i);
    addTemplate(*world, Json{{"template", n}, {"object", {{"name", n}}}}.dump());
    objects.push_back(n);
  }

  Json fields{{"Objects", objects},
              {"Player", "/Player"},
              {"Extensions", {"Arp1", "Arp2", "Arp3"}},
              {"Part", {"/Sparks"}},
              {"Supports", {"/Supports/S0", "/Supports/S1", "/Supports/S2", "/Supports/S3", "/Supports/S4"}},
              {"GettingText", "/Hud/Goal"},
              {"KillingText", "/Hud/Hits"},
              {"PointsText", "/Hud/Score"},
              {"Energy", "/Hud/EnergyBar"},
              {"Target", "/Hud/Aim"},
              {"Alert", "/Hud/Alert"},
              {"FadeInPanel", "/Hud/FadeIn"},
              {"Break", "Break"}};
  // Overrides replace whole top-level fields and are not merged into them: an empty Extensions
  // array leaves no clips, null clears a reference, and a field without a default here, such as
  // FogFading, is added.
  fields.update(controllerFields);

  // Without playOnAwake set to false the particles could emit from the start, and a test could not
  // tell that the reward started them.
  const Json particles{{"type", "ParticleSystem"}, {"fields", {{"playOnAwake", false}}}};
  // The player stands away from the origin, so an offset measured from the world's origin would
  // not pass for one measured from the player. Alert and FadeIn start inactive, so finding them
  // active means the controller showed them.
  Json scene{
      {"scene", "Game"},
      {"objects",
       Json::array({
           {{"name", "Player"},
            {"position", {5, 0, -3}},
            {"children",
             Json::array({{{"name", "CenterEyeAnchor"},
                           {"components",
                            Json::array({{{"type", "Camera"}, {"fields", {{"mainCamera", true}}}},
                                         {{"type", "AudioSource"}, {"fields", {{"clip", "Music"}, {"loop", true}}}},
                                         {{"type", "InZoneSpawn"}, {"fields", fields}}})}}})}},
           {{"name", "Hud"},
            {"children",
             Json::array({labelObject("Goal", "GettingText_Anim"),
                          labelObject("Hits", "KillText_Anim"),
                          labelObject("Score", nullptr),
                          {{"name", "EnergyBar"},
                           {"components", Json::array({{{"type", "Image"}, {"fields", {{"type", "filled"}}}}})}},
                          {{"name", "Aim"}, {"components", Json::array({{{"type", "Image"}}})}},
                          {{"name", "Alert"}, {"active", false}},
                          {{"name", "FadeIn"}, {"active", false}}})}},
           {{"name", "Sparks"},
            {"components", Json::array({particles})},
            {"children", Json::array({{{"name", "Trail"}, {"components", Json::array({particles})}}})}},
           {{"name", "Supports"},
            {"children", Json::array({support(0), support(1), support(2), support(3), support(4)})}},
       })}};
  openScene(*world, scene.dump());
  controller = at("/Player/CenterEyeAnchor").get<InZoneSpawn>();
  // Installed after the scene is open, so only later restarts are collected. The listener holds
  // this, so the MatchScene must stay where it was built while its world runs.
  world->events().setListener([this](int64_t frame, const char* kind, const Json& f) {
    if (std::string(kind) == "animator-restart")
      restarts.push_back(std::to_string(frame) + ":" + f["state"].get<std::string>());
  });
}

GameObject& MatchScene::at(const std::string& path) const {
  GameObject* o = world->findPath(path);
  if (!o) throw std::runtime_error("no object " + path);
  return *o;
}

// The reference is to the component's own text, so it shows the new text after a later step; copy
// it to keep the old one.
const std::string& MatchScene::label(const std::string& path) const { return at(path).require<Text>().text; }

float MatchScene::energyBar() const { return at("/Hud/EnergyBar").require<Image>().fillAmount; }

bool MatchScene::emitting(const std::string& path) const { return at(path).require<ParticleSystem>().isEmitting(); }

// The fields change at once, but the labels follow only in the controller's next step. Hits and
// energy add up over several calls while the points are overwritten: kill(10) then kill(30) leaves
// 30. Set a wanted energy after this call, not before.
void MatchScene::kill(float points) const {
  InZoneSpawn& byName = controllerOfCenterEye(*world);
  byName.NumKills += 1;
  byName.ShowKilling = true;
  byName.NewPoint = points;
  controllerOfMainCamera(*world).EnergyTime += 2;
}

std::vector<std::string> MatchScene::oneShots() const {
  std::vector<std::string> clips;
  // Counts from the last clearRecords(), or from the start if there was none.
  for (const SoundRecord& r : audio->records())
    if (r.op == SoundOp::PlayOnce && r.object == "/Player/CenterEyeAnchor") clips.push_back(r.clip);
  return clips;
}

}  // namespace tf::testing
