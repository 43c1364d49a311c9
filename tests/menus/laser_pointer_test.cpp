// The laser pointer: which button it is over, and the presses and clicks it gives that button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/laser_pointer.h"
#include "tests/menus/menu_world.h"

namespace tf {
namespace {

// Buttons are unit boxes on layer 5 at z = 5, so a pointer at z = 0 meets their faces 4.5 away.
// The pointer looks along +z and is moved sideways: x = 0 is on P, 3 on Q, 6 on R behind a plain
// layer-5 wall, 9 on S behind a collider of layer 0; -5 points at nothing.
std::string button(const char* name, int x) {
  // Each button carries its own ClickLog and names itself as the target, so a click shows in the
  // journal under the name of the button that got it.
  return R"({"name": ")" + std::string(name) + R"(", "layer": 5, "position": [)" + std::to_string(x) +
         R"(, 0, 5], "components": [{"type": "Collider"}, {"type": "Button"}, {"type": "ClickLog"},
           {"type": "UiButton", "fields": {"Activate": [{"object": "/)" +
         name + R"(", "component": "ClickLog", "op": "Click", "arg": ""}]}}]})";
}

std::string pointer(const char* name, int x) {
  // Beam and Dot are given by full path, so the pointer must stand at the top of the scene.
  return R"({"name": ")" + std::string(name) + R"(", "position": [)" + std::to_string(x) + R"(, 0, 0],
    "components": [{"type": "Raycaster", "fields": {"LaserBeamTransform": "/)" +
         name + R"(/Beam",
                                                     "LaserBeamDot": "/)" +
         name + R"(/Dot"}}],
    "children": [{"name": "Beam"}, {"name": "Dot"}]})";
}

// Wall and Other stand at z = 3, between the pointer's line and R or S, and differ in layer: that
// is what makes R hidden and S reachable.
std::string panelScene() {
  return R"({"scene": "Panel", "objects": [)" + pointer("Pointer", -5) + "," + button("P", 0) + "," + button("Q", 3) +
         "," + button("R", 6) + "," + button("S", 9) + R"(,
    {"name": "Wall", "layer": 5, "position": [6, 0, 3], "components": [{"type": "Collider"}]},
    {"name": "Other", "layer": 0, "position": [9, 0, 3], "components": [{"type": "Collider"}]}]})";
}

struct PointerScene : MenuWorld {
  PointerScene() { open(panelScene()); }
  Raycaster& ray() const { return object("/Pointer").require<Raycaster>(); }
  std::string current() const {
    // get() is null while the pointer is over no button.
    UiButton* b = ray().CurrentButton.get();
    return b ? b->object().name : "none";
  }
};

// One scene runs through the whole table, a frame to each row, so a row depends on those above it;
// adding or moving one changes what the later ones must expect.
TEST(LaserPointer, FollowsTheStateTableOfButtonsAndPresses) {
  // Beam length when no button is hit, even where the wall stands in the way at z = 3.
  constexpr float kFull = 10000;
  enum Do { Nothing, RemoveS };
  struct Row {
    const char* what;
    float x;
    float left, right;
    bool keyA;
    Do action;
    // All journal entries of the frame, in order: the old button's up and exit come before the new
    // one's enter.
    std::vector<std::string> calls;
    const char* current;
    // In the table it stays true when the pointer leaves mid-press, until a trigger is released
    // over a button: in the row "reaching Q" it is still set, so the next release clicks Q without
    // a down on Q.
    bool isPress;
    float beam;
  } rows[] = {
      {"nothing under the ray", -5, 0, 0, false, Nothing, {}, "none", false, kFull},
      {"a press on nothing does nothing", -5, 0, 1, false, Nothing, {}, "none", false, kFull},
      {"reaching P while that trigger is held", 0, 0, 1, false, Nothing, {"P enter"}, "P", false, 4.5f},
      {"its release clicks nothing", 0, 0, 0, false, Nothing, {}, "P", false, 4.5f},
      {"P to Q in one frame", 3, 0, 0, false, Nothing, {"P exit", "Q enter"}, "Q", false, 4.5f},
      {"press", 3, 0, 1, false, Nothing, {"Q down"}, "Q", true, 4.5f},
      {"release clicks", 3, 0, 0, false, Nothing, {"Q up", "Q click"}, "Q", false, 4.5f},
      {"press with the other trigger", 3, 1, 0, false, Nothing, {"Q down"}, "Q", true, 4.5f},
      {"leaving Q for P during the press", 0, 1, 0, false, Nothing, {"Q up", "Q exit", "P enter"}, "P", true, 4.5f},
      {"release over P clicks P", 0, 0, 0, false, Nothing, {"P up", "P click"}, "P", false, 4.5f},
      {"press on P", 0, 0, 1, false, Nothing, {"P down"}, "P", true, 4.5f},
      {"leaving for nothing during the press", -5, 0, 1, false, Nothing, {"P up", "P exit"}, "none", true, kFull},
      {"release over nothing keeps the press", -5, 0, 0, false, Nothing, {}, "none", true, kFull},
      {"a press over nothing", -5, 1, 0, false, Nothing, {}, "none", true, kFull},
      {"reaching Q", 3, 1, 0, false, Nothing, {"Q enter"}, "Q", true, 4.5f},
      {"the next release clicks Q", 3, 0, 0, false, Nothing, {"Q up", "Q click"}, "Q", false, 4.5f},
      {"key A presses", 3, 0, 0, true, Nothing, {"Q down"}, "Q", true, 4.5f},
      {"letting A go releases nothing", 3, 0, 0, false, Nothing, {}, "Q", true, 4.5f},
      {"a trigger presses again", 3, 0, 1, false, Nothing, {"Q down"}, "Q", true, 4.5f},
      {"and its release clicks", 3, 0, 0, false, Nothing, {"Q up", "Q click"}, "Q", false, 4.5f},
      {"a plain layer-5 wall hides R", 6, 0, 0, false, Nothing, {"Q exit"}, "none", false, kFull},
      {"a layer-0 collider does not hide S", 9, 0, 0, false, Nothing, {"S enter"}, "S", false, 4.5f},
      {"S removed, then P reached", 0, 0, 0, false, RemoveS, {"P enter"}, "P", false, 4.5f},
  };

  PointerScene scene;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    scene.object("/Pointer").transform().localPosition.x = row.x;
    scene.pull(Hand::Left, row.left);
    scene.pull(Hand::Right, row.right);
    // Key A presses like a trigger, but letting it go gives no up or click; that needs a trigger's
    // release.
    scene.input->state.keys[static_cast<size_t>(Key::A)] = row.keyA;
    // Taken out between two frames while the pointer is over it. The row expects no S exit, just P
    // enter: the pointer must cope with a button that no longer exists.
    if (row.action == RemoveS) scene.world->removeNow(scene.object("/S"));
    scene.step();
    EXPECT_EQ(scene.take(), row.calls);
    EXPECT_EQ(scene.current(), row.current);
    EXPECT_EQ(scene.ray().isPress, row.isPress);
    EXPECT_FLOAT_EQ(scene.object("/Pointer/Beam").transform().localScale.z, row.beam);
    EXPECT_FLOAT_EQ(scene.ray().length, row.beam);
  }
}

// Left and Right are names alone: the pointers stand over P and Q, and the left trigger by itself
// presses and clicks both.
TEST(LaserPointer, EachPointerAnswersBothTriggers) {
  MenuWorld scene;
  scene.open(R"({"scene": "Panel", "objects": [)" + pointer("Left", 0) + "," + pointer("Right", 3) + "," +
             button("P", 0) + "," + button("Q", 3) + "]}");
  scene.step();
  EXPECT_EQ(scene.take(), (std::vector<std::string>{"P enter", "Q enter"}));
  scene.pull(Hand::Left, 1);
  scene.step();
  EXPECT_EQ(scene.take(), (std::vector<std::string>{"P down", "Q down"}));
  scene.pull(Hand::Left, 0);
  scene.step();
  EXPECT_EQ(scene.take(), (std::vector<std::string>{"P up", "P click", "Q up", "Q click"}));
}

TEST(LaserPointer, WorksWhileGameTimeStandsStill) {
  PointerScene scene;
  // Set before the first frame, so enter, press and click all happen with the scale at 0.
  scene.world->time().scale = 0;
  scene.object("/Pointer").transform().localPosition.x = 3;
  scene.step();
  scene.pull(Hand::Right, 1);
  scene.step();
  scene.pull(Hand::Right, 0);
  scene.step();
  EXPECT_EQ(scene.take(), (std::vector<std::string>{"Q enter", "Q down", "Q up", "Q click"}));
}

TEST(LaserPointer, WithoutBeamOrDotTheButtonStaysAsItWas) {
  PointerScene scene;
  scene.object("/Pointer").transform().localPosition.x = 0;
  scene.step();
  // Drops the P enter entry, which belongs to the setup.
  scene.take();
  // The pointer moves to Q next, but without its dot it does not take a new target: P remains
  // current and gets the press.
  scene.world->removeNow(scene.object("/Pointer/Dot"));
  scene.object("/Pointer").transform().localPosition.x = 3;
  scene.pull(Hand::Right, 1);
  scene.step();
  EXPECT_EQ(scene.take(), (std::vector<std::string>{"P down"})) << "still on P, and it still presses";
  EXPECT_FLOAT_EQ(scene.object("/Pointer/Beam").transform().localScale.z, 4.5f);
}

TEST(LaserPointer, SetStatePointerShowsAndHidesBeamAndDot) {
  PointerScene scene;
  // No step() in between: the change is visible as soon as the call returns.
  scene.ray().SetStatePointer(false);
  EXPECT_FALSE(scene.object("/Pointer/Beam").activeSelf());
  EXPECT_FALSE(scene.object("/Pointer/Dot").activeSelf());
  scene.ray().SetStatePointer(true);
  EXPECT_TRUE(scene.object("/Pointer/Beam").activeSelf());
  EXPECT_TRUE(scene.object("/Pointer/Dot").activeSelf());
}

}  // namespace
}  // namespace tf
