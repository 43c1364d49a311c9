/*
 * Builds a small game world in memory for combat tests and records what happens in it. The
 * constructor registers component types, adds systems, assets and templates, and sets a listener
 * that sorts world events into clones, pulses, removals and colour writes. A test then calls open
 * once with its own objects, which join a fixed rig of a camera and two blasters, and runs frames.
 * The query methods filter those records, or the audio system's, by template name or object path.
 */
#include "tests/combat/combat_scene.h"

#include "combat/combat_types.h"
#include "engine/anim/anim_types.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/input/input_state.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/render/material.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "match/match_types.h"
#include "scenery/scenery_types.h"

namespace tf {

namespace {

// Objects without the enclosing brackets, which open() adds. InZoneSpawn must stay the fourth
// component of the first object, since open() reaches it by that position. The muzzles end up at
// (-2, 0, 1) and (2, 0, 1), positions that tests rely on.
constexpr std::string_view kRig = R"(
  {"name": "CenterEyeAnchor", "components": [
    {"type": "Camera", "fields": {"mainCamera": true}},
    {"type": "AudioSource", "fields": {"playOnAwake": false}},
    {"type": "AudioReverbFilter"},
    {"type": "InZoneSpawn", "enabled": false}]},
  {"name": "LeftHand", "position": [-2, 0, 0], "components": [
    {"type": "AudioSource", "fields": {"playOnAwake": false}},
    {"type": "Shooting", "fields": {"Bullet": "Bullet", "Spawner": "/LeftHand/Muzzle", "blast": "Blast"}}],
   "children": [{"name": "Muzzle", "position": [0, 0, 1]}]},
  {"name": "RightHand", "position": [2, 0, 0], "components": [
    {"type": "AudioSource", "fields": {"playOnAwake": false}},
    {"type": "Shooting1", "fields": {"Bullet": "Bullet", "Spawner": "/RightHand/Muzzle", "blast": "Blast"}}],
   "children": [{"name": "Muzzle", "position": [0, 0, 1]}]})";

}  // namespace

CombatScene::CombatScene() {
  registerPhysicsTypes();
  registerAudioTypes();
  registerAnimTypes();
  registerRenderTypes();
  registerUiTypes();
  registerSceneryTypes();
  registerMatchTypes();
  registerCombatTypes();

  auto scripted = std::make_unique<ScriptedInput>();
  // The raw pointer is taken before ownership moves into InputState, so tests can keep driving the
  // input. It is valid as long as that system keeps the object.
  input = scripted.get();
  world->addSystem(std::make_unique<InputState>(std::move(scripted)));
  world->addSystem(std::make_unique<PhysicsWorld>());
  audio = &useHeadlessAudio(*world);
  useAnimation(*world);

  // Stand-alone clips with a name and a length but no samples: tests look at which clip was
  // played, not at its sound.
  for (const char* name : {"Blast", "Kick1", "Kick2", "Boom"}) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->length = 0.3f;
    world->assets().add<AudioClip>(name, clip);
  }
  for (const char* name : {"Skin", "Tint"}) {
    auto material = std::make_shared<Material>();
    material->name = name;
    world->assets().add<Material>(name, material);
  }
  struct ClipShape {
    const char* name;
    float length;
    WrapMode wrap;
  };
  // The lengths matter to tests that watch playback: the flower's clip, at 6 s, outlasts both of
  // its holds, at 3.6 and 4.3 s.
  for (const ClipShape& c :
       {ClipShape{"ScoreText", 1, WrapMode::Once}, ClipShape{"AbstractFlower_Anim1", 6, WrapMode::Once},
        ClipShape{"SphereScale", 0.5f, WrapMode::Once}, ClipShape{"SphereScaleBack", 0.5f, WrapMode::Once},
        ClipShape{"SphereLines", 1, WrapMode::Loop}, ClipShape{"Swim", 2, WrapMode::Loop},
        ClipShape{"Action", 2, WrapMode::Loop}}) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = c.name;
    clip->length = c.length;
    clip->wrap = c.wrap;
    world->assets().add<AnimationClip>(c.name, clip);
  }

  testing::addTemplate(*world, R"({"template": "Spark", "object": {"name": "Spark"}})");
  testing::addTemplate(*world, R"({"template": "Puff", "object": {"name": "Puff"}})");
  // The tag marks the object as a bullet for what it hits, gravity is off so it flies straight,
  // and Spark is the effect it leaves on impact.
  testing::addTemplate(*world, R"({"template": "Bullet", "object": {"name": "Bullet", "tag": "Bullet", "components": [
    {"type": "Collider", "fields": {"shape": "sphere", "radius": 0.1}},
    {"type": "Body", "fields": {"useGravity": false}},
    {"type": "Bullet", "fields": {"explosionTemplate": "Spark"}}]}})");

  // The listener captures this, so the scene has to stay at its address while the world can still
  // send events. Records are appended in event order, which the queries below preserve.
  world->events().setListener([this](int64_t frame, const char* kind, const Json& fields) {
    const std::string_view k = kind;
    if (k == "cloned")
      clones.push_back({frame, fields["template"].get<std::string>(),
                        Vec3(fields["position"][0].get<float>(), fields["position"][1].get<float>(),
                             fields["position"][2].get<float>())});
    else if (k == "haptic")
      pulses.push_back({frame, fields["hand"].get<std::string>(), fields["amplitude"].get<float>()});
    else if (k == "removed")
      removals.emplace_back(frame, fields["object"].get<std::string>());
    else if (k == "material-property" && fields.contains("color"))
      colorWrites.push_back({fields["object"].get<std::string>(),
                             fields["property"].get<std::string>(),
                             {frame, Color{fields["color"][0].get<float>(), fields["color"][1].get<float>(),
                                           fields["color"][2].get<float>(), fields["color"][3].get<float>()}}});
  });
}

void CombatScene::open(std::string_view objects, const Json* controllerFields) {
  // The comma goes in only when there are extra objects, as JSON allows none before the closing
  // bracket.
  Json scene = Json::parse("[" + std::string(kRig) + (objects.empty() ? "" : ",") + std::string(objects) + "]");
  // Without controller fields the rig's InZoneSpawn stays disabled. With them it is switched on
  // and its fields are replaced as a whole.
  if (controllerFields) {
    Json& controller = scene[0]["components"][3];
    controller["enabled"] = true;
    controller["fields"] = *controllerFields;
  }
  testing::openScene(*world, Json{{"scene", "Game"}, {"objects", scene}}.dump());
}

// Throws for a missing path, so a mistyped name fails the test with a message instead of
// dereferencing null.
GameObject& CombatScene::object(std::string_view path) const {
  GameObject* o = world->findPath(path);
  if (!o) throw std::runtime_error("no object " + std::string(path));
  return *o;
}

InZoneSpawn& CombatScene::match() const { return *object("/CenterEyeAnchor").get<InZoneSpawn>(); }

// Counts clones ever made, including those already removed from the world.
int CombatScene::count(std::string_view templateName) const { return static_cast<int>(clonesOf(templateName).size()); }

// The pointers lead into the clones vector, so running more frames may invalidate them when
// another clone is recorded. Ask again after each run.
std::vector<const CombatScene::Clone*> CombatScene::clonesOf(std::string_view templateName) const {
  std::vector<const Clone*> out;
  for (const Clone& c : clones)
    if (c.templateName == templateName) out.push_back(&c);
  return out;
}

std::vector<std::string> CombatScene::sounds(std::string_view path) const {
  std::vector<std::string> out;
  // Sounds started in other ways than PlayOnce are left out, and the path must match exactly, so a
  // child's sounds do not count for its parent.
  for (const SoundRecord& r : audio->records())
    if (r.op == SoundOp::PlayOnce && r.object == path) out.push_back(r.clip);
  return out;
}

std::vector<CombatScene::ColorWrite> CombatScene::colors(std::string_view path, std::string_view property) const {
  std::vector<ColorWrite> out;
  for (const PropertyWrite& w : colorWrites)
    if (w.object == path && w.property == property) out.push_back(w.write);
  return out;
}

// Gives the first removal under exactly this path, which matters when several objects share it,
// such as successive bullets at "/Bullet". The result is -1 if there was none.
int64_t CombatScene::removedIn(std::string_view path) const {
  for (auto& [frame, removed] : removals)
    if (removed == path) return frame;
  return -1;
}

}  // namespace tf
