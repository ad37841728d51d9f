// FlJsonMethodCodec: method calls and answers as JSON text. A call is the object
// {"method": name, "args": args}; a success answer is [result], an error answer
// [code, message, details]; an empty answer means not implemented.
//
// Threading: no state; any thread.
#ifndef FLUTTER_LINUX_FL_JSON_METHOD_CODEC_H_
#define FLUTTER_LINUX_FL_JSON_METHOD_CODEC_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "Include <flutter_linux/flutter_linux.h> instead of this header."
#endif

#include <gmodule.h>

#include "fl_method_codec.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlJsonMethodCodec, fl_json_method_codec, FL, JSON_METHOD_CODEC,
                     FlMethodCodec)

// A new codec; release with g_object_unref.
G_MODULE_EXPORT FlJsonMethodCodec* fl_json_method_codec_new(void);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_JSON_METHOD_CODEC_H_
