// A messenger standing in for the application's side, implementing the public
// FlBinaryMessenger interface: tests deliver messages to the channels' handlers and read
// back the answers and the messages the channels sent. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/linux_plugin_api/fl_api.h"

#ifndef __FLUTTER_LINUX_INSIDE__
#define __FLUTTER_LINUX_INSIDE__
#endif
#include <flutter_linux/fl_basic_message_channel.h>
#include <flutter_linux/fl_binary_messenger.h>
#include <flutter_linux/fl_event_channel.h>
#include <flutter_linux/fl_method_call.h>
#include <flutter_linux/fl_method_channel.h>

G_DECLARE_FINAL_TYPE(TestMessenger, test_messenger, TEST, MESSENGER, GObject)

TestMessenger* test_messenger_new();

// Delivers `message` to the handler of `channel` and gives its answer, if it answered during
// the call: "(none)" when it did not, "(empty)" for an empty answer, else the bytes in hex.
std::string test_messenger_deliver(TestMessenger* self, const char* channel, GBytes* message);

// What the channels sent, one entry per message: the channel and the bytes in hex.
const std::vector<std::pair<std::string, std::string>>& test_messenger_sent(TestMessenger* self);

// The reply every later send with a callback gets (NULL: an empty reply).
void test_messenger_set_reply(TestMessenger* self, GBytes* reply);

// Drops every handler, as the engine's shutdown does.
void test_messenger_shutdown(TestMessenger* self);

