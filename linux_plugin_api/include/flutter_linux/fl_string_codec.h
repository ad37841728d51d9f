// FlStringCodec: a message codec for one text. A STRING value is written as its UTF-8
// bytes; decoding gives a STRING of all the bytes, which must be valid UTF-8. Values of
// other types fail to encode with FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE.
//
// Threading: no state; any thread.
#ifndef FLUTTER_LINUX_FL_STRING_CODEC_H_
#define FLUTTER_LINUX_FL_STRING_CODEC_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "Include <flutter_linux/flutter_linux.h> instead of this header."
#endif

#include <gmodule.h>

#include "fl_message_codec.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlStringCodec, fl_string_codec, FL, STRING_CODEC, FlMessageCodec)

// A new codec; release with g_object_unref.
G_MODULE_EXPORT FlStringCodec* fl_string_codec_new(void);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_STRING_CODEC_H_
