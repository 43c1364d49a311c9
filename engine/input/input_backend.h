#pragma once
// Where input comes from: a backend reports, once per frame, how the controllers, the keyboard
// and the mouse stand at that moment. The input system (input_state.h) turns these levels into
// the frame's queries, went-down and went-up included, so every backend behaves alike.
#include <bitset>

#include "engine/core/enum_field.h"
#include "engine/core/math.h"

namespace tf {

enum class Hand { Left, Right };
template <>
struct EnumNames<Hand> {
  static constexpr const char* names[] = {"left", "right"};
};

enum class Key { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z, Space, Escape, Return };
template <>
struct EnumNames<Key> {
  static constexpr const char* names[] = {"A", "B", "C", "D", "E", "F", "G",     "H",      "I",     "J",
                                          "K", "L", "M", "N", "O", "P", "Q",     "R",      "S",     "T",
                                          "U", "V", "W", "X", "Y", "Z", "Space", "Escape", "Return"};
};
inline constexpr int kKeyCount = static_cast<int>(Key::Return) + 1;

struct RawInput {
  float indexTrigger[2] = {0, 0};  // by Hand: 0 released .. 1 pulled all the way
  bool start = false;              // the start button of the controller set
  bool back = false;               // the back button
  std::bitset<kKeyCount> keys;     // keyboard keys held, by Key
  Vec2 mouse{0, 0};                // "Mouse X", "Mouse Y": this frame's movement times the sensitivity
};

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  virtual void read(RawInput& now) = 0;  // called in step 1 of every frame
  // A vibration of the hand's controller: `amplitude` 0..1 for `seconds`. Backends without
  // controllers that vibrate let it pass.
  virtual void pulse(Hand /*hand*/, float /*amplitude*/, float /*seconds*/) {}
  // The backend that makes the input: a wrapper (a recording) answers with the one it wraps.
  virtual InputBackend& source() { return *this; }
};

// Input as a script sets it: every level holds until the script changes it.
class ScriptedInput : public InputBackend {
 public:
  RawInput state;
  void read(RawInput& now) override { now = state; }
};

}  // namespace tf
