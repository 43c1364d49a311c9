#pragma once
// The body of a creature, made from a few numbers rather than from shapes: beside a Renderer on
// the same object it makes that renderer draw a creature mesh in place of its shape (in the
// renderer's first material, hidden and flashed with it as the game's rules decide), and it
// keeps the swim stroke going.
//
// The mesh fills the renderer's box (`size`) like a shape does: the spine runs along `forward`
// from the tail at -0.5 to the head at +0.5, `up` is the back. A body is lofted along the spine,
// its half-width at each point of `profile` (tail to head, shares of the widest) and its
// cross-section an ellipse of `width` × `height` (shares of the box). Fins and tails are thin
// double-sided shapes, eyes small dark spheres near the head; a bell's tentacles hang beyond the
// tail end of the box, a crab's legs reach down to its floor.
//
// The stroke advances with game time, faster the faster the object moves through the world
// (so a creature frozen by time scale 0 holds still): `beat` strokes per second at rest, plus
// `beatPerSpeed` per scene unit per second of speed.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enum_field.h"
#include "engine/core/math.h"

namespace tf {

class Registry;

// How a body moves as it swims.
//   wave     a travelling wave from head to tail, side to side (fish, sharks)
//   waveUp   the same, up and down (whales)
//   flap     the wings beat up and down (rays)
//   pulse    a bell opens and closes, its tentacles trail (jellies, hydras)
//   still    no stroke (walkers)
enum class SwimStyle { Wave, WaveUp, Flap, Pulse, Still };
template <>
struct EnumNames<SwimStyle> {
  static constexpr const char* names[] = {"wave", "waveUp", "flap", "pulse", "still"};
};

// The numbers a creature's mesh is made from; two bodies that compare equal share one mesh.
struct CreatureBody {
  std::vector<float> profile{0.2f, 0.7f, 1, 0.8f, 0.3f};
  float width = 1;           // share of the box's width the body takes at its widest
  float height = 1;          // share of the box's height
  float tailFin = 0;         // height of the tail fin above and below the spine, share of the box's height
  bool flatTail = false;     // the tail fin lies flat (flukes) rather than upright
  float dorsalFin = 0;       // height of the fin on the back, share of the box's height
  float sideFins = 0;        // how far the side fins reach beyond the body, share of the box's width
  float eyes = 0;            // eye diameter, share of the box's length; 0 for none
  int tentacles = 0;         // hanging from the rim of the tail end
  float tentacleLength = 1;  // share of the box's length
  int legs = 0;              // pairs, reaching down to the floor of the box

  bool operator==(const CreatureBody&) const = default;
};

class CreatureShape : public Component, public CreatureBody {
 public:
  Vec3 forward{0, 0, 1};  // the spine's direction in the renderer's frame, towards the head
  Vec3 up{0, 1, 0};       // the back's direction there, square to forward

  SwimStyle swim = SwimStyle::Wave;
  float amplitude = 0.06f;     // share of the box, at the tail (or the wing tip, or the rim)
  float waves = 0.8f;          // waves along the body at once
  float beat = 1.2f;           // strokes per second at rest
  float beatPerSpeed = 0.01f;  // extra strokes per second per scene unit per second

  float phase() const { return phase_; }  // radians, where the stroke is now
  const CreatureBody& body() const { return *this; }

  void afterEveryFrame() override;

 private:
  float phase_ = 0;
  Vec3 lastPosition_{0, 0, 0};
  bool placed_ = false;
};

// Registers CreatureShape for scene data: names, configured fields, operations.
void describeCreatureShape(Registry& types);

}  // namespace tf
