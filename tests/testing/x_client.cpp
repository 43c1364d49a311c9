/*
 * Holds a connection of its own to the X server and asks it about the pointer, the focus and the
 * windows. The constructor opens the display and the destructor closes it; the methods in between
 * use it unchecked, so ok() has to be true before they are called.
 */
#include "tests/testing/x_client.h"

#include <X11/Xlib.h>

#include <string_view>

namespace tf::testing {

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }
}  // namespace

XClient::XClient() : display_(XOpenDisplay(nullptr)) {}

XClient::~XClient() {
  if (display_) XCloseDisplay(dpy(display_));
}

bool XClient::pointerHeldByAnother() {
  Display* d = dpy(display_);
  const int result = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                                  None, CurrentTime);
  // A grab that succeeds is given back at once, or this client would itself be holding the
  // pointer.
  if (result == GrabSuccess) XUngrabPointer(d, CurrentTime);
  XSync(d, False);
  return result == AlreadyGrabbed;
}

void XClient::takeTheFocus() {
  Display* d = dpy(display_);
  const Window own = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 16, 16, 0, 0, 0);
  // XSetInputFocus fails with BadMatch on a window that is not viewable, so the map request goes
  // out first.
  XMapWindow(d, own);
  XSync(d, False);
  XSetInputFocus(d, own, RevertToParent, CurrentTime);
  XSync(d, False);
}

XClient::Size XClient::windowSize(uint64_t window) {
  XWindowAttributes attributes{};
  XSync(dpy(display_), False);
  // A failed request gives 0x0.
  if (!XGetWindowAttributes(dpy(display_), static_cast<Window>(window), &attributes)) return {};
  return {attributes.width, attributes.height};
}

uint64_t XClient::windowNamed(const char* title) {
  Display* d = dpy(display_);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  uint64_t found = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    // A window without a title leaves name null. The first match in the root's list of children
    // ends the search.
    if (XFetchName(d, children[i], &name) && name && std::string_view(name) == title) found = children[i];
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

XClient::Size XClient::screenSize() {
  Display* d = dpy(display_);
  return {DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
}

}  // namespace tf::testing
