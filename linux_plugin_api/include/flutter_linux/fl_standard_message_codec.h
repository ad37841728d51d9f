// FlStandardMessageCodec: the standard binary message format. Each value is a type byte and
// a body; floats and numeric lists are padded to their element size counted from the first
// byte of the message. An empty message decodes as null.
//
// Subclasses add types of their own (type bytes 128 to 255) by overriding the two slots and
// chaining up for everything else; lists and maps read and write every element through the
// object's slots, so custom values may nest anywhere. `write_value` appends the type byte
// itself; `read_value_of_type` is called after the type byte has been consumed.
//
// Lists and maps nest at most 512 deep in either direction; deeper input fails rather than
// exhaust the stack.
//
// Threading: no mutable state; any thread.
#ifndef FLUTTER_LINUX_FL_STANDARD_MESSAGE_CODEC_H_
#define FLUTTER_LINUX_FL_STANDARD_MESSAGE_CODEC_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "Include <flutter_linux/flutter_linux.h> instead of this header."
#endif

#include <gmodule.h>
#include <stddef.h>
#include <stdint.h>

#include "fl_message_codec.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_DERIVABLE_TYPE(FlStandardMessageCodec, fl_standard_message_codec, FL,
                         STANDARD_MESSAGE_CODEC, FlMessageCodec)

// The slot order is fixed: subclasses compiled elsewhere fill them by offset.
struct _FlStandardMessageCodecClass {
  FlMessageCodecClass parent_class;

  // Appends the type byte and body of `value` (NULL: null) to `buffer`.
  gboolean (*write_value)(FlStandardMessageCodec* codec, GByteArray* buffer, FlValue* value,
                          GError** error);

  // Reads the body of a value whose type byte `type` is already consumed; `*offset` points
  // after it and is advanced past the body. A new value, or NULL with `error` set.
  FlValue* (*read_value_of_type)(FlStandardMessageCodec* codec, GBytes* buffer, size_t* offset,
                                 int type, GError** error);
};

// A new codec; release with g_object_unref.
G_MODULE_EXPORT FlStandardMessageCodec* fl_standard_message_codec_new(void);

// Appends `size` in the compact form: one byte below 254, else 254 and 16 bits, else 255
// and 32 bits.
G_MODULE_EXPORT void fl_standard_message_codec_write_size(FlStandardMessageCodec* codec,
                                                          GByteArray* buffer, uint32_t size);

// Reads a compact size at `*offset` and advances it; FALSE and
// FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA when the buffer ends first.
G_MODULE_EXPORT gboolean fl_standard_message_codec_read_size(FlStandardMessageCodec* codec,
                                                             GBytes* buffer, size_t* offset,
                                                             uint32_t* value, GError** error);

// Appends one whole value (NULL: null) through the `write_value` slot.
G_MODULE_EXPORT gboolean fl_standard_message_codec_write_value(FlStandardMessageCodec* codec,
                                                               GByteArray* buffer,
                                                               FlValue* value, GError** error);

// Reads one whole value at `*offset` (its type byte, then its body through the
// `read_value_of_type` slot) and advances `*offset`. A new value, or NULL with `error` set.
G_MODULE_EXPORT FlValue* fl_standard_message_codec_read_value(FlStandardMessageCodec* codec,
                                                              GBytes* buffer, size_t* offset,
                                                              GError** error);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_STANDARD_MESSAGE_CODEC_H_
