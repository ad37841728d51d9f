// FlBinaryCodec: a message codec for raw bytes. A UINT8_LIST value is the message's bytes
// as they are; decoding gives a UINT8_LIST of all the bytes. Values of other types fail to
// encode with FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE.
//
// Threading: no state; any thread.
#ifndef FLUTTER_LINUX_FL_BINARY_CODEC_H_
#define FLUTTER_LINUX_FL_BINARY_CODEC_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "Include <flutter_linux/flutter_linux.h> instead of this header."
#endif

#include <gmodule.h>

#include "fl_message_codec.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlBinaryCodec, fl_binary_codec, FL, BINARY_CODEC, FlMessageCodec)

// A new codec; release with g_object_unref.
G_MODULE_EXPORT FlBinaryCodec* fl_binary_codec_new(void);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_BINARY_CODEC_H_
