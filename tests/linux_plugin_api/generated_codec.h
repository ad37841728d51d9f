// A generated-style codec with custom types, compiled as C (generated_codec.c), for the
// codec tests.
#pragma once

#include "fl_api.h"

G_BEGIN_DECLS

enum { TEST_COLOR_TYPE = 129, TEST_POINT_TYPE = 130 };

G_DECLARE_FINAL_TYPE(TestPoint, test_point, TEST, POINT, GObject)
G_DECLARE_FINAL_TYPE(TestMessageCodec, test_message_codec, TEST, MESSAGE_CODEC,
                     FlStandardMessageCodec)

// A point with a reference to `tags` (any value, custom ones included).
TestPoint* test_point_new(int64_t x, const gchar* label, FlValue* tags);
int64_t test_point_get_x(TestPoint* point);
const gchar* test_point_get_label(TestPoint* point);
FlValue* test_point_get_tags(TestPoint* point);

TestMessageCodec* test_message_codec_new(void);

// New custom values as the generated code makes them: an enum and a data class.
FlValue* test_color_new(int64_t color);
FlValue* test_point_value_new(int64_t x, const gchar* label, FlValue* tags);

// Whether the type system registered the public class and instance sizes for the codec and
// response base classes, as seen by a C compilation of the public headers.
gboolean test_public_layouts_are_registered(void);

G_END_DECLS
