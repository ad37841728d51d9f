#include "flutter_linux/fl_standard_message_codec.h"

#include <cstring>

#include "fl_value_private.h"
#include "plugin/standard_message_codec.h"

namespace {

// Type bytes of the format.
enum : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

// The same bound as the host's own codec: deep enough for any real message, shallow
// enough that hostile input cannot exhaust the stack.
constexpr int kMaxNestingDepth = ferrowind::plugin::StandardMessageCodec::kMaxNestingDepth;

// Lists and maps entered on this thread and not yet finished, in either direction. The
// slots' signatures are fixed, so the depth cannot travel as an argument through a
// subclass; subclasses reach nested values only through fl_standard_message_codec_*_value,
// which lands in the list and map code below.
thread_local int nesting_depth = 0;

class NestingScope {
 public:
  NestingScope() { nesting_depth++; }
  ~NestingScope() { nesting_depth--; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;

  bool too_deep() const { return nesting_depth > kMaxNestingDepth; }
};

void set_too_deep(GError** error) {
  g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
              "lists and maps nested deeper than %d", kMaxNestingDepth);
}

void append_padding(GByteArray* buffer, guint alignment) {
  static const uint8_t zeros[8] = {};
  guint remainder = buffer->len % alignment;
  if (remainder != 0) g_byte_array_append(buffer, zeros, alignment - remainder);
}

template <typename T>
void append_number(GByteArray* buffer, T value) {
  uint8_t bytes[sizeof(T)];
  memcpy(bytes, &value, sizeof(T));
  g_byte_array_append(buffer, bytes, sizeof(T));
}

bool check_size(size_t size, GError** error) {
  if (size > G_MAXUINT32) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "%zu elements are more than the format can hold", size);
    return false;
  }
  return true;
}

// Size, padding and elements of a numeric list in one block.
bool write_typed_list(FlStandardMessageCodec* codec, GByteArray* buffer, uint8_t type,
                      FlValue* value, size_t element, guint alignment, gconstpointer data,
                      GError** error) {
  size_t length = fl_value_get_length(value);
  if (!check_size(length, error)) return false;
  g_byte_array_append(buffer, &type, 1);
  fl_standard_message_codec_write_size(codec, buffer, static_cast<uint32_t>(length));
  if (alignment > 1) append_padding(buffer, alignment);
  g_byte_array_append(buffer, static_cast<const uint8_t*>(data), length * element);
  return true;
}

gboolean write_value_default(FlStandardMessageCodec* codec, GByteArray* buffer, FlValue* value,
                             GError** error) {
  if (value == nullptr) {
    const uint8_t type = kNull;
    g_byte_array_append(buffer, &type, 1);
    return TRUE;
  }
  switch (fl_value_get_type(value)) {
    case FL_VALUE_TYPE_NULL: {
      const uint8_t type = kNull;
      g_byte_array_append(buffer, &type, 1);
      return TRUE;
    }
    case FL_VALUE_TYPE_BOOL: {
      const uint8_t type = fl_value_get_bool(value) ? kTrue : kFalse;
      g_byte_array_append(buffer, &type, 1);
      return TRUE;
    }
    case FL_VALUE_TYPE_INT: {
      int64_t number = fl_value_get_int(value);
      if (number >= G_MININT32 && number <= G_MAXINT32) {
        const uint8_t type = kInt32;
        g_byte_array_append(buffer, &type, 1);
        append_number(buffer, static_cast<int32_t>(number));
      } else {
        const uint8_t type = kInt64;
        g_byte_array_append(buffer, &type, 1);
        append_number(buffer, number);
      }
      return TRUE;
    }
    case FL_VALUE_TYPE_FLOAT: {
      const uint8_t type = kFloat64;
      g_byte_array_append(buffer, &type, 1);
      append_padding(buffer, 8);
      append_number(buffer, fl_value_get_float(value));
      return TRUE;
    }
    case FL_VALUE_TYPE_STRING: {
      const gchar* text = fl_value_get_string(value);
      size_t length = strlen(text);
      if (!check_size(length, error)) return FALSE;
      const uint8_t type = kString;
      g_byte_array_append(buffer, &type, 1);
      fl_standard_message_codec_write_size(codec, buffer, static_cast<uint32_t>(length));
      g_byte_array_append(buffer, reinterpret_cast<const uint8_t*>(text), length);
      return TRUE;
    }
    case FL_VALUE_TYPE_UINT8_LIST:
      return write_typed_list(codec, buffer, kUint8List, value, 1, 1,
                              fl_value_get_uint8_list(value), error);
    case FL_VALUE_TYPE_INT32_LIST:
      return write_typed_list(codec, buffer, kInt32List, value, 4, 4,
                              fl_value_get_int32_list(value), error);
    case FL_VALUE_TYPE_INT64_LIST:
      return write_typed_list(codec, buffer, kInt64List, value, 8, 8,
                              fl_value_get_int64_list(value), error);
    case FL_VALUE_TYPE_FLOAT_LIST:
      return write_typed_list(codec, buffer, kFloat64List, value, 8, 8,
                              fl_value_get_float_list(value), error);
    case FL_VALUE_TYPE_FLOAT32_LIST:
      return write_typed_list(codec, buffer, kFloat32List, value, 4, 4,
                              fl_value_get_float32_list(value), error);
    case FL_VALUE_TYPE_LIST:
    case FL_VALUE_TYPE_MAP: {
      NestingScope scope;
      if (scope.too_deep()) {
        set_too_deep(error);
        return FALSE;
      }
      const bool is_map = fl_value_get_type(value) == FL_VALUE_TYPE_MAP;
      size_t length = fl_value_get_length(value);
      if (!check_size(length, error)) return FALSE;
      const uint8_t type = is_map ? kMap : kList;
      g_byte_array_append(buffer, &type, 1);
      fl_standard_message_codec_write_size(codec, buffer, static_cast<uint32_t>(length));
      // Through the object's slot, so that a subclass writes the custom values nested here.
      for (size_t i = 0; i < length; i++) {
        if (is_map) {
          if (!fl_standard_message_codec_write_value(codec, buffer,
                                                     fl_value_get_map_key(value, i), error) ||
              !fl_standard_message_codec_write_value(codec, buffer,
                                                     fl_value_get_map_value(value, i), error)) {
            return FALSE;
          }
        } else if (!fl_standard_message_codec_write_value(
                       codec, buffer, fl_value_get_list_value(value, i), error)) {
          return FALSE;
        }
      }
      return TRUE;
    }
    case FL_VALUE_TYPE_CUSTOM:
      // Plugins match on this exact text.
      g_set_error_literal(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE,
                          "Custom value not implemented");
      return FALSE;
  }
  g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE,
              "value of unknown type %d", fl_value_get_type(value));
  return FALSE;
}

void set_out_of_data(GError** error, size_t wanted, size_t left) {
  g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA,
              "message ends early: %zu bytes wanted, %zu left", wanted, left);
}

// The bytes of `buffer` from `*offset` on, checked to hold at least `wanted` of them.
const uint8_t* take(GBytes* buffer, size_t* offset, size_t wanted, GError** error) {
  gsize size = 0;
  const uint8_t* data = static_cast<const uint8_t*>(g_bytes_get_data(buffer, &size));
  size_t left = *offset <= size ? size - *offset : 0;
  if (wanted > left) {
    set_out_of_data(error, wanted, left);
    return nullptr;
  }
  const uint8_t* at = data + *offset;
  *offset += wanted;
  return at;
}

template <typename T>
bool read_number(GBytes* buffer, size_t* offset, T* value, GError** error) {
  const uint8_t* at = take(buffer, offset, sizeof(T), error);
  if (at == nullptr) return false;
  memcpy(value, at, sizeof(T));
  return true;
}

// Skips the padding before an element of `alignment` bytes; padding counts from the
// buffer's first byte.
bool skip_padding(GBytes* buffer, size_t* offset, size_t alignment, GError** error) {
  size_t remainder = *offset % alignment;
  if (remainder == 0) return true;
  return take(buffer, offset, alignment - remainder, error) != nullptr;
}

FlValue* read_typed_list(FlStandardMessageCodec* codec, GBytes* buffer, size_t* offset,
                         FlValueType type, size_t element, GError** error) {
  uint32_t length = 0;
  if (!fl_standard_message_codec_read_size(codec, buffer, offset, &length, error)) {
    return nullptr;
  }
  if (element > 1 && !skip_padding(buffer, offset, element, error)) return nullptr;
  // The multiplication cannot overflow: 2^32 elements of at most 8 bytes fit in size_t.
  const uint8_t* data = take(buffer, offset, size_t{length} * element, error);
  if (data == nullptr) return nullptr;
  return fl_value_new_typed_list_from_data(type, data, length);
}

FlValue* read_value_of_type_default(FlStandardMessageCodec* codec, GBytes* buffer,
                                    size_t* offset, int type, GError** error) {
  switch (type) {
    case kNull:
      return fl_value_new_null();
    case kTrue:
      return fl_value_new_bool(true);
    case kFalse:
      return fl_value_new_bool(false);
    case kInt32: {
      int32_t number = 0;
      if (!read_number(buffer, offset, &number, error)) return nullptr;
      return fl_value_new_int(number);
    }
    case kInt64: {
      int64_t number = 0;
      if (!read_number(buffer, offset, &number, error)) return nullptr;
      return fl_value_new_int(number);
    }
    case kFloat64: {
      double number = 0;
      if (!skip_padding(buffer, offset, 8, error) || !read_number(buffer, offset, &number, error)) {
        return nullptr;
      }
      return fl_value_new_float(number);
    }
    case kString: {
      uint32_t length = 0;
      if (!fl_standard_message_codec_read_size(codec, buffer, offset, &length, error)) {
        return nullptr;
      }
      const uint8_t* text = take(buffer, offset, length, error);
      if (text == nullptr) return nullptr;
      return fl_value_new_string_sized(reinterpret_cast<const gchar*>(text), length);
    }
    case kUint8List:
      return read_typed_list(codec, buffer, offset, FL_VALUE_TYPE_UINT8_LIST, 1, error);
    case kInt32List:
      return read_typed_list(codec, buffer, offset, FL_VALUE_TYPE_INT32_LIST, 4, error);
    case kInt64List:
      return read_typed_list(codec, buffer, offset, FL_VALUE_TYPE_INT64_LIST, 8, error);
    case kFloat64List:
      return read_typed_list(codec, buffer, offset, FL_VALUE_TYPE_FLOAT_LIST, 8, error);
    case kFloat32List:
      return read_typed_list(codec, buffer, offset, FL_VALUE_TYPE_FLOAT32_LIST, 4, error);
    case kList:
    case kMap: {
      NestingScope scope;
      if (scope.too_deep()) {
        set_too_deep(error);
        return nullptr;
      }
      uint32_t length = 0;
      if (!fl_standard_message_codec_read_size(codec, buffer, offset, &length, error)) {
        return nullptr;
      }
      // No storage is reserved for `length` up front: a forged count costs nothing until
      // the elements are really there.
      g_autoptr(FlValue) container = type == kMap ? fl_value_new_map() : fl_value_new_list();
      for (uint32_t i = 0; i < length; i++) {
        // Through the object's slot, so that a subclass reads the custom values nested here.
        FlValue* child = fl_standard_message_codec_read_value(codec, buffer, offset, error);
        if (child == nullptr) return nullptr;
        if (type == kList) {
          fl_value_append_take(container, child);
          continue;
        }
        FlValue* child_value = fl_standard_message_codec_read_value(codec, buffer, offset, error);
        if (child_value == nullptr) {
          fl_value_unref(child);
          return nullptr;
        }
        fl_value_map_append_take(container, child, child_value);
      }
      // One entry per key, the later value winning, as the framework's own decoder builds
      // the map: a plugin never sees two equal keys.
      if (type == kMap) fl_value_map_merge_repeated_keys(container);
      return static_cast<FlValue*>(g_steal_pointer(&container));
    }
    default:
      g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE,
                  "unknown type byte %d", type);
      return nullptr;
  }
}

}  // namespace

G_DEFINE_TYPE(FlStandardMessageCodec, fl_standard_message_codec, fl_message_codec_get_type())

static GBytes* fl_standard_message_codec_encode_message(FlMessageCodec* codec, FlValue* message,
                                                        GError** error) {
  g_autoptr(GByteArray) buffer = g_byte_array_new();
  if (!fl_standard_message_codec_write_value(FL_STANDARD_MESSAGE_CODEC(codec), buffer, message,
                                             error)) {
    return nullptr;
  }
  return g_byte_array_free_to_bytes(static_cast<GByteArray*>(g_steal_pointer(&buffer)));
}

static FlValue* fl_standard_message_codec_decode_message(FlMessageCodec* codec, GBytes* message,
                                                         GError** error) {
  // The framework sends nothing at all for a top-level null.
  gsize size = g_bytes_get_size(message);
  if (size == 0) return fl_value_new_null();
  size_t offset = 0;
  g_autoptr(FlValue) value =
      fl_standard_message_codec_read_value(FL_STANDARD_MESSAGE_CODEC(codec), message, &offset,
                                           error);
  if (value == nullptr) return nullptr;
  if (offset != size) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_ADDITIONAL_DATA,
                "%zu bytes left after the value", size - offset);
    return nullptr;
  }
  return static_cast<FlValue*>(g_steal_pointer(&value));
}

static void fl_standard_message_codec_class_init(FlStandardMessageCodecClass* klass) {
  FL_MESSAGE_CODEC_CLASS(klass)->encode_message = fl_standard_message_codec_encode_message;
  FL_MESSAGE_CODEC_CLASS(klass)->decode_message = fl_standard_message_codec_decode_message;
  // Filled so that subclasses can chain up for every type they do not handle.
  klass->write_value = write_value_default;
  klass->read_value_of_type = read_value_of_type_default;
}

static void fl_standard_message_codec_init(FlStandardMessageCodec*) {}

FlStandardMessageCodec* fl_standard_message_codec_new(void) {
  return FL_STANDARD_MESSAGE_CODEC(g_object_new(fl_standard_message_codec_get_type(), nullptr));
}

void fl_standard_message_codec_write_size(FlStandardMessageCodec* codec, GByteArray* buffer,
                                          uint32_t size) {
  g_return_if_fail(FL_IS_STANDARD_MESSAGE_CODEC(codec));
  g_return_if_fail(buffer != nullptr);
  if (size < 254) {
    const uint8_t byte = static_cast<uint8_t>(size);
    g_byte_array_append(buffer, &byte, 1);
  } else if (size <= G_MAXUINT16) {
    const uint8_t byte = 254;
    g_byte_array_append(buffer, &byte, 1);
    append_number(buffer, static_cast<uint16_t>(size));
  } else {
    const uint8_t byte = 255;
    g_byte_array_append(buffer, &byte, 1);
    append_number(buffer, size);
  }
}

gboolean fl_standard_message_codec_read_size(FlStandardMessageCodec* codec, GBytes* buffer,
                                             size_t* offset, uint32_t* value, GError** error) {
  g_return_val_if_fail(FL_IS_STANDARD_MESSAGE_CODEC(codec), FALSE);
  g_return_val_if_fail(buffer != nullptr && offset != nullptr && value != nullptr, FALSE);
  const size_t start = *offset;
  uint8_t first = 0;
  bool ok = read_number(buffer, offset, &first, error);
  if (ok && first < 254) {
    *value = first;
  } else if (ok && first == 254) {
    uint16_t size = 0;
    ok = read_number(buffer, offset, &size, error);
    *value = size;
  } else if (ok) {
    ok = read_number(buffer, offset, value, error);
  }
  if (!ok) *offset = start;
  return ok;
}

gboolean fl_standard_message_codec_write_value(FlStandardMessageCodec* codec, GByteArray* buffer,
                                               FlValue* value, GError** error) {
  g_return_val_if_fail(FL_IS_STANDARD_MESSAGE_CODEC(codec), FALSE);
  g_return_val_if_fail(buffer != nullptr, FALSE);
  const guint start = buffer->len;
  g_autoptr(GError) local_error = nullptr;
  if (FL_STANDARD_MESSAGE_CODEC_GET_CLASS(codec)->write_value(codec, buffer, value,
                                                              &local_error)) {
    return TRUE;
  }
  // A failed value leaves nothing half-written behind, whoever wrote the part.
  g_byte_array_set_size(buffer, start);
  if (local_error == nullptr) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "%s failed to write a value without saying why", G_OBJECT_TYPE_NAME(codec));
  } else {
    g_propagate_error(error, static_cast<GError*>(g_steal_pointer(&local_error)));
  }
  return FALSE;
}

FlValue* fl_standard_message_codec_read_value(FlStandardMessageCodec* codec, GBytes* buffer,
                                              size_t* offset, GError** error) {
  g_return_val_if_fail(FL_IS_STANDARD_MESSAGE_CODEC(codec), nullptr);
  g_return_val_if_fail(buffer != nullptr && offset != nullptr, nullptr);
  const size_t start = *offset;
  uint8_t type = 0;
  g_autoptr(GError) local_error = nullptr;
  FlValue* value = nullptr;
  if (read_number(buffer, offset, &type, &local_error)) {
    value = FL_STANDARD_MESSAGE_CODEC_GET_CLASS(codec)->read_value_of_type(codec, buffer, offset,
                                                                           type, &local_error);
  }
  if (value != nullptr) return value;
  *offset = start;
  if (local_error == nullptr) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "%s failed to read a value of type %d without saying why",
                G_OBJECT_TYPE_NAME(codec), type);
  } else {
    g_propagate_error(error, static_cast<GError*>(g_steal_pointer(&local_error)));
  }
  return nullptr;
}
