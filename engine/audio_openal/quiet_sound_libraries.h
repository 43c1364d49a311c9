#pragma once
// OpenAL Soft and ALSA write their own messages to stderr, many of them on a machine without a
// sound card ("ALSA lib pcm.c:2664:(snd_pcm_open_noupdate) Unknown PCM default"). A player's
// terminal is no place for them: the game says in one line of its own that there is no sound.

namespace tf {

// Keeps both libraries' messages off stderr for the rest of the process. Call before the first
// sound device opens. An ALSOFT_LOGLEVEL set by the developer is kept.
void quietSoundLibraries();

}  // namespace tf
