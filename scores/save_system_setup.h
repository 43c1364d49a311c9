#pragma once
// Opens the profile store when its scene loads, and writes the profile file when the application
// is paused or quits. A headset often ends a paused application without a quit, so the pause
// save is what keeps a new best.
#include <string>

#include "engine/core/component.h"

namespace tf {

class Registry;

class SaveSystemSetup : public Component {
 public:
  std::string fileName = "Profile.bin";  // a plain file name in the persistent data folder
  bool dontDestroyOnLoad = false;        // on: this object survives scene loads

  void onCreate() override;
  void applicationPause(bool paused) override;
  void applicationQuit() override;

 private:
  void save();
};

// Registers SaveSystemSetup for scene data: names, configured fields, operations.
void describeSaveSystemSetup(Registry& types);

}  // namespace tf
