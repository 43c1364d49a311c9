// The game's own content: every file loads, both scenes run clean, the match script places every
// creature, every target can be shot down and leaves nothing behind, and the objects that the
// autoplay player, the main job and the components look up are where they are expected.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "app/setup.h"
#include "combat/blaster.h"
#include "engine/anim/animation_clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_reverb_filter.h"
#include "engine/audio/audio_source.h"
#include "engine/core/camera.h"
#include "engine/data/content.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/text3d.h"
#include "engine/xr/tracked_rig.h"
#include "match/in_zone_spawn.h"
#include "match/spawn_near.h"
#include "menus/laser_pointer.h"
#include "menus/pointer_button.h"
#include "tests/online/temp_folder.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

constexpr int kMenu = 0, kGame = 1;
constexpr int kPointerLayer = 5;
constexpr int kFramesPerSecond = 72;

class Content : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    world_ = testing::makeWorld(1, dir_.string());
    installHeadlessSystems(*world_);
    ASSERT_NO_THROW(loadContent(*world_, defaultBuildList()));
  }
  void TearDown() override { world_.reset(); }

  World& world() { return *world_; }
  void runSeconds(float seconds) { testing::run(world(), static_cast<int>(seconds * kFramesPerSecond)); }

  // Every warning and error of the log, one a line, for failure messages.
  std::string problems() const {
    std::string out;
    for (const LogLine& l : world_->log().captured())
      if (l.level != LogLevel::Info) out += "[" + std::to_string(l.frame) + "] " + l.text + "\n";
    return out;
  }

  static fs::path contentDir() { return fs::path(defaultBuildList()).parent_path(); }

  // Declared before dir_ and world_: members are set up in this order, so dir_ can take its path
  // from it, and torn down in reverse, so the folder outlives the world.
  TempFolder scratch_;
  fs::path dir_ = scratch_.path();
  std::unique_ptr<World> world_;
};

TEST_F(Content, EveryFileIsAnAssetNamedAfterIt) {
  ASSERT_EQ(world().buildListSize(), 2);
  EXPECT_EQ(world().scene(kMenu)->name, "Menu");
  EXPECT_EQ(world().scene(kGame)->name, "Game");
  struct Folder {
    const char* name;
    bool (*found)(const Assets&, const std::string&);
  };
  const Folder folders[] = {
      {"templates", [](const Assets& a, const std::string& n) { return a.find<Template>(n) != nullptr; }},
      {"animations", [](const Assets& a, const std::string& n) { return a.find<AnimationClip>(n) != nullptr; }},
      {"materials", [](const Assets& a, const std::string& n) { return a.find<Material>(n) != nullptr; }},
      {"clips", [](const Assets& a, const std::string& n) { return a.find<AudioClip>(n) != nullptr; }},
  };
  for (const Folder& folder : folders) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(contentDir() / folder.name)) {
      ++files;
      EXPECT_TRUE(folder.found(world().assets(), entry.path().stem().string())) << entry.path();
    }
    // An empty folder would pass the loop above without a single check.
    EXPECT_GT(files, 0) << folder.name;
  }
}

TEST_F(Content, TheMenuRunsWithoutSceneErrors) {
  world().openScene(kMenu);
  runSeconds(10);
  EXPECT_EQ(world().sceneErrors(), 0) << problems();
  EXPECT_FALSE(world().quitRequested());
}

// With nobody shooting, the first hundred seconds of a match: the script's every scene event, the
// spawner's own timers and the controller's late spawn.
TEST_F(Content, TheMatchScriptPlacesEveryCreatureAndSwitchesEveryGroup) {
  std::set<std::string> cloned, shown;
  // Set before the scene opens, so that clones and activations made while opening count too. The
  // sets keep what happened at any time in the run, which the final state can't tell: KelpForest
  // must have been shown and yet be off at the end.
  world().events().setListener([&](int64_t, const char* kind, const Json& fields) {
    if (std::string_view(kind) == "cloned") cloned.insert(fields["template"].get<std::string>());
    if (std::string_view(kind) == "activated") shown.insert(fields["object"].get<std::string>());
  });
  world().openScene(kGame);
  runSeconds(100);
  EXPECT_EQ(world().sceneErrors(), 0) << problems();
  for (const char* creature :
       {"FishSchool", "MechCrab", "SharkFlock", "BonusSphere", "Flower", "Shark", "Stingray", "Whale", "Hydra"})
    EXPECT_TRUE(cloned.count(creature)) << creature;
  for (const char* group :
       {"/Reefs/KelpForest", "/Reefs/SunkenRuins", "/Reefs/CrystalField", "/Reefs/GlowBackdrop", "/Reefs/Monolith"})
    EXPECT_TRUE(shown.count(group)) << group;
  for (const char* group : {"/Reefs/CoralGarden", "/Reefs/KelpForest", "/Reefs/SunkenRuins"})
    EXPECT_FALSE(world().findPath(group)->activeSelf()) << group;
  EXPECT_TRUE(world().findPath("/Reefs/CrystalField")->activeSelf()) << "Pack4 at 90 s shows the fourth group only";
}

// Walks up the parents starting with the object itself, so the root counts as below itself.
bool isBelow(const GameObject& object, const GameObject& root) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

// Kills the template holds: destructible targets and flower leaves.
int killsIn(const ObjectDesc& o) {
  // Works on the template's description, so the expected number comes from the content and not
  // from what a run produced. A leaf counts only where is_leaf is written as true among the
  // fields; one Explosions target with six such leaves beneath it gives 7.
  int kills = 0;
  for (const ComponentDesc& c : o.components) {
    if (c.type->name == "Explosions") ++kills;
    if (c.type->name == "AnimationFlower")
      for (const FieldDesc& f : c.fields)
        if (f.field->name == "is_leaf" && f.value == true) ++kills;
  }
  for (const ObjectDesc& child : o.children) kills += killsIn(child);
  return kills;
}

// Counts components rather than objects, so one object with two components adds 2; the test below
// only asks for 0. Components already marked as removed are passed over, even if they are still in
// the world's list.
int countNamed(const World& world, const std::set<std::string>& names) {
  int n = 0;
  for (const Component* c : world.components())
    if (!c->removed() && names.count(c->object().name)) ++n;
  return n;
}

// Each creature in turn, placed before the player with the spawner stopped: from its second frame on,
// a bullet a frame flies at every shown renderer on a "Target" object of it, as a player's would,
// until nothing of it is left.
TEST_F(Content, EveryTargetCanBeShotDownAndLeavesNothingBehind) {
  int kills = 0;
  // Kills are counted by their sound: rfind with position 0 is a prefix test, so "explosion1"
  // counts and "kick1" doesn't. The listener stays in place for the whole list of creatures, and
  // the count starts again from 0 for each.
  world().events().setListener([&](int64_t, const char* kind, const Json& fields) {
    if (std::string_view(kind) == "sound-play-once" && fields["clip"].get<std::string>().rfind("explosion", 0) == 0)
      ++kills;
  });
  const Template& bullet = *world().assets().find<Template>("Bullet");
  for (const char* name :
       {"FishSchool", "MechCrab", "SharkFlock", "BonusSphere", "Flower", "Shark", "Stingray", "Whale", "Hydra"}) {
    SCOPED_TRACE(name);
    world().openScene(kGame);
    world().findPath("/Spawner")->setActive(false);
    testing::run(world(), 1);
    const Template& creature = *world().assets().find<Template>(name);
    kills = 0;
    // A Ref and not a plain pointer, because the loop below lets the creature be destroyed and
    // then asks the Ref whether it is still there.
    Ref<GameObject> root = &spawnNear(*world().findPath("/Player"), creature, Vec3{0, 0, 500});
    testing::run(world(), 1);  // seen once before the first shot
    const InZoneSpawn& match = *world().findPath("/Player/CenterEyeAnchor")->get<InZoneSpawn>();
    // Makes one running total of k and NumKills. 5 * k * (k - 1) is the sum 10 + 20 + ... up to 10
    // * (k - 1), so k = 3 with NumKills 4 gives 34. The total stays continuous if NumKills drops
    // by 10 * k when k rises by one. The check after the shooting uses the same formula, so change
    // both together.
    const int hitsBefore = 5 * match.k * (match.k - 1) + match.NumKills;
    // Ends when the creature is gone or after 1440 frames, so a target that can't be killed fails
    // the test instead of hanging it.
    for (int frame = 0; root && frame < 20 * kFramesPerSecond; ++frame) {
      for (Component* c : world().components()) {
        auto* r = dynamic_cast<Renderer*>(c);
        // Hidden or disabled renderers and parts without the Target tag are passed over, so a
        // creature that keeps a part which can't be hit this way stays alive and fails the check
        // below.
        if (!r || !r->isActiveAndEnabled() || r->object().tag != "Target" || !isBelow(r->object(), *root)) continue;
        const Vec3 at = r->transform().position();
        // Starts 40 units short of the part and flies along +z at 1000 units per second, so it
        // arrives after 0.04 s, about 3 frames, if the part stands still.
        world().clone(bullet, at - Vec3{0, 0, 40}).require<Body>().velocity = Vec3{0, 0, 1000};
      }
      world().step(testing::kFrame);
    }
    EXPECT_FALSE(root) << "still there after 20 s";
    EXPECT_EQ(kills, killsIn(creature.root));
    testing::run(world(), 2);  // the controller takes in the last report
    EXPECT_EQ(5 * match.k * (match.k - 1) + match.NumKills - hitsBefore, kills) << "every kill reported a hit";
    // Time for the sparks and bursts, and for bullets that hit nothing, to run out before they are
    // counted.
    runSeconds(3);
    EXPECT_EQ(countNamed(world(), {"HitSpark", "Impact", "FlowerBurst", "Bullet"}), 0) << "effects end by themselves";
    EXPECT_EQ(world().sceneErrors(), 0) << problems();
  }
}

// An ASSERT that fails leaves only this helper, and the calling test goes on; the trace then names
// the button. An empty Activate list fails, since a press would have nothing to run.
void expectPointerButton(const World& world, const std::string& path) {
  SCOPED_TRACE(path);
  const GameObject* button = world.findPath(path);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->layer(), kPointerLayer);
  EXPECT_NE(button->get<Collider>(), nullptr);
  EXPECT_NE(button->get<Button>(), nullptr);
  ASSERT_NE(button->get<UiButton>(), nullptr);
  EXPECT_FALSE(button->get<UiButton>()->Activate.actions.empty());
}

// The player's hands: a blaster with its muzzle and sound, pointing where the hand points, and a
// laser pointer.
template <class Blaster>
void expectHand(const World& world, const std::string& anchor) {
  SCOPED_TRACE(anchor);
  const GameObject* hand = world.findPath(anchor);
  ASSERT_NE(hand, nullptr);
  const Blaster* blaster = hand->getInChildren<Blaster>();
  ASSERT_NE(blaster, nullptr);
  EXPECT_EQ(blaster->object().parent(), hand);
  // The dot product of two unit quaternions is 1 when they are the same rotation. Here the other
  // one is the identity (w first), so the blaster must not be turned relative to its hand.
  EXPECT_NEAR(glm::dot(blaster->transform().localRotation, Quat{1, 0, 0, 0}), 1.0f, 1e-6f);
  EXPECT_TRUE(blaster->Spawner);
  EXPECT_NE(blaster->object().template get<AudioSource>(), nullptr);
  EXPECT_NE(hand->getInChildren<Raycaster>(), nullptr);
}

TEST_F(Content, TheMenuHasItsButtonsRigAndLeaderboardRows) {
  world().openScene(kMenu);
  testing::run(world(), 1);
  expectPointerButton(world(), "/MenuPanel/StartButton");
  expectPointerButton(world(), "/MenuPanel/QuitButton");
  EXPECT_NE(world().find("StartButton"), nullptr);
  EXPECT_NE(world().find("QuitButton"), nullptr);
  expectHand<Shooting>(world(), "/MenuRig/LeftHandAnchor");
  expectHand<Shooting1>(world(), "/MenuRig/RightHandAnchor");

  const GameObject* board = world().find("Leaderboard");
  ASSERT_NE(board, nullptr);
  // More rows are allowed, but each row, whatever its number, must have exactly three cells, each
  // with a text.
  ASSERT_GE(board->transform().children().size(), 5u);
  for (const Transform* row : board->transform().children()) {
    ASSERT_EQ(row->children().size(), 3u) << row->object().name;
    for (const Transform* cell : row->children()) EXPECT_NE(cell->object().get<Text3D>(), nullptr);
  }
}

TEST_F(Content, TheGameHasItsControllerRigHudAndPanel) {
  world().openScene(kGame);
  testing::run(world(), 1);
  GameObject* eye = world().findPath("/Player/CenterEyeAnchor");
  ASSERT_NE(eye, nullptr);
  // The bare name must lead to this very object, so no other object of that name may come first in
  // the search.
  EXPECT_EQ(world().find("CenterEyeAnchor"), eye);
  EXPECT_EQ(world().mainCamera(), eye);
  EXPECT_NE(eye->get<InZoneSpawn>(), nullptr);
  EXPECT_NE(eye->get<AudioReverbFilter>(), nullptr);
  ASSERT_NE(eye->get<AudioSource>(), nullptr);
  EXPECT_TRUE(eye->get<AudioSource>()->isPlaying()) << "the ambient loop plays from the start";
  EXPECT_NE(world().find("Main Camera"), nullptr);
  EXPECT_NE(world().find("TargetView"), nullptr);

  const TrackedRig* rig = world().findPath("/Player")->get<TrackedRig>();
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->centerEyeAnchor.get(), eye);
  EXPECT_EQ(rig->leftHandAnchor.get(), world().findPath("/Player/LeftHandAnchor"));
  EXPECT_EQ(rig->rightHandAnchor.get(), world().findPath("/Player/RightHandAnchor"));
  expectHand<Shooting>(world(), "/Player/LeftHandAnchor");
  expectHand<Shooting1>(world(), "/Player/RightHandAnchor");
  EXPECT_FALSE(world().findPath("/Player/LeftHandAnchor/LeftPointer")->activeSelf()) << "pointers wait for the panel";

  // find passes over hidden objects, while findPath reaches them by their full path, which is why
  // the button is absent here and still found just below.
  EXPECT_EQ(world().find("MenuButton"), nullptr) << "the panel is hidden during the match";
  for (const char* button : {"RestartButton", "MenuButton", "QuitButton"})
    expectPointerButton(world(), std::string("/Player/PausePanel/") + button);
}

}  // namespace
}  // namespace tf
