#pragma once
// Whether a window manager looks after the game's window: it is what makes a fullscreen window
// fill the screen. On a bare X server (Xvfb, a kiosk's) nobody does, while SDL still reports the
// window as fullscreen and the screen's size.
struct SDL_Window;

namespace tf {

// True on X11 with a window manager running, and on every other window system.
bool windowManagerRuns(SDL_Window* window);

}  // namespace tf
