/*
 * Keeps the refresh rate of each RandR output in a map and follows changes over an X connection of
 * its own. Open connects, subscribes, reads the rates and hooks the connection into the GLib main
 * loop. When the server sends something, the watch calls Refresh, which drains the events, reads
 * the rates again and compares; `changed` runs only if the map differs. RateOf answers from the
 * map without asking the server. The watch holds a bare pointer to the object, so the destructor
 * removes it before closing the connection.
 */
#include "src/window/randr_refresh_rates.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <glib-unix.h>
#include <glib.h>

#include <string>

#include "src/window/mode_refresh_rate.h"

namespace ferrowind {

internal::Expected<std::unique_ptr<randrRefreshRates>> randrRefreshRates::Open(
    const char* displayName, std::function<void()> changed) {
  std::unique_ptr<randrRefreshRates> rates(new randrRefreshRates());
  rates->display = XOpenDisplay(displayName);
  if (rates->display == nullptr) {
    return internal::Fail(std::string("cannot connect to X display ") +
                          (displayName != nullptr ? displayName : "$DISPLAY"));
  }
  int errorBase = 0, major = 0, minor = 0;
  // 1.3 is the least that will do, because readRates uses XRRGetScreenResourcesCurrent, which came
  // with it; 1.2 is refused, 1.3 and 2.0 pass.
  if (!XRRQueryExtension(rates->display, &rates->eventBase, &errorBase) ||
      !XRRQueryVersion(rates->display, &major, &minor) || major < 1 ||
      (major == 1 && minor < 3)) {
    return internal::Fail("the X server has no RandR 1.3");
  }
  // Notifications first, then the rates: a change between the two is then not missed.
  XRRSelectInput(rates->display, DefaultRootWindow(rates->display),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  rates->rates = rates->readRates();
  rates->changed = std::move(changed);
  rates->watch = g_unix_fd_add(
      ConnectionNumber(rates->display), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](int, GIOCondition condition, gpointer self) -> gboolean {
        auto* r = static_cast<randrRefreshRates*>(self);
        if (condition & (G_IO_HUP | G_IO_ERR)) {
          // Returning G_SOURCE_REMOVE destroys the source, so the id is cleared to keep the
          // destructor from removing it again.
          r->watch = 0;  // a lost server sends nothing more
          return G_SOURCE_REMOVE;
        }
        if (r->Refresh() && r->changed) r->changed();
        return G_SOURCE_CONTINUE;
      },
      rates.get());
  return rates;
}

randrRefreshRates::~randrRefreshRates() {
  if (watch != 0) g_source_remove(watch);
  if (display != nullptr) XCloseDisplay(display);
}

double randrRefreshRates::RateOf(unsigned long output) const {
  auto it = rates.find(output);
  // 0 stands both for an output not in the map and for one whose rate is not known.
  return it != rates.end() ? it->second : 0;
}

bool randrRefreshRates::Refresh() {
  bool notified = false;
  // Reading the rates makes requests, during which more notifications may be queued.
  while (XPending(display) > 0) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // RandR numbers its events from eventBase: screen changes at +0, and at +1 RRNotify, which
      // carries the crtc and output changes.
      if (event.type >= eventBase && event.type <= eventBase + RRNotify) {
        XRRUpdateConfiguration(&event);
        notified = true;
      }
    }
    if (!notified) break;
    std::map<unsigned long, double> now = readRates();
    if (now != rates) {
      rates = std::move(now);
      return true;
    }
    notified = false;
  }
  return false;
}

std::map<unsigned long, double> randrRefreshRates::readRates() const {
  std::map<unsigned long, double> out;
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (res == nullptr) return out;
  for (int i = 0; i < res->noutput; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(display, res, res->outputs[i]);
    if (output == nullptr) continue;
    double rate = 0;
    // An output that no crtc drives stays in the map with rate 0, so switching it on or off counts
    // as a change in Refresh.
    if (output->crtc != None) {
      if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, res, output->crtc)) {
        for (int m = 0; m < res->nmode; ++m) {
          const XRRModeInfo& mode = res->modes[m];
          // The crtc names its mode only by id; the timings are in the resources' mode list.
          if (mode.id != crtc->mode) continue;
          rate = modeRefreshRate(mode.dotClock, mode.hTotal, mode.vTotal,
                                 static_cast<uint32_t>(mode.modeFlags));
          break;
        }
        XRRFreeCrtcInfo(crtc);
      }
    }
    out[res->outputs[i]] = rate;
    XRRFreeOutputInfo(output);
  }
  XRRFreeScreenResources(res);
  return out;
}

}  // namespace ferrowind
