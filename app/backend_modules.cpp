// The executable's backends: libraries beside it, loaded the first time each is asked for.
#include "app/backend_modules.h"

#include <dlfcn.h>

#include <filesystem>

namespace tf {

namespace {

// Loads `file` from the executable's folder (an installed game), else from the build folder it
// was built in (a copy of the executable, as the content is found), and asks it for its table
// through `entry`. Every symbol is bound at once (RTLD_NOW), so a library that does not fit this
// executable is refused here, with the loader's reason, rather than failing at its first call.
template <typename Table>
const Table& load(const char* file, const char* entry) {
  std::error_code ec;
  const std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / file;
  const std::filesystem::path built = std::filesystem::path(TIDEFIRE_BACKEND_DIR) / file;
  const std::string path =
      (std::filesystem::exists(beside, ec) || !std::filesystem::exists(built, ec) ? beside : built).string();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) throw ModuleError(std::string("the game's library ") + file + " does not load (" + dlerror() + ")");
  using Entry = const Table* (*)();
  auto find = reinterpret_cast<Entry>(dlsym(library, entry));
  const Table* table = find ? find() : nullptr;
  if (!table) throw ModuleError("the game's library " + path + " has no " + entry);
  return *table;  // the library stays loaded: the game's objects run its code until the end
}

// The table of `file`, loaded at its first ask: one static a table type. A static's first use is
// thread-safe, and one that threw is tried again at the next ask.
template <typename Table>
const Table& loadOnce(const char* file, const char* entry) {
  static const Table& table = load<Table>(file, entry);
  return table;
}

}  // namespace

const WindowModule& windowModule() { return loadOnce<WindowModule>("tidefire-window.so", "tidefire_window_module"); }
const SoundModule& soundModule() { return loadOnce<SoundModule>("tidefire-sound.so", "tidefire_sound_module"); }
const HeadsetModule& headsetModule() {
  return loadOnce<HeadsetModule>("tidefire-headset.so", "tidefire_headset_module");
}
const OnlineModule& onlineModule() { return loadOnce<OnlineModule>("tidefire-online.so", "tidefire_online_module"); }

}  // namespace tf
