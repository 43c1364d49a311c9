#pragma once
// The game's platform backends live in libraries of their own beside the executable, each loaded
// the first time a run needs it: a headless run maps no window, sound, headset or TLS library,
// and starts in a few milliseconds.
//
//   tidefire-window.so   the window and the offscreen picture (SDL2, OpenGL, fonts, PNG)
//   tidefire-sound.so    the sound card and the written mix (OpenAL Soft)
//   tidefire-headset.so  the headset (the OpenXR loader); it brings tidefire-window.so along
//   tidefire-online.so   the score server's backend (HTTP and TLS)
//
// Each library exports one C function, tidefire_NAME_module(), that hands back its table below;
// the code behind a table calls back into the executable's engine, which keeps the one copy of
// every global (type registry, log). The executable finds the libraries from /proc/self/exe
// (backend_modules.cpp); tests and benchmarks link the backends in instead (backends_linked.cpp),
// where the same functions hand back the linked tables and never fail.
//
//   GameSummary s = windowModule().playInWindow(options, std::cerr);   // may throw ModuleError
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/game.h"

namespace tf {

class AudioBackend;
class OnlineBackend;
class World;
struct BoardOnlineSettings;
struct Backends;

// A backend library that is missing or does not load; the text names the file and says why.
class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Draws the world's frame and writes it as a PNG at `pngPath`; false when the file cannot be written.
using PictureWriter = std::function<bool(World& world, const std::string& pngPath)>;

struct WindowModule {
  // Whether a window can be opened here at all (a display to show it on).
  bool (*displayAvailable)();
  // Plays in a desktop window until the player quits (or --matches are over); `startError` says
  // why it did not start. `messages` takes the player's few lines, such as that there is no sound.
  // Throws DataError, before a window opens, when the game's content does not load.
  GameSummary (*playInWindow)(const GameOptions& options, std::ostream& messages);
  // The offscreen picture of --screenshot, made before the run so that a failure is told first.
  // Throws std::runtime_error when no offscreen context can be made.
  PictureWriter (*openPicture)(int width, int height);
};

// The run's mix written to a sound file (--audio-out): made before the run, finished after it.
class MixFile {
 public:
  virtual ~MixFile() = default;
  // "" or why the mix is not being written, or was not written in full.
  virtual std::string finish() = 0;
};

struct SoundModule {
  // The player's sound device through OpenAL Soft, its libraries' own lines kept off the terminal
  // unless `verbose`; with no device, silent audio and one line of ours on `messages`.
  std::unique_ptr<AudioBackend> (*openPlayersSound)(World& world, bool verbose, std::ostream& messages);
  // Writes the run's mix to `path` through OpenAL Soft's loopback device, which goes into
  // `backends.audio`; the file's error, if it cannot be written, comes from finish().
  std::unique_ptr<MixFile> (*openMixFile)(World& world, const std::string& path, bool verbose, Backends& backends);
};

struct HeadsetPlay;
struct HeadsetModule {
  // Whether an OpenXR runtime with a headset is there to play in (a quick look, nothing opened).
  bool (*headsetAvailable)();
  // Plays in the headset (app/headset_game.h); `startError` says why it did not start.
  GameSummary (*playInHeadset)(const GameOptions& options, std::ostream& messages, const HeadsetPlay& play);
};

struct OnlineModule {
  // The score server's backend (engine/online/board_online_backend.h).
  std::unique_ptr<OnlineBackend> (*makeBoardBackend)(BoardOnlineSettings settings);
};

// Each loads its library on first use (from the frame thread or at start-up; the loading is
// thread-safe) and keeps it for the rest of the process. Throw ModuleError when it does not load.
const WindowModule& windowModule();
const SoundModule& soundModule();
const HeadsetModule& headsetModule();
const OnlineModule& onlineModule();

}  // namespace tf

// The libraries' entry points.
extern "C" {
const tf::WindowModule* tidefire_window_module();
const tf::SoundModule* tidefire_sound_module();
const tf::HeadsetModule* tidefire_headset_module();
const tf::OnlineModule* tidefire_online_module();
}
