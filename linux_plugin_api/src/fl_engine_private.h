// The engine object of the host's one running engine: made once by the plugin host, which
// keeps it until the process ends.
#pragma once

#include <flutter_linux/fl_engine.h>

// The running engine, with `messenger` and `textures` (both referenced). Main thread.
FlEngine* fl_engine_new_for_host(FlDartProject* project,
                                 FlBinaryMessenger* messenger,
                                 FlTextureRegistrar* textures);

// Messenger and texture registrar let go of every plugin handler and texture.
void fl_engine_shutdown(FlEngine* engine);
