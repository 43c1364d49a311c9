// Pointer buttons: how their look is driven, and what a click runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "menus/pointer_button.h"
#include "tests/menus/menu_world.h"

namespace tf {
namespace {

// "Animated" has an animation controller and its own trigger names; "Plain" has none. Both click
// into a hook of three actions on two objects.
constexpr const char* kButtons = R"({"scene": "Panel", "objects": [
  {"name": "Animated", "components": [
    {"type": "Button", "fields": {"normalTrigger": "Calm", "highlightedTrigger": "Glow", "pressedTrigger": "Sink"}},
    {"type": "Animator"},
    {"type": "UiButton", "fields": {"Activate": [
      {"object": "/Log1", "component": "ClickLog", "op": "Click", "arg": "1"},
      {"object": "/Log2", "component": "ClickLog", "op": "Click", "arg": "2"},
      {"object": "/Log1", "component": "ClickLog", "op": "Click", "arg": "3"}]}}]},
  {"name": "Plain", "components": [
    {"type": "Button"},
    {"type": "UiButton", "fields": {"Activate": [
      {"object": "/Log1", "component": "ClickLog", "op": "Click", "arg": "1"},
      {"object": "/Log2", "component": "ClickLog", "op": "Click", "arg": "2"},
      {"object": "/Log1", "component": "ClickLog", "op": "Click", "arg": "3"}]}}]},
  {"name": "Log1", "components": [{"type": "ClickLog"}]},
  {"name": "Log2", "components": [{"type": "ClickLog"}]}]})";

// Every operation once, in the order a pointer gives them: select, press, click, press, leave
// during the press, normal.
void operateAll(UiButton& b) {
  b.EventButtonSelect();
  b.EventButtonPress();
  // Only this call runs the Activate hook; the second press ends in EventButtonUnPressNotActive
  // and so adds no click.
  b.EventButtonUnPress();
  b.EventButtonPress();
  b.EventButtonUnPressNotActive();
  b.EventButtonNormal();
}

// With an Animator on the object, each operation sets one trigger, named by the Button's own
// fields: select sets Glow, press sets Sink, and both kinds of release and normal set Calm.
TEST(PointerButton, AnimatedButtonGetsTriggerNamesOnly) {
  MenuWorld scene;
  scene.open(kButtons);
  scene.step();
  UiButton& b = scene.object("/Animated").require<UiButton>();
  // The scene JSON sets neither reference; UiButton has filled them from its own object by the end
  // of the first step.
  EXPECT_EQ(b.AnimatorButton.get(), scene.object("/Animated").get<Animator>());
  EXPECT_EQ(b.m_Button.get(), scene.object("/Animated").get<Button>());
  operateAll(b);
  // Six calls give nine lines: six triggers and the three hook actions, which run after the
  // release's Calm and in the listed order, Log1, Log2, Log1, not grouped by object.
  EXPECT_EQ(scene.take(),
            (std::vector<std::string>{"Animated trigger Glow", "Animated trigger Sink", "Animated trigger Calm",
                                      "Log1 click 1", "Log2 click 2", "Log1 click 3", "Animated trigger Sink",
                                      "Animated trigger Calm", "Animated trigger Calm"}));
  EXPECT_EQ(scene.object("/Animated").require<Button>().look(), ButtonLook::Normal) << "no pointer event reached it";
}

TEST(PointerButton, PlainButtonGetsPointerEventsOnly) {
  MenuWorld scene;
  scene.open(kButtons);
  scene.step();
  UiButton& b = scene.object("/Plain").require<UiButton>();
  // Without an Animator the reference stays empty, and the operations reach the Button as pointer
  // events.
  EXPECT_FALSE(b.AnimatorButton);
  b.EventButtonSelect();
  b.EventButtonPress();
  EXPECT_EQ(scene.object("/Plain").require<Button>().look(), ButtonLook::Pressed);
  b.EventButtonUnPress();
  // The release leaves the pointer over the button: it has had an enter but no exit, so the look
  // falls back to Highlighted and not to Normal.
  EXPECT_EQ(scene.object("/Plain").require<Button>().look(), ButtonLook::Highlighted);
  b.EventButtonPress();
  b.EventButtonUnPressNotActive();
  b.EventButtonNormal();
  // The second down and up bring no clicks, because that press was ended by leaving; the exit
  // comes from EventButtonNormal.
  EXPECT_EQ(scene.take(),
            (std::vector<std::string>{"Plain enter", "Plain down", "Plain up", "Log1 click 1", "Log2 click 2",
                                      "Log1 click 3", "Plain down", "Plain up", "Plain exit"}));
}

}  // namespace
}  // namespace tf
