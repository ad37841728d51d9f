// FlMethodCodec: the base class of codecs for method calls and their answers. It has no
// functions of its own: channels call the five class slots, so a codec subclassed outside
// this library works on every channel.
//
// Threading: our codecs hold no mutable state; any thread may use them.
#ifndef FLUTTER_LINUX_FL_METHOD_CODEC_H_
#define FLUTTER_LINUX_FL_METHOD_CODEC_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "Include <flutter_linux/flutter_linux.h> instead of this header."
#endif

#include <glib-object.h>
#include <gmodule.h>

#include "fl_method_response.h"
#include "fl_value.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_DERIVABLE_TYPE(FlMethodCodec, fl_method_codec, FL, METHOD_CODEC, GObject)

// The slot order is fixed: subclasses compiled elsewhere fill them by offset. Every slot
// returns new data, or NULL / FALSE with `error` set.
struct _FlMethodCodecClass {
  GObjectClass parent_class;

  // A call of `name` with `args` (NULL: the null value).
  GBytes* (*encode_method_call)(FlMethodCodec* codec, const gchar* name, FlValue* args,
                                GError** error);

  // Splits a call into a new name (g_free) and new arguments (fl_value_unref; NULL when
  // the call has none).
  gboolean (*decode_method_call)(FlMethodCodec* codec, GBytes* message, gchar** name,
                                 FlValue** args, GError** error);

  // A success answer carrying `result` (NULL: the null value).
  GBytes* (*encode_success_envelope)(FlMethodCodec* codec, FlValue* result, GError** error);

  // An error answer; `message` and `details` may be NULL.
  GBytes* (*encode_error_envelope)(FlMethodCodec* codec, const gchar* code,
                                   const gchar* message, FlValue* details, GError** error);

  // A new response decoded from an answer; an empty answer is not implemented.
  FlMethodResponse* (*decode_response)(FlMethodCodec* codec, GBytes* message, GError** error);
};

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_METHOD_CODEC_H_
