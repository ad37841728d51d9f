// Puts an application's accessible objects on the desktop's accessibility bus through the
// at-spi2 ATK bridge, the route for toolkits other than GTK: ATK's utility class is told
// which object is the application's root and what toolkit this is, then the bridge
// registers the application with the bus's registry.
//
// ATK asks for the root through a class function without user data, so the root is kept
// process-wide; one process exposes one application.
//
// Thread safety: main thread only; the bridge serves the bus on GLib's default main
// context, which the main loop iterates.
#pragma once

#include "internal/errors/failure.h"

typedef struct _AtkObject AtkObject;

namespace ferrowind::accessibility {

// Makes ATK's utility class the host's (root, toolkit name). Done by exposeOnBus; anything
// that starts another ATK user in the process (a toolkit's own initialisation) calls it
// first. Calling it again changes nothing.
void installHostUtility();

// Makes `root` the object the bridge exposes (null: none) and starts the bridge on first
// use. Error when the bridge cannot reach the accessibility bus.
internal::Expected<void> exposeOnBus(AtkObject* root);

// Takes the application off the bus again, when the bridge was started.
void leaveBus();

}  // namespace ferrowind::accessibility
