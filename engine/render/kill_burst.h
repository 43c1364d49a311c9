#pragma once
// A creature's kill, seen: beside a Renderer, it leaves `burst` (shards, an ink cloud) where the
// object is in the frame its renderer is switched off while the object is still there, which is
// how the game's rules take a killed creature off the screen. A renderer that starts hidden, or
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
  bool wasShown_ = false;
};

// Registers KillBurst for scene data: names, configured fields, operations.
void describeKillBurst(Registry& types);

}  // namespace tf
