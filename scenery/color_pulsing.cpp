/*
 * Changes material colours from two independent components. RandomColors counts frame time up to
 * its interval and flips colour and collider together, with `invertColor` remembering the side.
 * SoundInTact keeps no running phase: it derives the colour afresh from the game clock each frame.
 */
#include "scenery/color_pulsing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"

namespace tf {

void RandomColors::beforeFirstFrame() {
  RandTime = world().random().range(min, max);
  Mtl = object().get<Renderer>();
  Mtl.setField("Mtl");
}

void RandomColors::everyFrame() {
  TimeSet += world().time().delta;
  if (TimeSet < RandTime) return;
  if (!invertColor) {
    object().require<Collider>().setEnabled(true);
    Mtl->setColor("_Color", color_end);
    invertColor = true;
  } else {
    object().require<Collider>().setEnabled(false);
    Mtl->setColor("_Color", color_start);
    invertColor = false;
  }
  // The count restarts from 0 and drops any excess, so a switch comes on the first frame at or
  // past the interval.
  TimeSet = 0;
}

void SoundInTact::everyFrame() {
  // The game clock is kept in double precision, so the phase stays exact in long sessions.
  const double period = 2.0 * BPMs;
  const double t = world().time().clock;
  // r is the position within the period and p the distance from its nearer end. With BPMs 2 and
  // the clock at 7, the period is 4, r is 3, p is 2 - |3 - 2| = 1 and f is 0.5, halfway back to
  // colorStart.
  const double r = std::clamp(t - std::floor(t / period) * period, 0.0, period);
  const double p = BPMs - std::abs(r - BPMs);
  const float f = std::clamp(static_cast<float>(p / BPMs), 0.0f, 1.0f);
  Result = {colorStart.r + (colorEnd.r - colorStart.r) * f, colorStart.g + (colorEnd.g - colorStart.g) * f,
            colorStart.b + (colorEnd.b - colorStart.b) * f, colorStart.a + (colorEnd.a - colorStart.a) * f};
  object().require<Renderer>().setColor(isToonShader ? "_OutlineColor" : "_TintColor", Result);
}

void describeColorPulsing(Registry& types) {
  types.type<RandomColors>("RandomColors")
      .TF_FIELD(TimeSet)
      .TF_FIELD(RandTime)
      .TF_FIELD(invertColor)
      .TF_FIELD(Mtl)
      .TF_FIELD(color_start)
      .TF_FIELD(color_end)
      .TF_FIELD(min)
      .TF_FIELD(max);
  types.type<SoundInTact>("SoundInTact")
      .TF_FIELD(BPMs)
      .TF_FIELD(colorStart)
      .TF_FIELD(colorEnd)
      .TF_FIELD(Result)
      .TF_FIELD(isToonShader);
}

}  // namespace tf
