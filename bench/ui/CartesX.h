#pragma once
// What the start-up benchmarks share: an X client that sees every window the
// server maps (MapNotify on the root window, no polling), the test of the
// main window's map, and the end of a launched program.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

// Connected to $DISPLAY, selecting SubstructureNotify on the root; null without a server.
inline xcb_connection_t* ecouteCartes() {
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    xcb_disconnect(x);
    return nullptr;
  }
  xcb_screen_t* ecran = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  const std::uint32_t masque = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_request_check(x, xcb_change_window_attributes_checked(x, ecran->root, XCB_CW_EVENT_MASK, &masque));
  return x;
}

// Whether the event is the map of a 640 x 480 window (a message box does not count).
inline bool carteFenetrePrincipale(xcb_connection_t* x, const xcb_generic_event_t& e) {
  if ((e.response_type & 0x7F) != XCB_MAP_NOTIFY) return false;
  const auto& carte = reinterpret_cast<const xcb_map_notify_event_t&>(e);
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
      xcb_get_geometry_reply(x, xcb_get_geometry(x, carte.window), nullptr), &std::free);
  return g && g->width == 640 && g->height == 480;
}

// SIGTERM, then SIGKILL after 3 s; whether it ended by itself.
inline bool arrete(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return false;
}
