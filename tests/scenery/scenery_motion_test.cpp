// The scenery motion components: how they turn, face and scroll their objects with game time.
#include <gtest/gtest.h>

#include "engine/anim/anim_types.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_types.h"
#include "engine/input/input_state.h"
#include "engine/render/material.h"
#include "engine/render/render_types.h"
#include "engine/render/renderer.h"
#include "scenery/scenery_motion.h"
#include "scenery/scenery_types.h"
#include "tests/testing/scene_fixture.h"

namespace tf {
namespace {

using testing::kFrame;

// Rotations are equal when they turn every axis the same way.
void expectSameRotation(Quat actual, Quat expected) {
  // A quaternion and its negative describe the same rotation, so their dot product may be 1 or -1
  // and the sign is dropped.
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-4f) << "rotations differ";
}

RotateObject& spinner(World& world, bool x, bool y, bool z) {
  return world.createObject("Holder").add<RotateObject>([&](RotateObject& r) {
    r.rot_x = x;
    r.rot_y = y;
    r.rot_z = z;
    r.speed = 90;
  });
}

TEST(RotateObject, TurnsAtSpeedDegreesPerSecondOfGameTime) {
  struct Case {
    const char* what;
    bool x, y, z;
    float timeScale;
    bool enabled;
    Quat after;  // after one second of real time in frames of kFrame
  };
  // At scale 1 each frame turns 90/72 = 1.25 degrees, and 72 frames make the quarter turn. The
  // case with time scale 0 switches on all three axes, so none of them may move.
  const Case cases[] = {
      {"quarter turn about y per second at 90", false, true, false, 1, true, angleAxis(90, kUp)},
      {"x alone", true, false, false, 1, true, angleAxis(90, kRight)},
      {"z alone", false, false, true, 1, true, angleAxis(90, kForward)},
      {"time scale 0 holds it", true, true, true, 0, true, Quat{1, 0, 0, 0}},
      {"disabled does nothing", false, true, false, 1, false, Quat{1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = testing::makeWorld();
    RotateObject& r = spinner(*world, c.x, c.y, c.z);
    // The component is disabled before the first frame, so that case has no frame in which it
    // could turn.
    r.setEnabled(c.enabled);
    world->time().scale = c.timeScale;
    testing::run(*world, 72);
    expectSameRotation(r.transform().rotation(), c.after);
  }
}

TEST(RotateObject, TurnsAboutYThenXThenZEachAboutTheAxesThePreviousLeft) {
  auto world = testing::makeWorld();
  RotateObject& r = spinner(*world, true, true, true);
  // The starting tilt makes the object's own axes differ from the world's, so a turn about the
  // wrong ones gives another result.
  r.transform().localRotation = angleAxis(30, kRight);
  // A single long frame keeps the three turns whole. Many short frames would interleave small
  // turns about the three axes, and the product below would no longer describe the result.
  world->step(1.0f);  // one frame of a whole second: 90 degrees about each axis
  // Each factor multiplied on the right turns about the axes left by the factors before it, so the
  // product spells out y, then x, then z.
  expectSameRotation(r.transform().rotation(),
                     angleAxis(30, kRight) * angleAxis(90, kUp) * angleAxis(90, kRight) * angleAxis(90, kForward));
}

TEST(RotateObject, StartsSpinningWhenEnabled) {
  auto world = testing::makeWorld();
  GameObject& o = world->createObject("Holder");
  RotateObject& r = o.add<RotateObject>([](RotateObject& r) {
    r.rot_y = true;
    r.speed = 90;
  });
  r.setEnabled(false);
  testing::run(*world, 36);
  r.setEnabled(true);
  testing::run(*world, 72);
  // The 36 disabled frames must not count. If they did, the turn would be 135 degrees instead of
  // 90 and forward would have passed the x axis.
  EXPECT_NEAR(o.transform().forward().x, 1, 1e-4f);
  EXPECT_NEAR(o.transform().forward().z, 0, 1e-4f);
}

TEST(LookAt, FacesTheMainCameraWithTheWorldUpAxisAsUp) {
  auto world = testing::makeWorld();
  GameObject& camera = world->createObject("Main Camera");
  camera.transform().localPosition = {10, 0, 0};
  GameObject& fish = world->createObject("Fish");
  fish.transform().localPosition = {0, 0, 0};
  // Cam is not set here, so the component has to find the camera in the world by itself.
  fish.add<LookAt>();
  world->step(kFrame);
  EXPECT_NEAR(glm::distance(fish.transform().forward(), Vec3(1, 0, 0)), 0, 1e-5f);
  EXPECT_NEAR(glm::distance(fish.transform().up(), kUp), 0, 1e-5f);

  camera.transform().localPosition = {0, 0, -5};  // it follows a camera that moves
  world->step(kFrame);
  EXPECT_NEAR(glm::distance(fish.transform().forward(), Vec3(0, 0, -1)), 0, 1e-5f);
}

TEST(LookAt, WithoutAMainCameraEveryFrameIsASceneError) {
  auto world = testing::makeWorld();
  world->createObject("Fish").add<LookAt>();
  testing::run(*world, 3);
  // One error for each of the three frames shows that the missing camera is met anew every frame
  // and does not switch the component off.
  EXPECT_EQ(world->sceneErrors(), 3);
}

TEST(CameraFacingBillboard, TakesTheViewersOrientationWhateverTheSceneSet) {
  auto world = testing::makeWorld();
  GameObject& view = world->createObject("TargetView");
  // The roll of 10 degrees matters: a sign that merely turned to face the viewer would not take it
  // over.
  view.transform().localRotation = quatFromEulerDegrees({30, 60, 10});
  view.transform().localPosition = {4, 5, 6};
  GameObject& decoy = world->createObject("Decoy");
  GameObject& sign = world->createObject("Sign");
  sign.transform().localPosition = {-3, 1, 2};
  // The field is filled with another object on purpose, and the component must replace it with
  // TargetView.
  sign.add<CameraFacingBillboard>([&](CameraFacingBillboard& b) { b.m_Camera = &decoy; });
  world->step(kFrame);
  EXPECT_EQ(sign.get<CameraFacingBillboard>()->m_Camera.get(), &view);
  expectSameRotation(sign.transform().rotation(), view.transform().rotation());
  EXPECT_EQ(sign.transform().position(), Vec3(-3, 1, 2));
}

TEST(AnimSpeed, PlaysEveryClipOfItsObjectThreeTimesAsFast) {
  auto world = testing::makeWorld();
  useAnimation(*world);
  // Stores a looping clip in the world's assets and returns a reference with both its pointer and
  // its name.
  auto clip = [&](const char* name) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    // At triple speed the clip reaches 3 s in this test, so with a length of 10 s it does not wrap
    // and spoil the time compared below.
    c->length = 10;
    c->wrap = WrapMode::Loop;
    return AnimationClipRef{&world->assets().add<AnimationClip>(name, c), name};
  };
  GameObject& jelly = world->createObject("Jelly");
  Animation& player = jelly.add<Animation>([&](Animation& a) {
    a.clip = clip("Swim");
    a.clips = {a.clip, clip("Pulse")};
  });
  AnimSpeed& speed = jelly.add<AnimSpeed>();
  testing::run(*world, 72);
  // The field was left empty, so the component has looked up the player on its own object.
  EXPECT_EQ(speed.anim.get(), &player);
  EXPECT_NEAR(player.state("Swim").time, 3, 1e-3f);
  // Pulse is in the list but is not the player's default clip, and it still gets the speed.
  EXPECT_EQ(player.state("Pulse").speed, 3);
}

TEST(AnimSpeed, WithoutAnAnimationPlayerItIsASceneErrorOnce) {
  auto world = testing::makeWorld();
  world->createObject("Rock").add<AnimSpeed>();
  testing::run(*world, 3);
  // The count stays at 1 over three frames, unlike LookAt without a camera, which reports in every
  // frame.
  EXPECT_EQ(world->sceneErrors(), 1);
}

TEST(CameraRotation, MouseRightRaisesYawMouseUpLowersPitch) {
  struct Case {
    const char* what;
    Vec2 mouse;  // "Mouse X", "Mouse Y" in each of the frames
    float yaw, pitch;
  };
  const Case cases[] = {
      {"right", {1.5f, 0}, 9, 0},  // 3 frames × 2 × 1.5
      {"left", {-1, 0}, -6, 0},   {"up", {0, 1}, 0, -6}, {"down and right", {0.5f, -2}, 3, 12}, {"still", {0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = testing::makeWorld();
    auto script = std::make_unique<ScriptedInput>();
    // The movement is set before the script is handed over and stays the same in each frame, so it
    // adds up frame by frame.
    script->state.mouse = c.mouse;
    world->addSystem(std::make_unique<InputState>(std::move(script)));
    GameObject& head = world->createObject("Head");
    head.transform().localRotation = angleAxis(45, kForward);  // the scene's own roll goes
    CameraRotation& r = head.add<CameraRotation>();
    testing::run(*world, 3);
    // The mouse movement is not scaled by the frame time: 3 frames × 2 × 1.5 gives 9 degrees.
    // Pitch takes the opposite sign, so -2 downwards gives 3 × 2 × 2 = 12.
    EXPECT_FLOAT_EQ(r.yaw, c.yaw);
    EXPECT_FLOAT_EQ(r.pitch, c.pitch);
    expectSameRotation(head.transform().rotation(), quatFromEulerDegrees({c.pitch, c.yaw, 0}));
  }
}

TEST(CameraRotation, KeepsAccumulatingWithoutLimits) {
  auto world = testing::makeWorld();
  auto script = std::make_unique<ScriptedInput>();
  script->state.mouse = {10, -10};
  world->addSystem(std::make_unique<InputState>(std::move(script)));
  CameraRotation& r = world->createObject("Head").add<CameraRotation>([](CameraRotation& c) {
    c.speedH = 3;
    c.speedV = 1;
    c.yaw = 350;
  });
  testing::run(*world, 10);
  // 350 + 10 frames × 3 × 10 = 650, which is not wrapped at 360. Pitch reaches 10 × 1 × 10 = 100
  // and is not held at 90 either.
  EXPECT_FLOAT_EQ(r.yaw, 650);
  EXPECT_FLOAT_EQ(r.pitch, 100);
}

// Members are initialised in the order they are declared, so world has to stay above water, which
// is created in it. The renderer is null until SetUp adds it with two materials, which lets the
// tests tell material index 0 from 1.
struct Scrolling : ::testing::Test {
  std::unique_ptr<World> world = testing::makeWorld();
  GameObject& water = world->createObject("Water");
  Renderer* renderer = nullptr;

  void SetUp() override {
    auto m = std::make_shared<Material>();
    m->name = "Waves";
    const Material& waves = world->assets().add<Material>("Waves", m);
    auto other = std::make_shared<Material>();
    other->name = "Foam";
    const Material& foam = world->assets().add<Material>("Foam", other);
    renderer = &water.add<Renderer>([&](Renderer& r) { r.materials = {{&waves, "Waves"}, {&foam, "Foam"}}; });
  }
  Vec2 offset(std::string_view property, int index) const {
    // A missing offset becomes -99, far from any expected value, so the comparison fails instead
    // of reading an empty optional.
    return renderer->material(index).textureOffset(property).value_or(Vec2(-99, -99));
  }
};

TEST_F(Scrolling, DefaultRateShiftsOneRepeatAlongXPerSecond) {
  water.add<UVW_Animated>();
  testing::run(*world, 72);
  // 72 frames of 1/72 add up to 1, and the offset is kept as 1 rather than wrapped back to 0.
  EXPECT_NEAR(offset("_MainTex", 0).x, 1, 1e-4f);
  EXPECT_EQ(offset("_MainTex", 0).y, 0);
  // Only the material that scrolls gets a copy of its own, and Foam at index 1 stays shared.
  EXPECT_FALSE(renderer->hasOwnCopy(1));
  EXPECT_FALSE(world->assets().find<Material>("Waves")->textureOffset("_MainTex"))
      << "the shared material never changes";
}

TEST_F(Scrolling, ConfiguredMaterialAndPropertyAndAHiddenRendererKeepsCounting) {
  UVW_Animated& uvw = water.add<UVW_Animated>([](UVW_Animated& u) {
    u.materialIndex = 1;
    u.textureName = "_DetailTex";
    u.uvAnimationRate = {0.5f, -2};
  });
  testing::run(*world, 36);
  // Only the renderer is hidden. The scrolling component stays enabled and goes on counting.
  renderer->setEnabled(false);
  testing::run(*world, 36);
  EXPECT_NEAR(uvw.uvOffset.x, 0.5f, 1e-4f);
  // The written offset stays at 36 × 0.5/72 = 0.25, while the counter above has gone on to 0.5.
  EXPECT_NEAR(offset("_DetailTex", 1).x, 0.25f, 1e-4f) << "not written while hidden";
  renderer->setEnabled(true);
  world->step(kFrame);
  // The first visible frame writes the whole count of 73 frames at once, so the texture jumps to
  // where it would have been: about 0.507 in x and -2.028 in y.
  EXPECT_NEAR(offset("_DetailTex", 1).x, 0.5f + 0.5f * kFrame, 1e-4f);
  EXPECT_NEAR(offset("_DetailTex", 1).y, -2 * (1 + kFrame), 1e-4f);
}

TEST(SceneryTypes, SceneDataSetsEveryConfiguredField) {
  auto world = testing::makeWorld();
  registerAnimTypes();
  registerAudioTypes();
  registerRenderTypes();
  registerSceneryTypes();
  registerSceneryTypes();  // safe to call again
  auto clip = std::make_shared<AudioClip>();
  clip->name = "Bubbles";
  world->assets().add<AudioClip>("Bubbles", clip);
  // The world is not stepped after this, so the checks below see the fields as the scene set them,
  // before a component could replace its camera or add to its yaw.
  testing::openScene(*world, R"({"scene": "Reef", "objects": [
    {"name": "Main Camera"},
    {"name": "Rock", "components": [
      {"type": "AudioSource"},
      {"type": "Animation"},
      {"type": "AnimSpeed", "fields": {"anim": "/Rock"}},
      {"type": "RotateObject", "fields": {"rot_x": true, "rot_y": false, "rot_z": true, "speed": 45}},
      {"type": "LookAt", "fields": {"Cam": "/Main Camera"}},
      {"type": "CameraFacingBillboard", "fields": {"m_Camera": "/Main Camera"}},
      {"type": "UVW_Animated", "fields": {"materialIndex": 2, "uvAnimationRate": [0, 3], "textureName": "_BumpMap",
                                          "uvOffset": [0.5, 0.25]}},
      {"type": "CameraRotation", "fields": {"speedH": 4, "speedV": 5, "yaw": 6, "pitch": 7}},
      {"type": "PlayerSound", "fields": {"audioSource": "/Rock", "audioClipArray": ["Bubbles", "Bubbles"]}}
    ]}]})");
  GameObject& rock = *world->findPath("/Rock");
  GameObject& camera = *world->findPath("/Main Camera");
  const RotateObject& r = *rock.get<RotateObject>();
  EXPECT_TRUE(r.rot_x && !r.rot_y && r.rot_z);
  EXPECT_EQ(r.speed, 45);
  EXPECT_EQ(rock.get<LookAt>()->Cam.get(), &camera);
  EXPECT_EQ(rock.get<CameraFacingBillboard>()->m_Camera.get(), &camera);
  const UVW_Animated& u = *rock.get<UVW_Animated>();
  EXPECT_EQ(u.materialIndex, 2);
  EXPECT_EQ(u.uvAnimationRate, Vec2(0, 3));
  EXPECT_EQ(u.textureName, "_BumpMap");
  EXPECT_EQ(u.uvOffset, Vec2(0.5f, 0.25f));
  // The same path "/Rock" gives an Animation here and an AudioSource further down, so the type of
  // the field decides which component is taken.
  EXPECT_EQ(rock.get<AnimSpeed>()->anim.get(), rock.get<Animation>());
  const CameraRotation& c = *rock.get<CameraRotation>();
  EXPECT_EQ(c.speedH, 4);
  EXPECT_EQ(c.speedV, 5);
  EXPECT_EQ(c.yaw, 6);
  EXPECT_EQ(c.pitch, 7);
  const PlayerSound& p = *rock.get<PlayerSound>();
  EXPECT_EQ(p.audioSource.get(), rock.get<AudioSource>());
  // The clip is listed twice and must give two entries. A wrong size ends the test before the
  // second one is read.
  ASSERT_EQ(p.audioClipArray.size(), 2u);
  EXPECT_EQ(p.audioClipArray[1].name, "Bubbles");
}

}  // namespace
}  // namespace tf
