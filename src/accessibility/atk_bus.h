// Puts an application's accessible objects on the desktop's accessibility bus through the
// at-spi2 ATK bridge, the route for toolkits other than GTK: ATK's utility class is told
// which object is the application's root, what toolkit this is, and keeps the key event
// listeners that assistive technologies register through it; then the bridge registers the
// application with the bus's registry.
//
// ATK asks for the root and hands out listener ids through class functions without user
// data, so the root and the listeners are kept process-wide; one process exposes one
// application.
//
// The bridge connects its own ATK listeners (window events, state changes, keys) only once
// an assistive technology on the bus listens for events, which may be well after it
// started; `onBridgeListening` reports that moment, so that what the reader missed before
// it (the window already active) can be told again.
//
// Thread safety: main thread only; the bridge serves the bus on GLib's default main
// context, which the main loop iterates.
#pragma once

#include <functional>

#include "internal/errors/failure.h"

typedef struct _AtkObject AtkObject;
typedef struct _AtkKeyEventStruct AtkKeyEventStruct;

namespace ferrowind::accessibility {

// Makes ATK's utility class the host's (root, toolkit name, key event listeners). Done by
// exposeOnBus; anything that starts another ATK user in the process (a toolkit's own
// initialisation) calls it first, and again after it should that user replace the class's
// functions: the listeners registered so far stay.
void installHostUtility();

// Makes `root` the object the bridge exposes (null: none) and starts the bridge on first
// use. Error when the bridge cannot reach the accessibility bus.
internal::Expected<void> exposeOnBus(AtkObject* root);

// Takes the application off the bus again, when the bridge was started.
void leaveBus();

// `listening` runs (from GLib's default main context, once the bridge's connecting is
// over) each time the bridge starts listening for window activations. Null: nobody asks.
void onBridgeListening(std::function<void()> listening);

// Whether any key event listener is registered now.
bool keyListenersRegistered();

// Offers `event` to every registered key event listener, in the order they were added;
// true when one of them consumed it (the key must go no further). A listener may wait for
// its assistive technology's answer.
bool offerToKeyListeners(AtkKeyEventStruct& event);

}  // namespace ferrowind::accessibility
