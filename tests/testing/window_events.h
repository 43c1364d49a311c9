#pragma once
// SDL events as the window hands them to the desktop controls, for tests of desktop play.
#include <SDL2/SDL_events.h>

#include "engine/core/math.h"

namespace tf::testing {

inline SDL_Event mouseAt(Vec2 at) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<int>(at.x);
  e.motion.y = static_cast<int>(at.y);
  return e;
}
inline SDL_Event mouseButton(bool down, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  return e;
}
inline SDL_Event mouseMove(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}
inline SDL_Event key(SDL_Keycode sym, bool down = true, Uint16 modifiers = KMOD_NONE) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = modifiers;
  return e;
}
inline SDL_Event escape(bool down) { return key(SDLK_ESCAPE, down); }

}  // namespace tf::testing
