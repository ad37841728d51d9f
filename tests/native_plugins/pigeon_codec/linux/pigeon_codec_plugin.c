// A plugin whose messages are generated code's: a message codec subclassing the standard
// one with two custom types, and basic message channels that are dropped right after their
// handler is set.
//   129  Shade, an enum, carried as its INT index
//   130  Swatch, a data class {name: String, shade: Shade, tags: List}, carried as a LIST
// "dev.flutter.pigeon.pigeon_codec.PaletteApi.lighten" takes [Swatch] and answers
// [Swatch] with the next lighter shade and the tag "lightened" appended; a request that is
// not a one-element list of a Swatch answers [code, message, details].
// Each lightened Swatch is also sent to the application's listener,
// "dev.flutter.pigeon.pigeon_codec.PaletteListener.lightened", as [Swatch]; its answer is
// printed.
// The method channel "pigeon_codec/method", through the same codec: any call answers the
// list of every Shade.
#include "include/pigeon_codec/pigeon_codec_plugin.h"

#include <stdio.h>

// These numbers travel as the INT inside custom value 129, so renumbering changes what the other
// side reads. lighten_cb steps to the next shade by adding 1 and shades_cb counts from SHADE_DARK
// to SHADE_LIGHT, so the values must stay consecutive.
typedef enum { SHADE_DARK = 0, SHADE_MEDIUM = 1, SHADE_LIGHT = 2 } Shade;

// The data class, as generated code declares it.
G_DECLARE_FINAL_TYPE(PaletteSwatch, palette_swatch, PALETTE, SWATCH, GObject)

struct _PaletteSwatch {
  GObject parent_instance;
  // An own copy, freed in dispose.
  gchar* name;
  Shade shade;
  // Shared by reference, not copied: a later change to this list would show in whatever else holds
  // it, which is why lighten_cb builds a new list.
  FlValue* tags;
};

G_DEFINE_TYPE(PaletteSwatch, palette_swatch, G_TYPE_OBJECT)

static void palette_swatch_dispose(GObject* object) {
  // GObject may run dispose more than once. g_clear_pointer sets each field to NULL as it releases
  // it, so a second run finds nothing to free. Chaining up comes last, once the own fields are
  // gone.
  PaletteSwatch* self = PALETTE_SWATCH(object);
  g_clear_pointer(&self->name, g_free);
  g_clear_pointer(&self->tags, fl_value_unref);
  G_OBJECT_CLASS(palette_swatch_parent_class)->dispose(object);
}

static void palette_swatch_class_init(PaletteSwatchClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = palette_swatch_dispose;
}

// Empty, but G_DEFINE_TYPE needs it. GObject zeroes the instance, so name and tags start as NULL
// until palette_swatch_new fills them.
static void palette_swatch_init(PaletteSwatch* self) {}

// The caller owns the returned object. The name is copied and tags gains a reference, so the
// caller may release its own arguments afterwards.
static PaletteSwatch* palette_swatch_new(const gchar* name, Shade shade, FlValue* tags) {
  PaletteSwatch* self = PALETTE_SWATCH(g_object_new(palette_swatch_get_type(), NULL));
  self->name = g_strdup(name);
  self->shade = shade;
  self->tags = fl_value_ref(tags);
  return self;
}

// The codec, as generated code declares it.
G_DECLARE_FINAL_TYPE(PaletteMessageCodec, palette_message_codec, PALETTE, MESSAGE_CODEC,
                     FlStandardMessageCodec)

struct _PaletteMessageCodec {
  FlStandardMessageCodec parent_instance;
};

G_DEFINE_TYPE(PaletteMessageCodec, palette_message_codec, fl_standard_message_codec_get_type())

static gboolean write_shade(FlStandardMessageCodec* codec, GByteArray* buffer, FlValue* value,
                            GError** error) {
  // The type byte comes first, because the reader picks read_shade by it. SHADE_MEDIUM becomes the
  // byte 129 followed by the standard encoding of the integer 1.
  uint8_t type = 129;
  g_byte_array_append(buffer, &type, sizeof(uint8_t));
  // The custom value's payload is itself an FlValue, the INT index. Writing it comes back through
  // palette_message_codec_write_value, which passes it to the parent class because it is not
  // custom.
  return fl_standard_message_codec_write_value(codec, buffer,
                                               (FlValue*)fl_value_get_custom_value(value), error);
}

// Writes the byte 130 and then a list of name, shade and tags. read_swatch takes the fields by
// position, so both functions must keep the same order and the same count of three.
static gboolean write_swatch(FlStandardMessageCodec* codec, GByteArray* buffer,
                             PaletteSwatch* swatch, GError** error) {
  uint8_t type = 130;
  g_byte_array_append(buffer, &type, sizeof(uint8_t));
  g_autoptr(FlValue) fields = fl_value_new_list();
  fl_value_append_take(fields, fl_value_new_string(swatch->name));
  // The shade is wrapped as custom type 129 again, so that writing the list leads to write_shade;
  // a bare INT here would fail the type check in read_swatch. The unref function lets the wrapper
  // release the INT it holds.
  fl_value_append_take(fields, fl_value_new_custom(129, fl_value_new_int(swatch->shade),
                                                   (GDestroyNotify)fl_value_unref));
  // The plain append adds a reference, because the swatch keeps its own to tags. The _take calls
  // above hand over values made on the spot.
  fl_value_append(fields, swatch->tags);
  return fl_standard_message_codec_write_value(codec, buffer, fields, error);
}

static gboolean palette_message_codec_write_value(FlStandardMessageCodec* codec,
                                                  GByteArray* buffer, FlValue* value,
                                                  GError** error) {
  // Values nested in lists pass through here too, which is how the shade inside a swatch's field
  // list gets its own type byte. Custom types other than 129 and 130 leave the switch and go to
  // the parent class.
  if (fl_value_get_type(value) == FL_VALUE_TYPE_CUSTOM) {
    switch (fl_value_get_custom_type(value)) {
      case 129:
        return write_shade(codec, buffer, value, error);
      case 130:
        return write_swatch(codec, buffer,
                            PALETTE_SWATCH(fl_value_get_custom_value_object(value)), error);
    }
  }
  return FL_STANDARD_MESSAGE_CODEC_CLASS(palette_message_codec_parent_class)
      ->write_value(codec, buffer, value, error);
}

static FlValue* read_shade(FlStandardMessageCodec* codec, GBytes* buffer, size_t* offset,
                           GError** error) {
  // The type byte has been consumed already, so offset stands at the index. Reading the value
  // moves offset on past it.
  FlValue* index = fl_standard_message_codec_read_value(codec, buffer, offset, error);
  if (index == NULL) return NULL;
  // The new custom value takes over the reference to index and drops it through the given unref
  // function, so nothing is released here.
  return fl_value_new_custom(129, index, (GDestroyNotify)fl_value_unref);
}

static FlValue* read_swatch(FlStandardMessageCodec* codec, GBytes* buffer, size_t* offset,
                            GError** error) {
  // Reads the whole field list in one call; the shade in it comes back through read_shade. The
  // list is released on return, on failure as well as on success.
  g_autoptr(FlValue) fields = fl_standard_message_codec_read_value(codec, buffer, offset, error);
  if (fields == NULL) return NULL;
  // The length is tested before the elements are looked at, so a list of another size is refused
  // without reaching past its end.
  if (fl_value_get_type(fields) != FL_VALUE_TYPE_LIST || fl_value_get_length(fields) != 3 ||
      fl_value_get_type(fl_value_get_list_value(fields, 0)) != FL_VALUE_TYPE_STRING ||
      fl_value_get_type(fl_value_get_list_value(fields, 1)) != FL_VALUE_TYPE_CUSTOM ||
      fl_value_get_type(fl_value_get_list_value(fields, 2)) != FL_VALUE_TYPE_LIST) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "Failed to decode Swatch");
    return NULL;
  }
  FlValue* shade = (FlValue*)fl_value_get_custom_value(fl_value_get_list_value(fields, 1));
  // The new swatch has its own copy of the name and its own reference to tags, so it outlives
  // fields.
  g_autoptr(PaletteSwatch) swatch =
      palette_swatch_new(fl_value_get_string(fl_value_get_list_value(fields, 0)),
                         (Shade)fl_value_get_int(shade), fl_value_get_list_value(fields, 2));
  // The value takes its own reference to the object; the local one ends with g_autoptr.
  return fl_value_new_custom_object(130, G_OBJECT(swatch));
}

static FlValue* palette_message_codec_read_value_of_type(FlStandardMessageCodec* codec,
                                                         GBytes* buffer, size_t* offset,
                                                         int type, GError** error) {
  // Called with the type byte already read. What is not one of the two custom types is left to the
  // standard codec.
  switch (type) {
    case 129:
      return read_shade(codec, buffer, offset, error);
    case 130:
      return read_swatch(codec, buffer, offset, error);
    default:
      return FL_STANDARD_MESSAGE_CODEC_CLASS(palette_message_codec_parent_class)
          ->read_value_of_type(codec, buffer, offset, type, error);
  }
}

static void palette_message_codec_class_init(PaletteMessageCodecClass* klass) {
  // Only the two per-value hooks are replaced. Whole-message encoding and decoding stay with the
  // parent class and reach the custom types through these hooks.
  FL_STANDARD_MESSAGE_CODEC_CLASS(klass)->write_value = palette_message_codec_write_value;
  FL_STANDARD_MESSAGE_CODEC_CLASS(klass)->read_value_of_type =
      palette_message_codec_read_value_of_type;
}

static void palette_message_codec_init(PaletteMessageCodec* self) {}

static PaletteMessageCodec* palette_message_codec_new() {
  return (PaletteMessageCodec*)g_object_new(palette_message_codec_get_type(), NULL);
}

// Builds the three-element failure answer. Success is a list of one, so the length alone tells the
// two apart. The caller owns the list.
static FlValue* error_reply(const gchar* code, const gchar* message) {
  FlValue* reply = fl_value_new_list();
  fl_value_append_take(reply, fl_value_new_string(code));
  fl_value_append_take(reply, fl_value_new_string(message));
  fl_value_append_take(reply, fl_value_new_null());
  return reply;
}

// Runs later, once the answer or a failure arrives, with the listener channel as its source
// object. A NULL answer means error is set, and its message is printed instead.
static void listener_answered(GObject* object, GAsyncResult* result, gpointer user_data) {
  g_autoptr(GError) error = NULL;
  g_autoptr(FlValue) answer =
      fl_basic_message_channel_send_finish(FL_BASIC_MESSAGE_CHANNEL(object), result, &error);
  g_autofree gchar* text = answer != NULL ? fl_value_to_string(answer) : NULL;
  printf("pigeon_codec: listener answered %s\n", text != NULL ? text : error->message);
  // Output to a pipe is usually held back in a buffer; flushing makes the line visible at once.
  fflush(stdout);
}

static void tell_listener(FlBasicMessageChannel* channel, FlValue* swatch) {
  g_autoptr(FlValue) message = fl_value_new_list();
  // Adds a reference, since the swatch value still belongs to the reply that lighten_cb is about
  // to send.
  fl_value_append(message, swatch);
  g_autoptr(PaletteMessageCodec) codec = palette_message_codec_new();
  // Relies on the registration function having stored "messenger" on the lighten channel under
  // exactly this key. The local reference to the new channel ends here although the answer is
  // still to come.
  g_autoptr(FlBasicMessageChannel) listener = fl_basic_message_channel_new(
      (FlBinaryMessenger*)g_object_get_data(G_OBJECT(channel), "messenger"),
      "dev.flutter.pigeon.pigeon_codec.PaletteListener.lightened", FL_MESSAGE_CODEC(codec));
  fl_basic_message_channel_send(listener, message, NULL, listener_answered, NULL);
}

static void lighten_cb(FlBasicMessageChannel* channel, FlValue* message,
                       FlBasicMessageChannelResponseHandle* response_handle, gpointer user_data) {
  g_autoptr(FlValue) reply = NULL;
  // arg is borrowed from message, so it is not released. It stays NULL for a message of any other
  // shape, which the next test turns into an error reply.
  FlValue* arg = fl_value_get_type(message) == FL_VALUE_TYPE_LIST &&
                         fl_value_get_length(message) == 1
                     ? fl_value_get_list_value(message, 0)
                     : NULL;
  // The order matters: the custom type may be asked for only once the value is known to be custom,
  // and the object only once the type is 130.
  if (arg == NULL || fl_value_get_type(arg) != FL_VALUE_TYPE_CUSTOM ||
      fl_value_get_custom_type(arg) != 130 ||
      !PALETTE_IS_SWATCH(fl_value_get_custom_value_object(arg))) {
    reply = error_reply("argument", "expected [Swatch]");
  } else {
    PaletteSwatch* swatch = PALETTE_SWATCH(fl_value_get_custom_value_object(arg));
    // The tags are gathered in a new list so the request's swatch stays as it was. The elements
    // themselves are shared by reference.
    g_autoptr(FlValue) tags = fl_value_new_list();
    for (size_t i = 0; i < fl_value_get_length(swatch->tags); ++i) {
      fl_value_append(tags, fl_value_get_list_value(swatch->tags, i));
    }
    fl_value_append_take(tags, fl_value_new_string("lightened"));
    // Stops at the lightest: SHADE_DARK (0) becomes 1, SHADE_MEDIUM (1) becomes 2, and SHADE_LIGHT
    // stays 2.
    Shade lighter = swatch->shade < SHADE_LIGHT ? swatch->shade + 1 : SHADE_LIGHT;
    g_autoptr(PaletteSwatch) result = palette_swatch_new(swatch->name, lighter, tags);
    reply = fl_value_new_list();
    fl_value_append_take(reply, fl_value_new_custom_object(130, G_OBJECT(result)));
    // Sends the very value that the reply holds, before the reply itself goes out below.
    tell_listener(channel, fl_value_get_list_value(reply, 0));
  }
  g_autoptr(GError) error = NULL;
  if (!fl_basic_message_channel_respond(channel, response_handle, reply, &error)) {
    printf("pigeon_codec: cannot answer: %s\n", error->message);
    fflush(stdout);
  }
}

static void shades_cb(FlMethodChannel* channel, FlMethodCall* method_call, gpointer user_data) {
  g_autoptr(FlValue) shades = fl_value_new_list();
  for (int shade = SHADE_DARK; shade <= SHADE_LIGHT; ++shade) {
    // Wrapped as type 129 so that the codec sends a Shade; a plain INT would arrive as a number.
    fl_value_append_take(shades, fl_value_new_custom(129, fl_value_new_int(shade),
                                                     (GDestroyNotify)fl_value_unref));
  }
  fl_method_call_respond_success(method_call, shades, NULL);
}

void pigeon_codec_plugin_register_with_registrar(FlPluginRegistrar* registrar) {
  FlBinaryMessenger* messenger = fl_plugin_registrar_get_messenger(registrar);
  // One codec serves both channels: directly for the messages of lighten, and inside the method
  // codec for calls and their results.
  g_autoptr(PaletteMessageCodec) codec = palette_message_codec_new();
  g_autoptr(FlBasicMessageChannel) lighten = fl_basic_message_channel_new(
      messenger, "dev.flutter.pigeon.pigeon_codec.PaletteApi.lighten", FL_MESSAGE_CODEC(codec));
  // Stored without a reference, as the messenger is lent by the registrar. tell_listener reads it
  // back from the channel that lighten_cb receives.
  g_object_set_data(G_OBJECT(lighten), "messenger", messenger);
  fl_basic_message_channel_set_message_handler(lighten, lighten_cb, NULL, NULL);

  g_autoptr(FlStandardMethodCodec) method_codec =
      fl_standard_method_codec_new_with_message_codec(FL_STANDARD_MESSAGE_CODEC(codec));
  // Both local channel references end with this function, so the handlers set here have to go on
  // without the plugin holding their channels.
  g_autoptr(FlMethodChannel) shades =
      fl_method_channel_new(messenger, "pigeon_codec/method", FL_METHOD_CODEC(method_codec));
  fl_method_channel_set_method_call_handler(shades, shades_cb, NULL, NULL);
}
