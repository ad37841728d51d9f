// What a method call needs of its channel: answering through the channel's codec and
// messenger.
#pragma once

#include <flutter_linux/fl_method_channel.h>

// Encodes `response` with the channel's codec and answers `response_handle` with it.
gboolean fl_method_channel_respond(FlMethodChannel* channel,
                                   FlBinaryMessengerResponseHandle* response_handle,
                                   FlMethodResponse* response,
                                   GError** error);
