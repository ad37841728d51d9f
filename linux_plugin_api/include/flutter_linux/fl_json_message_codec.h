// FlJsonMessageCodec: a message codec for JSON text in UTF-8. Objects decode to MAPs with
// STRING keys, arrays to LISTs, whole numbers that fit 64 bits to INTs and other numbers
// to FLOATs. Encoding writes NULL, BOOL, INT, FLOAT (finite), STRING, LIST, MAP (STRING
// keys only) and the typed lists (as arrays); other values fail with
// FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE.
//
// Threading: no state; any thread.
#ifndef FLUTTER_LINUX_FL_JSON_MESSAGE_CODEC_H_
#define FLUTTER_LINUX_FL_JSON_MESSAGE_CODEC_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "Include <flutter_linux/flutter_linux.h> instead of this header."
#endif

#include <gmodule.h>

#include "fl_message_codec.h"

G_BEGIN_DECLS

#define FL_JSON_MESSAGE_CODEC_ERROR fl_json_message_codec_error_quark()

typedef enum {
  FL_JSON_MESSAGE_CODEC_ERROR_INVALID_UTF8,
  FL_JSON_MESSAGE_CODEC_ERROR_INVALID_JSON,
  FL_JSON_MESSAGE_CODEC_ERROR_INVALID_OBJECT_KEY_TYPE,
} FlJsonMessageCodecError;

G_MODULE_EXPORT GQuark fl_json_message_codec_error_quark(void) G_GNUC_CONST;

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlJsonMessageCodec, fl_json_message_codec, FL, JSON_CODEC, FlMessageCodec)

// A new codec; release with g_object_unref.
G_MODULE_EXPORT FlJsonMessageCodec* fl_json_message_codec_new(void);

// The JSON text of `value` (NULL: null), to be freed with g_free; or NULL with `error` set.
G_MODULE_EXPORT gchar* fl_json_message_codec_encode(FlJsonMessageCodec* codec, FlValue* value,
                                                    GError** error);

// A new value parsed from the whole of `text`, or NULL with an
// FL_JSON_MESSAGE_CODEC_ERROR set.
G_MODULE_EXPORT FlValue* fl_json_message_codec_decode(FlJsonMessageCodec* codec,
                                                      const gchar* text, GError** error);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_JSON_MESSAGE_CODEC_H_
