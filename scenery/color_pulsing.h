#pragma once
// Scenery that changes colour over time, always on its renderer's own copy of the material.
//
//   RandomColors  switches "_Color" between color_end (collider on) and color_start (collider
//                 off) every RandTime seconds of frame time, an interval drawn once per object
//                 from [min, max], both ends included. Until the first switch the object keeps
//                 the colour and collider the scene gave it.
//   SoundInTact   fades "_TintColor" (or, on a toon shader, "_OutlineColor") from colorStart to
//                 colorEnd and back on a triangle wave of the game clock, BPMs seconds each way,
//                 so every object with the same BPMs pulses in phase. BPMs must be positive.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace tf {

class Registry;

class RandomColors : public Component {
 public:
  float TimeSet = 0;         // s of frame time since the last switch
  float RandTime = 0;        // s, the switching interval, drawn before the first frame
  bool invertColor = false;  // the next switch goes to color_start (true) or color_end (false)
  Ref<Renderer> Mtl;         // this object's renderer, found before the first frame
  Color color_start;         // shown after every second switch, collider off (scene data)
  Color color_end;           // shown after the first and every second switch after it, collider on (scene data)
  float min = 5;             // s, lower bound of the interval
  float max = 10;            // s, upper bound of the interval

  void beforeFirstFrame() override;
  void everyFrame() override;
};

class SoundInTact : public Component {
 public:
  float BPMs = 1;             // s, half the period: colorStart to colorEnd takes this long (scene data)
  Color colorStart;           // at the start of each period (scene data)
  Color colorEnd;             // at the middle of each period (scene data)
  Color Result;               // the colour of the last frame
  bool isToonShader = false;  // false: "_TintColor", true: "_OutlineColor" (scene data)

  void everyFrame() override;
};

// Registers RandomColors and SoundInTact for scene data: names, configured fields, operations.
void describeColorPulsing(Registry& types);

}  // namespace tf
