#pragma once
// Putting the engine together: every component type registered for scene data, and the systems
// of a headless world (null picture and sound) in their frame order.
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/online/online_backend.h"
#include "engine/xr/headset_backend.h"

namespace tf {

// Registers every module's component types, asset loaders, script actions and watch globals.
void registerAllTypes();

// Where a world's outside comes from; an empty one takes the scripted input and headset of the
// scenario runner and the local online service in the world's data folder.
struct Backends {
  std::unique_ptr<InputBackend> input;
  std::unique_ptr<HeadsetBackend> headset;
  std::unique_ptr<OnlineBackend> online;
  std::string userName;                 // the local online service's user; empty: the login name
  bool realTime = false;                // real-time play: the local online service never holds up a frame
  bool keepSoundRecords = false;        // the headless audio's list of every request (tests read it)
  std::unique_ptr<AudioBackend> audio;  // a real mix in place of the silent headless audio
};

// Adds the systems of a headless run: input, headset, online service, physics, animation,
// render settings, audio (headless unless a backend is given). Call before the first scene opens.
void installHeadlessSystems(World& world, Backends backends = {});

// The game's own content: the build list file inside the content folder. An installed game
// finds it beside its executable (PREFIX/share/tidefire/content for PREFIX/bin/tidefire); a
// game run from its build folder, in the source tree it was built from.
std::string defaultBuildList();
// The installed content folder for an executable at `executable`; "" when there is none.
std::string installedContentDir(const std::string& executable);

}  // namespace tf
