// Making a method call: only channels do.
#pragma once

#include <flutter_linux/fl_method_call.h>
#include <flutter_linux/fl_method_channel.h>

// A call of `name` with `args` (referenced) that answers on `response_handle` through
// `channel` (both referenced).
FlMethodCall* fl_method_call_new(const gchar* name,
                                 FlValue* args,
                                 FlMethodChannel* channel,
                                 FlBinaryMessengerResponseHandle* response_handle);
