#pragma once
// A target's kill, seen: beside a Renderer, it leaves `burst` (shards, an ink cloud, sparks,
// petals) where the object is in the frame its renderer, or the collider beside it, is switched
// off while the object is still there: that is how the game's rules take a killed creature or
// bonus sphere off the screen, and how a flower's leaf, which withers in view, stops taking
// shots. One burst a kill, whichever goes first; a target that starts hidden or untouchable, or
// an object that goes away whole, bursts nothing.
#include "engine/core/component.h"
#include "engine/core/object_desc.h"

namespace tf {

class Registry;

class KillBurst : public Component {
 public:
  TemplateRef burst;

  void afterEveryFrame() override;

 private:
  bool wasLive_ = false;  // shown and, with a collider, touchable
};

// Registers KillBurst for scene data: names, configured fields, operations.
void describeKillBurst(Registry& types);

}  // namespace tf
