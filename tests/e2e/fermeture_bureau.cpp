// Asks a window to close as a window manager does on Alt+F4: a WM_PROTOCOLS
// client message carrying WM_DELETE_WINDOW, sent to the window itself.
// Usage: fermeture_bureau WINDOW-ID
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 3;
  const Window w = std::strtoul(argv[1], nullptr, 0);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const Status envoye = XSendEvent(d, w, False, NoEventMask, &e);
  XCloseDisplay(d);  // flushes the request
  return envoye != 0 ? 0 : 1;
}
