// The backends of tests and benchmarks: linked into their executables, so each table is there.
#include "app/backend_modules.h"

namespace tf {

const WindowModule& windowModule() { return *tidefire_window_module(); }
const SoundModule& soundModule() { return *tidefire_sound_module(); }
const HeadsetModule& headsetModule() { return *tidefire_headset_module(); }
const OnlineModule& onlineModule() { return *tidefire_online_module(); }

}  // namespace tf
