// Making the view of the host's application window.
#pragma once

#include <flutter_linux/fl_view.h>

// A view of `engine` with the application's `view_id` (-1: none). Main thread, after GTK
// has started.
FlView* fl_view_new_with_id(FlEngine* engine, int64_t view_id);
