#pragma once
// Sets the headset's fixed foveated rendering two seconds of game time after the scene starts:
// level high (3), dynamic foveation on. The wait stands still while the time scale is 0 and ends
// without acting if the object is removed first.
#include "engine/core/component.h"

namespace tf {

class Registry;

class FFR : public Component {
 public:
  static constexpr float kWait = 2;  // s of game time

  void beforeFirstFrame() override;
};

// Registers FFR for scene data: names, configured fields, operations.
void describeFoveation(Registry& types);

}  // namespace tf
