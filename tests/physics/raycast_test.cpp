// Ray casts find the nearest collider on the masked layers.
#include "tests/physics/physics_fixture.h"

namespace tf {
namespace {

constexpr uint32_t kButtonLayers = 1u << 5;

enum class Blocker { None, Layer5, Layer0, Layer5Trigger };

struct RayCase {
  const char* name;
  Blocker blocker;  // a unit box at z = 5, between the ray's origin and the button
  uint32_t mask;
  float maxDistance;
  float buttonZ;         // the button, a unit box on layer 5
  const char* expected;  // the object hit, or nullptr for none
  float distance;
};

class MaskedRays : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(MaskedRays, SeeExactlyTheirLayers) {
  const RayCase& c = GetParam();
  boxAt("Button", {0, 0, c.buttonZ}, {1, 1, 1}, false).setLayer(5);
  if (c.blocker != Blocker::None) {
    GameObject& b = boxAt("Blocker", {0, 0, 5}, {1, 1, 1}, c.blocker == Blocker::Layer5Trigger);
    b.setLayer(c.blocker == Blocker::Layer0 ? 0 : 5);
  }
  const std::optional<RayHit> hit = physics.raycast({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask);

  if (!c.expected) {
    EXPECT_FALSE(hit) << hit->object->name;
    return;
  }
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name, c.expected);
  EXPECT_EQ(hit->collider, hit->object->get<Collider>());
  EXPECT_NEAR(hit->distance, c.distance, 1e-3f * std::max(1.0f, c.distance / 1000));
  expectNear(hit->point, {0, 0, c.distance}, 1e-3f * std::max(1.0f, c.distance / 1000));
  expectNear(hit->normal, {0, 0, -1}, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, MaskedRays,
    ::testing::Values(
        RayCase{"ButtonInTheOpen", Blocker::None, kButtonLayers, kUnlimited, 10, "Button", 9.5f},
        RayCase{"NonButtonOnLayer5HidesIt", Blocker::Layer5, kButtonLayers, kUnlimited, 10, "Blocker", 4.5f},
        RayCase{"TriggerOnLayer5HidesIt", Blocker::Layer5Trigger, kButtonLayers, kUnlimited, 10, "Blocker", 4.5f},
        RayCase{"OtherLayersAreIgnored", Blocker::Layer0, kButtonLayers, kUnlimited, 10, "Button", 9.5f},
        RayCase{"Layer0MaskSeesOnlyLayer0", Blocker::Layer0, 1u, kUnlimited, 10, "Blocker", 4.5f},
        RayCase{"Layer0MaskMissesLayer5", Blocker::Layer5, 1u, kUnlimited, 10, nullptr, 0},
        RayCase{"AllLayers", Blocker::Layer0, kAllLayers, kUnlimited, 10, "Blocker", 4.5f},
        RayCase{"BeyondMaxDistance", Blocker::None, kButtonLayers, 9, 10, nullptr, 0},
        RayCase{"WithinMaxDistance", Blocker::None, kButtonLayers, 9.6f, 10, "Button", 9.5f},
        RayCase{"FarAwayUnlimited", Blocker::None, kButtonLayers, kUnlimited, 5000, "Button", 4999.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RaysSeeCollidersWhereTheyAreNowAndOnlyEnabledOnes) {
  GameObject& top = boxAt("Top", {0, 0, 10}, {1, 1, 1}, false);
  top.setLayer(31);                            // the top bit of the mask works like any other
  top.transform().localPosition = {3, 0, 10};  // moved since the last physics step
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, kUnlimited, 1u << 31));
  const std::optional<RayHit> hit = physics.raycast({3, 0, 0}, {0, 0, 1}, kUnlimited, 1u << 31);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &top);

  top.get<Collider>()->setEnabled(false);
  EXPECT_FALSE(physics.raycast({3, 0, 0}, {0, 0, 1}));
  EXPECT_FALSE(physics.raycast({3, 0, 0}, {0, 0, 0}));  // no direction, no ray
}

// Colliders follow the objects above them, through a change of parent; a removed one leaves no
// count behind on its former parents.
TEST_F(PhysicsTest, RaysSeeCollidersWhereTheirParentsTakeThem) {
  GameObject& first = world->createObject("First");
  GameObject& second = world->createObject("Second");
  GameObject& box = boxAt("Box", {0, 0, 10}, {1, 1, 1}, false);
  box.transform().setParent(&first.transform(), /*keepWorldPose=*/false);
  first.transform().localPosition = {3, 0, 0};
  EXPECT_TRUE(physics.raycast({3, 0, 0}, {0, 0, 1}));
  box.transform().setParent(&second.transform(), /*keepWorldPose=*/false);
  EXPECT_FALSE(physics.raycast({3, 0, 0}, {0, 0, 1}));
  second.transform().localPosition = {-4, 0, 0};
  const std::optional<RayHit> hit = physics.raycast({-4, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &box);
  EXPECT_EQ(first.transform().followersBeneath(), 0);
  EXPECT_EQ(second.transform().followersBeneath(), 1);
  world->removeNow(box);
  EXPECT_EQ(second.transform().followersBeneath(), 0);
}

}  // namespace
}  // namespace tf
