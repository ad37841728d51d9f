// A message codec written the way generated plugin code writes one, in C, compiled against
// the public headers only: a final subclass of FlStandardMessageCodec with two custom
// types, an enum (129, an INT inside a custom value) and a data class (130, a GObject
// written as the LIST of its fields). Both chain up to the parent class for everything
// else. The layout checks below fail the build when a public struct drifts from the
// layout that plugins were compiled with.
#include "generated_codec.h"

#include <stddef.h>

// On a 64-bit build GObjectClass takes 136 bytes, so the first slot a class adds sits at 136. Two
// pointers of 8 bytes give 136 + 16 = 152, the size checked here; the standard codec class embeds
// that struct and adds two more, 152 + 16 = 168. Inserting or reordering a slot would make a
// compiled plugin fill or call the wrong function.
_Static_assert(sizeof(FlMessageCodecClass) == 152, "FlMessageCodecClass size");
_Static_assert(offsetof(FlMessageCodecClass, encode_message) == 136, "encode_message slot");
_Static_assert(offsetof(FlMessageCodecClass, decode_message) == 144, "decode_message slot");
_Static_assert(sizeof(FlStandardMessageCodecClass) == 168, "FlStandardMessageCodecClass size");
_Static_assert(offsetof(FlStandardMessageCodecClass, write_value) == 152, "write_value slot");
_Static_assert(offsetof(FlStandardMessageCodecClass, read_value_of_type) == 160,
               "read_value_of_type slot");
// Five slots after the 136 bytes of GObjectClass: 136 + 5 * 8 = 176.
_Static_assert(sizeof(FlMethodCodecClass) == 176, "FlMethodCodecClass size");
_Static_assert(offsetof(FlMethodCodecClass, encode_method_call) == 136, "encode_method_call");
_Static_assert(offsetof(FlMethodCodecClass, decode_method_call) == 144, "decode_method_call");
_Static_assert(offsetof(FlMethodCodecClass, encode_success_envelope) == 152,
               "encode_success_envelope");
_Static_assert(offsetof(FlMethodCodecClass, encode_error_envelope) == 160,
               "encode_error_envelope");
_Static_assert(offsetof(FlMethodCodecClass, decode_response) == 168, "decode_response");
// The same size as GObjectClass, so the response class has no slots of its own.
_Static_assert(sizeof(FlMethodResponseClass) == 136, "FlMethodResponseClass size");
// 24 bytes is a bare GObject on a 64-bit build. A subclass embeds its parent by value, so a field
// added to one of these instances would shift the fields of each subclass compiled earlier.
_Static_assert(sizeof(FlMessageCodec) == 24, "FlMessageCodec instance");
_Static_assert(sizeof(FlStandardMessageCodec) == 24, "FlStandardMessageCodec instance");
_Static_assert(sizeof(FlMethodCodec) == 24, "FlMethodCodec instance");
_Static_assert(sizeof(FlMethodResponse) == 24, "FlMethodResponse instance");
_Static_assert(sizeof(FlValueType) == 4, "FlValueType size");
// Enum values are compiled into plugins as plain numbers, so inserting a member in the middle
// would change the meaning of those after it.
_Static_assert(FL_VALUE_TYPE_MAP == 10 && FL_VALUE_TYPE_FLOAT32_LIST == 11 &&
                   FL_VALUE_TYPE_CUSTOM == 12,
               "FlValueType numbers");
_Static_assert(FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE == 3, "FlMessageCodecError numbers");
_Static_assert(FL_METHOD_RESPONSE_ERROR_NOT_IMPLEMENTED == 2, "FlMethodResponseError numbers");
_Static_assert(FL_JSON_MESSAGE_CODEC_ERROR_INVALID_OBJECT_KEY_TYPE == 2,
               "FlJsonMessageCodecError numbers");

// The data class.
struct _TestPoint {
  GObject parent_instance;
  int64_t x;
  // Owned copy, freed in dispose.
  gchar* label;
  // Owned reference, dropped in dispose.
  FlValue* tags;
};

G_DEFINE_TYPE(TestPoint, test_point, G_TYPE_OBJECT)

static void test_point_dispose(GObject* object) {
  TestPoint* self = TEST_POINT(object);
  // GObject may run dispose more than once. g_clear_pointer sets the field to NULL as it releases
  // it, so a second run releases nothing twice.
  g_clear_pointer(&self->label, g_free);
  g_clear_pointer(&self->tags, fl_value_unref);
  G_OBJECT_CLASS(test_point_parent_class)->dispose(object);
}

static void test_point_class_init(TestPointClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = test_point_dispose;
}

// Nothing to set: GObject hands out zeroed instances, so label and tags are NULL until
// test_point_new fills them.
static void test_point_init(TestPoint* self) { (void)self; }

// Copies the label and takes its own reference to tags, so the caller keeps what it passed in and
// must still release it.
TestPoint* test_point_new(int64_t x, const gchar* label, FlValue* tags) {
  TestPoint* self = TEST_POINT(g_object_new(test_point_get_type(), NULL));
  self->x = x;
  self->label = g_strdup(label);
  self->tags = fl_value_ref(tags);
  return self;
}

int64_t test_point_get_x(TestPoint* self) { return self->x; }
// Borrowed: the string belongs to the point and must not be freed or used after the point is gone.
const gchar* test_point_get_label(TestPoint* self) { return self->label; }
// Borrowed as well; a caller that keeps the value longer than the point needs its own reference.
FlValue* test_point_get_tags(TestPoint* self) { return self->tags; }

// The order x, label, tags is the wire format, and test_point_from_list reads the same positions
// 0, 1 and 2. A point with x 5 and label "a" becomes [5, "a", tags]. The caller owns the list.
static FlValue* test_point_to_list(TestPoint* self) {
  FlValue* values = fl_value_new_list();
  fl_value_append_take(values, fl_value_new_int(self->x));
  fl_value_append_take(values, fl_value_new_string(self->label));
  // Plain append, unlike the two lines above: those give away a value just made, while this one is
  // still owned by the point, so the list must add its own reference.
  fl_value_append(values, self->tags);
  return values;
}

// Returns a new point owned by the caller, or NULL when the list has the wrong shape. It sets no
// error itself; the codec's reader does that.
static TestPoint* test_point_from_list(FlValue* values) {
  // The type is tested first, so the length is asked of a list only. Exactly three fields are
  // accepted; a list of two or four is refused.
  if (fl_value_get_type(values) != FL_VALUE_TYPE_LIST || fl_value_get_length(values) != 3) {
    return NULL;
  }
  // The three elements are borrowed from the list, so they are not released here.
  FlValue* x = fl_value_get_list_value(values, 0);
  FlValue* label = fl_value_get_list_value(values, 1);
  FlValue* tags = fl_value_get_list_value(values, 2);
  // Only x and label are checked, as tags may be a value of any type.
  if (fl_value_get_type(x) != FL_VALUE_TYPE_INT || fl_value_get_type(label) != FL_VALUE_TYPE_STRING) {
    return NULL;
  }
  return test_point_new(fl_value_get_int(x), fl_value_get_string(label), tags);
}

// The codec.
struct _TestMessageCodec {
  FlStandardMessageCodec parent_instance;
};

G_DEFINE_TYPE(TestMessageCodec, test_message_codec, fl_standard_message_codec_get_type())

static gboolean test_message_codec_write_value(FlStandardMessageCodec* codec, GByteArray* buffer,
                                               FlValue* value, GError** error) {
  // NULL goes straight on to the parent, before its type would be looked at.
  if (value != NULL && fl_value_get_type(value) == FL_VALUE_TYPE_CUSTOM) {
    // There is no default case: a custom value with another type number leaves the switch and
    // reaches the parent's writer.
    switch (fl_value_get_custom_type(value)) {
      case TEST_COLOR_TYPE: {
        uint8_t type = TEST_COLOR_TYPE;
        // The type byte goes first, then the payload as an ordinary value; the reader picks its
        // case by this byte. A color is thus 129 followed by its encoded number.
        g_byte_array_append(buffer, &type, sizeof(uint8_t));
        FlValue* number = (FlValue*)fl_value_get_custom_value(value);
        return fl_standard_message_codec_write_value(codec, buffer, number, error);
      }
      case TEST_POINT_TYPE: {
        uint8_t type = TEST_POINT_TYPE;
        g_byte_array_append(buffer, &type, sizeof(uint8_t));
        // The temporary list is released on return, after it has been written, whether or not
        // writing succeeded.
        g_autoptr(FlValue) values =
            test_point_to_list(TEST_POINT(fl_value_get_custom_value_object(value)));
        // Writing goes through the public function with this same codec, so that custom values
        // nested in tags are encoded by this class too.
        return fl_standard_message_codec_write_value(codec, buffer, values, error);
      }
    }
  }
  return FL_STANDARD_MESSAGE_CODEC_CLASS(test_message_codec_parent_class)
      ->write_value(codec, buffer, value, error);
}

// The type byte has already been read when this is called, so offset stands at the payload. Each
// case must consume just what the writer put after that byte, or the values that follow are read
// from the wrong place.
static FlValue* test_message_codec_read_value_of_type(FlStandardMessageCodec* codec,
                                                      GBytes* buffer, size_t* offset, int type,
                                                      GError** error) {
  switch (type) {
    case TEST_COLOR_TYPE: {
      FlValue* number = fl_standard_message_codec_read_value(codec, buffer, offset, error);
      // The nested read has already filled in error, so it is only passed on.
      if (number == NULL) return NULL;
      // The custom value takes over the reference to number and drops it with fl_value_unref,
      // hence no release here.
      return fl_value_new_custom(TEST_COLOR_TYPE, number, (GDestroyNotify)fl_value_unref);
    }
    case TEST_POINT_TYPE: {
      g_autoptr(FlValue) values = fl_standard_message_codec_read_value(codec, buffer, offset, error);
      if (values == NULL) return NULL;
      g_autoptr(TestPoint) point = test_point_from_list(values);
      if (point == NULL) {
        // test_point_from_list reports failure by NULL alone, so the error is set here.
        g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                    "malformed point");
        return NULL;
      }
      // This variant adds its own reference to the point, which lets g_autoptr drop the local one
      // on return.
      return fl_value_new_custom_object(TEST_POINT_TYPE, G_OBJECT(point));
    }
    default:
      return FL_STANDARD_MESSAGE_CODEC_CLASS(test_message_codec_parent_class)
          ->read_value_of_type(codec, buffer, offset, type, error);
  }
}

static void test_message_codec_class_init(TestMessageCodecClass* klass) {
  // Only these two slots are replaced. Encoding and decoding of whole messages stay inherited and
  // reach the custom types through them.
  FL_STANDARD_MESSAGE_CODEC_CLASS(klass)->write_value = test_message_codec_write_value;
  FL_STANDARD_MESSAGE_CODEC_CLASS(klass)->read_value_of_type =
      test_message_codec_read_value_of_type;
}

static void test_message_codec_init(TestMessageCodec* self) { (void)self; }

TestMessageCodec* test_message_codec_new(void) {
  return TEST_MESSAGE_CODEC(g_object_new(test_message_codec_get_type(), NULL));
}

FlValue* test_color_new(int64_t color) {
  return fl_value_new_custom(TEST_COLOR_TYPE, fl_value_new_int(color),
                             (GDestroyNotify)fl_value_unref);
}

FlValue* test_point_value_new(int64_t x, const gchar* label, FlValue* tags) {
  // The _take variant consumes the reference from test_point_new, so nothing is left to release.
  return fl_value_new_custom_object_take(TEST_POINT_TYPE, G_OBJECT(test_point_new(x, label, tags)));
}

gboolean test_layout_is_registered(GType type, guint class_size, guint instance_size) {
  GTypeQuery query;
  g_type_query(type, &query);
  // g_type_query sets type to 0 for an invalid type and leaves the sizes unfilled, so this
  // comparison must come before the other two.
  return query.type == type && query.class_size == class_size &&
         query.instance_size == instance_size;
}

gboolean test_public_layouts_are_registered(void) {
  return test_layout_is_registered(fl_message_codec_get_type(), sizeof(FlMessageCodecClass),
                                   sizeof(FlMessageCodec)) &&
         test_layout_is_registered(fl_standard_message_codec_get_type(),
                                   sizeof(FlStandardMessageCodecClass),
                                   sizeof(FlStandardMessageCodec)) &&
         test_layout_is_registered(fl_method_codec_get_type(), sizeof(FlMethodCodecClass),
                                   sizeof(FlMethodCodec)) &&
         test_layout_is_registered(fl_method_response_get_type(), sizeof(FlMethodResponseClass),
                                   sizeof(FlMethodResponse));
}
