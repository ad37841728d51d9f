// FlStandardMethodCodec: method calls and answers in the standard binary format. A call is
// the name (a STRING value) then the arguments; a success answer is the byte 0 then the
// result; an error answer the byte 1 then code, message and details; an empty answer means
// not implemented. Every value goes through the codec's standard message codec, which may
// be a subclass with custom types.
//
// Threading: no mutable state; any thread.
#ifndef FLUTTER_LINUX_FL_STANDARD_METHOD_CODEC_H_
#define FLUTTER_LINUX_FL_STANDARD_METHOD_CODEC_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "Include <flutter_linux/flutter_linux.h> instead of this header."
#endif

#include <gmodule.h>

#include "fl_method_codec.h"
#include "fl_standard_message_codec.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlStandardMethodCodec, fl_standard_method_codec, FL, STANDARD_METHOD_CODEC,
                     FlMethodCodec)

// A new codec over a fresh FlStandardMessageCodec; release with g_object_unref.
G_MODULE_EXPORT FlStandardMethodCodec* fl_standard_method_codec_new(void);

// A new codec whose values go through `message_codec`, which it keeps a reference to.
G_MODULE_EXPORT FlStandardMethodCodec* fl_standard_method_codec_new_with_message_codec(
    FlStandardMessageCodec* message_codec);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_STANDARD_METHOD_CODEC_H_
