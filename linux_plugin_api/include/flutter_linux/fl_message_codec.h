// FlMessageCodec: the base class of codecs that turn one FlValue into the bytes of a
// platform message and back. Subclasses fill the two class slots; callers go through the
// two functions below, which dispatch to them.
//
// Subclass contract: `encode_message` receives NULL for the null value and reports a value
// it cannot carry with FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE; `decode_message` fails with
// FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA on truncated input and with
// FL_MESSAGE_CODEC_ERROR_ADDITIONAL_DATA when bytes are left over.
//
// Threading: our codecs hold no mutable state; any thread may use them.
#ifndef FLUTTER_LINUX_FL_MESSAGE_CODEC_H_
#define FLUTTER_LINUX_FL_MESSAGE_CODEC_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "Include <flutter_linux/flutter_linux.h> instead of this header."
#endif

#include <glib-object.h>
#include <gmodule.h>

#include "fl_value.h"

G_BEGIN_DECLS

#define FL_MESSAGE_CODEC_ERROR fl_message_codec_error_quark()

typedef enum {
  FL_MESSAGE_CODEC_ERROR_FAILED,
  FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA,
  FL_MESSAGE_CODEC_ERROR_ADDITIONAL_DATA,
  FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE,
} FlMessageCodecError;

G_MODULE_EXPORT GQuark fl_message_codec_error_quark(void) G_GNUC_CONST;

G_MODULE_EXPORT
G_DECLARE_DERIVABLE_TYPE(FlMessageCodec, fl_message_codec, FL, MESSAGE_CODEC, GObject)

// The slot order is fixed: subclasses compiled elsewhere fill them by offset.
struct _FlMessageCodecClass {
  GObjectClass parent_class;

  // New bytes for `message` (NULL is the null value), or NULL and `error` set.
  GBytes* (*encode_message)(FlMessageCodec* codec, FlValue* message, GError** error);

  // A new value decoded from all of `message`, or NULL and `error` set.
  FlValue* (*decode_message)(FlMessageCodec* codec, GBytes* message, GError** error);
};

// Encodes `message` (NULL: the null value). Returns new bytes, or NULL with `error` set.
G_MODULE_EXPORT GBytes* fl_message_codec_encode_message(FlMessageCodec* codec, FlValue* message,
                                                        GError** error);

// Decodes the whole of `message`. Returns a new value, or NULL with `error` set.
G_MODULE_EXPORT FlValue* fl_message_codec_decode_message(FlMessageCodec* codec, GBytes* message,
                                                         GError** error);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_MESSAGE_CODEC_H_
