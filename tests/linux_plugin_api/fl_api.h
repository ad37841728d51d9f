// The values and codecs part of the plugin API, included the way the umbrella header does.
#pragma once

#ifndef __FLUTTER_LINUX_INSIDE__
#define __FLUTTER_LINUX_INSIDE__
#endif

#include <flutter_linux/fl_binary_codec.h>
#include <flutter_linux/fl_json_message_codec.h>
#include <flutter_linux/fl_json_method_codec.h>
#include <flutter_linux/fl_message_codec.h>
#include <flutter_linux/fl_method_codec.h>
#include <flutter_linux/fl_method_response.h>
#include <flutter_linux/fl_standard_message_codec.h>
#include <flutter_linux/fl_standard_method_codec.h>
#include <flutter_linux/fl_string_codec.h>
#include <flutter_linux/fl_value.h>
