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
inline SDL_Event mouseButton(bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  return e;
}
inline SDL_Event mouseMove(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}
inline SDL_Event escape(bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = SDLK_ESCAPE;
  return e;
}

}  // namespace tf::testing
