// The FlBinaryMessenger that plugins get: the host's own messenger seen through the Linux
// plugin API. Handlers are kept here by channel name, and each one is entered into the
// host's messenger; a handler's `destroy_notify` runs when it is replaced or removed (also
// through another channel object of the same name) or at shutdown, always outside the
// host's locks, since it may run plugin code that sets handlers again.
//
// An incoming message's response handle answers through the host's response sender;
// dropped unanswered, it answers with an empty reply so that the application's call ends.
//
// Thread safety: main thread, except that a response handle may answer from any thread.
#pragma once

#include <flutter_linux/fl_binary_messenger.h>

#include "plugin/binary_messenger.h"

G_DECLARE_FINAL_TYPE(FlHostMessenger, fl_host_messenger, FL, HOST_MESSENGER, GObject)

// A messenger over `host`, which must outlive it.
FlHostMessenger* fl_host_messenger_new(ferrowind::plugin::BinaryMessenger* host);
