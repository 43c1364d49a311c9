#include "engine/audio_openal/quiet_sound_libraries.h"

#include <dlfcn.h>

#include <cstdlib>

namespace tf {

namespace {

// ALSA's error handler type (alsa/error.h), without a build dependency on ALSA's headers.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietSoundLibraries() {
  setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);  // OpenAL Soft reads it when it first opens a device
  // OpenAL Soft loads ALSA itself, by this name; loading it here first makes that the same library,
  // so the handler set here is the one its messages reach. No ALSA: nothing to quieten.
  // The handle stays open: the library must stay loaded for the handler to hold.
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL))
    if (void* set = dlsym(alsa, "snd_lib_error_set_handler"))
      reinterpret_cast<int (*)(AlsaErrorHandler)>(set)(dropAlsaMessage);
}

}  // namespace tf
