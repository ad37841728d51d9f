#include "flutter_linux/fl_standard_message_codec.h"

#include <algorithm>
#include <cstring>

#include "fl_value_private.h"
#include "plugin/short_copy.h"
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
// which lands in the list and map code below. The one-pass Writer and Reader carry the depth
// as an argument from there on, starting at this count.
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

using ferrowind::plugin::CopyShort;
using ferrowind::plugin::kShortCopyMax;

void set_too_large(GError** error, size_t size) {
  g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
              "%zu elements are more than the format can hold", size);
}

// Writes the standard format straight from the values' own fields into one buffer: a
// buffer of its own, handed over whole to g_bytes_new_take, or a caller's GByteArray. Used
// wherever every value is written by this class (write_value not overridden), so no slot,
// public function or GError is involved per value. The first failure sets `error` and ends
// the write; the caller drops what was written.
class Writer {
 public:
  // A buffer of its own.
  explicit Writer(GError** error) : error_(error) {}
  // Appends to `array`, whose first byte is the alignment origin.
  Writer(GByteArray* array, GError** error)
      : data_(array->data),
        len_(array->len),
        cap_(array->len),
        start_(array->len),
        array_(array),
        error_(error) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() {
    if (array_ == nullptr) g_free(data_);
  }

  // `depth` counts the lists and maps that enclose the value.
  bool Value(FlValue* value, int depth) {
    if (value == nullptr) return Byte(kNull);
    switch (value->type) {
      case FL_VALUE_TYPE_NULL:
        return Byte(kNull);
      case FL_VALUE_TYPE_BOOL:
        return Byte(value->bool_value ? kTrue : kFalse);
      case FL_VALUE_TYPE_INT: {
        const int64_t number = value->int_value;
        if (number >= G_MININT32 && number <= G_MAXINT32) {
          Room(5);
          data_[len_] = kInt32;
          Store(len_ + 1, static_cast<int32_t>(number));
          len_ += 5;
        } else {
          Room(9);
          data_[len_] = kInt64;
          Store(len_ + 1, number);
          len_ += 9;
        }
        return true;
      }
      case FL_VALUE_TYPE_FLOAT:
        Room(16);
        data_[len_++] = kFloat64;
        Pad(8);
        Store(len_, value->float_value);
        len_ += 8;
        return true;
      case FL_VALUE_TYPE_STRING:
        return Text(value->string_value, value->string_length);
      case FL_VALUE_TYPE_UINT8_LIST:
        return Numbers(kUint8List, value, 1);
      case FL_VALUE_TYPE_INT32_LIST:
        return Numbers(kInt32List, value, 4);
      case FL_VALUE_TYPE_INT64_LIST:
        return Numbers(kInt64List, value, 8);
      case FL_VALUE_TYPE_FLOAT_LIST:
        return Numbers(kFloat64List, value, 8);
      case FL_VALUE_TYPE_FLOAT32_LIST:
        return Numbers(kFloat32List, value, 4);
      case FL_VALUE_TYPE_LIST: {
        GPtrArray* children = value->list;
        if (!Container(kList, children->len, depth)) return false;
        for (guint i = 0; i < children->len; i++) {
          if (!Value(static_cast<FlValue*>(g_ptr_array_index(children, i)), depth + 1)) {
            return false;
          }
        }
        return true;
      }
      case FL_VALUE_TYPE_MAP: {
        GPtrArray* keys = value->map.keys;
        GPtrArray* values = value->map.values;
        if (!Container(kMap, keys->len, depth)) return false;
        for (guint i = 0; i < keys->len; i++) {
          if (!Value(static_cast<FlValue*>(g_ptr_array_index(keys, i)), depth + 1) ||
              !Value(static_cast<FlValue*>(g_ptr_array_index(values, i)), depth + 1)) {
            return false;
          }
        }
        return true;
      }
      case FL_VALUE_TYPE_CUSTOM:
        // Plugins match on this exact text.
        g_set_error_literal(error_, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE,
                            "Custom value not implemented");
        return false;
    }
    g_set_error(error_, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE,
                "value of unknown type %d", value->type);
    return false;
  }

  // The bytes written, as a GBytes that adopts the buffer; for a writer of its own buffer.
  GBytes* TakeBytes() {
    uint8_t* data = data_;
    data_ = nullptr;
    return g_bytes_new_take(data, len_);
  }

  // Gives the caller's array the length written; for a writer appending to an array.
  void Finish() { g_byte_array_set_size(array_, static_cast<guint>(len_)); }

 private:
  // Small writes check for room first and then store without checks.
  void Room(size_t n) {
    if (cap_ - len_ < n) Grow(n);
  }

  [[gnu::noinline]] void Grow(size_t n) {
    if (array_ != nullptr) {
      // The array's length is the room here, set back to what was written in Finish. It
      // grows by what this writer has written so far, not by what the array held before:
      // the slots write one small value at a time into arrays of any size.
      const size_t capacity = len_ + std::max({n, len_ - start_, size_t{64}});
      g_byte_array_set_size(array_, static_cast<guint>(capacity));
      data_ = array_->data;
      cap_ = capacity;
      return;
    }
    const size_t capacity = std::max({cap_ * 2, len_ + n, size_t{256}});
    data_ = static_cast<uint8_t*>(g_realloc(data_, capacity));
    cap_ = capacity;
  }

  bool Byte(uint8_t byte) {
    Room(1);
    data_[len_++] = byte;
    return true;
  }

  template <typename T>
  void Store(size_t at, T number) {
    memcpy(data_ + at, &number, sizeof(T));
  }

  // Zero bytes up to the next multiple of `alignment` from the origin; room for them must
  // have been made.
  void Pad(size_t alignment) {
    while (len_ % alignment != 0) data_[len_++] = 0;
  }

  // A size in the compact form; room for five bytes must have been made.
  void Size(size_t size) {
    if (size < 254) {
      data_[len_++] = static_cast<uint8_t>(size);
    } else if (size <= G_MAXUINT16) {
      data_[len_] = 254;
      Store(len_ + 1, static_cast<uint16_t>(size));
      len_ += 3;
    } else {
      data_[len_] = 255;
      Store(len_ + 1, static_cast<uint32_t>(size));
      len_ += 5;
    }
  }

  bool Text(const char* text, size_t length) {
    if (length <= kShortCopyMax) {
      Room(2 + kShortCopyMax);
      data_[len_] = kString;
      data_[len_ + 1] = static_cast<uint8_t>(length);
      CopyShort(data_ + len_ + 2, text, length);
      len_ += 2 + length;
      return true;
    }
    if (length > G_MAXUINT32) {
      set_too_large(error_, length);
      return false;
    }
    Room(6 + length);
    data_[len_++] = kString;
    Size(length);
    memcpy(data_ + len_, text, length);
    len_ += length;
    return true;
  }

  bool Numbers(uint8_t type, FlValue* value, size_t element) {
    const size_t length = value->typed_list.length;
    if (length > G_MAXUINT32) {
      set_too_large(error_, length);
      return false;
    }
    const size_t bytes = length * element;
    Room(6 + 7 + bytes);
    data_[len_++] = type;
    Size(length);
    Pad(element);
    if (bytes != 0) memcpy(data_ + len_, value->typed_list.data, bytes);
    len_ += bytes;
    return true;
  }

  // The type byte and size of a list or map inside `depth` others.
  bool Container(uint8_t type, size_t length, int depth) {
    if (depth >= kMaxNestingDepth) {
      set_too_deep(error_);
      return false;
    }
    if (length > G_MAXUINT32) {
      set_too_large(error_, length);
      return false;
    }
    Room(6);
    data_[len_++] = type;
    Size(length);
    return true;
  }

  uint8_t* data_ = nullptr;
  size_t len_ = 0;
  size_t cap_ = 0;
  size_t start_ = 0;
  GByteArray* array_ = nullptr;
  GError** error_;
};

void set_out_of_data(GError** error, size_t wanted, size_t left) {
  g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA,
              "message ends early: %zu bytes wanted, %zu left", wanted, left);
}

bool is_text(FlValue* value) { return value->type == FL_VALUE_TYPE_STRING; }

// Whether two texts of `length` bytes each are the same: short ones with two loads of each
// that may overlap, no library call.
bool same_text(const char* a, const char* b, size_t length) {
  if (length > kShortCopyMax) return memcmp(a, b, length) == 0;
  if (length >= 8) {
    uint64_t a1, a2, b1, b2;
    memcpy(&a1, a, 8);
    memcpy(&b1, b, 8);
    memcpy(&a2, a + length - 8, 8);
    memcpy(&b2, b + length - 8, 8);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
  }
  if (length >= 4) {
    uint32_t a1, a2, b1, b2;
    memcpy(&a1, a, 4);
    memcpy(&b1, b, 4);
    memcpy(&a2, a + length - 4, 4);
    memcpy(&b2, b + length - 4, 4);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
  }
  for (size_t i = 0; i < length; i++) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Leaves one entry per key in a map just read, as fl_value_set would have built it. Maps of
// a few text keys (nearly all) are checked pair by pair for a repeat, which almost never
// comes; larger maps, other keys, or a repeat go to the general merge, which hashes and
// decides by fl_value_equal, so the check here only has to never miss a repeat.
void finish_map(FlValue* map, bool all_text_keys) {
  GPtrArray* keys = map->map.keys;
  const guint length = keys->len;
  if (length < 2) return;
  constexpr guint kPairwiseUpTo = 32;
  if (all_text_keys && length <= kPairwiseUpTo) {
    auto** texts = reinterpret_cast<FlValue**>(keys->pdata);
    for (guint i = 1; i < length; i++) {
      for (guint j = 0; j < i; j++) {
        if (texts[i]->string_length == texts[j]->string_length &&
            same_text(texts[i]->string_value, texts[j]->string_value, texts[i]->string_length)) {
          fl_value_map_merge_repeated_keys(map);
          return;
        }
      }
    }
    return;
  }
  fl_value_map_merge_repeated_keys(map);
}

// Reads the standard format straight from the message's bytes into new values, for codecs
// whose read_value_of_type is this class's (not overridden): the bytes are fetched once,
// and each value is made with one allocation (two for lists, three for maps). The first
// failure sets `error` and ends the read.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size, size_t offset, GError** error)
      : data_(data), size_(size), pos_(offset), error_(error) {}

  size_t offset() const { return pos_; }

  // A whole value: its type byte, then its body. `depth` counts the lists and maps that
  // enclose it.
  FlValue* Value(int depth) {
    const uint8_t* at = Take(1);
    if (at == nullptr) return nullptr;
    return Body(*at, depth);
  }

  // The body of a value whose type byte has been read.
  FlValue* Body(int type, int depth) {
    switch (type) {
      case kNull:
        return fl_value_new_with_room(FL_VALUE_TYPE_NULL, 0);
      case kTrue:
      case kFalse: {
        FlValue* value = fl_value_new_with_room(FL_VALUE_TYPE_BOOL, 0);
        value->bool_value = type == kTrue;
        return value;
      }
      case kInt32:
      case kInt64: {
        int64_t number = 0;
        if (type == kInt32) {
          int32_t small = 0;
          if (!Number(&small)) return nullptr;
          number = small;
        } else if (!Number(&number)) {
          return nullptr;
        }
        FlValue* value = fl_value_new_with_room(FL_VALUE_TYPE_INT, 0);
        value->int_value = number;
        return value;
      }
      case kFloat64: {
        double number = 0;
        if (!SkipPadding(8) || !Number(&number)) return nullptr;
        FlValue* value = fl_value_new_with_room(FL_VALUE_TYPE_FLOAT, 0);
        value->float_value = number;
        return value;
      }
      case kString: {
        uint32_t length = 0;
        if (!Size(&length)) return nullptr;
        const uint8_t* text = Take(length);
        if (text == nullptr) return nullptr;
        const char* chars = reinterpret_cast<const char*>(text);
        return fl_value_new_text(chars, fl_value_text_length(chars, length));
      }
      case kUint8List:
        return Numbers(FL_VALUE_TYPE_UINT8_LIST, 1);
      case kInt32List:
        return Numbers(FL_VALUE_TYPE_INT32_LIST, 4);
      case kInt64List:
        return Numbers(FL_VALUE_TYPE_INT64_LIST, 8);
      case kFloat64List:
        return Numbers(FL_VALUE_TYPE_FLOAT_LIST, 8);
      case kFloat32List:
        return Numbers(FL_VALUE_TYPE_FLOAT32_LIST, 4);
      case kList:
        return List(depth);
      case kMap:
        return Map(depth);
      default:
        g_set_error(error_, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE,
                    "unknown type byte %d", type);
        return nullptr;
    }
  }

  // A size in the compact form.
  [[gnu::always_inline]] bool Size(uint32_t* size) {
    uint8_t first = 0;
    if (!Number(&first)) return false;
    if (first < 254) {
      *size = first;
      return true;
    }
    if (first == 254) {
      uint16_t middle = 0;
      if (!Number(&middle)) return false;
      *size = middle;
      return true;
    }
    return Number(size);
  }

 private:
  // The next `wanted` bytes, consumed, or null with OUT_OF_DATA.
  const uint8_t* Take(size_t wanted) {
    const size_t left = pos_ <= size_ ? size_ - pos_ : 0;
    if (wanted > left) {
      set_out_of_data(error_, wanted, left);
      return nullptr;
    }
    const uint8_t* at = data_ + pos_;
    pos_ += wanted;
    return at;
  }

  template <typename T>
  bool Number(T* number) {
    const uint8_t* at = Take(sizeof(T));
    if (at == nullptr) return false;
    memcpy(number, at, sizeof(T));
    return true;
  }

  // Padding counts from the buffer's first byte.
  bool SkipPadding(size_t alignment) {
    const size_t remainder = pos_ % alignment;
    return remainder == 0 || Take(alignment - remainder) != nullptr;
  }

  FlValue* Numbers(FlValueType type, size_t element) {
    uint32_t length = 0;
    if (!Size(&length)) return nullptr;
    if (element > 1 && !SkipPadding(element)) return nullptr;
    // The multiplication cannot overflow: 2^32 elements of at most 8 bytes fit in size_t.
    const uint8_t* elements = Take(size_t{length} * element);
    if (elements == nullptr) return nullptr;
    return fl_value_new_typed_list_from_data(type, elements, length);
  }

  // Room for `length` children, but at most as many as the bytes left could hold at
  // `least` bytes each: a forged count reserves nothing it could not fill.
  guint Reserve(uint32_t length, size_t least) const {
    const size_t left = pos_ <= size_ ? size_ - pos_ : 0;
    return static_cast<guint>(std::min<size_t>(length, left / least));
  }

  // Appends to an array made with room for `reserved` elements: within that room straight
  // into it, past it through GLib, which grows it.
  static void Add(GPtrArray* array, FlValue* child, guint reserved) {
    if (array->len < reserved) {
      array->pdata[array->len++] = child;
    } else {
      g_ptr_array_add(array, child);
    }
  }

  FlValue* List(int depth) {
    if (depth >= kMaxNestingDepth) {
      set_too_deep(error_);
      return nullptr;
    }
    uint32_t length = 0;
    if (!Size(&length)) return nullptr;
    FlValue* list = fl_value_new_with_room(FL_VALUE_TYPE_LIST, 0);
    const guint reserved = Reserve(length, 1);
    list->list = g_ptr_array_new_full(reserved, (GDestroyNotify)fl_value_unref);
    for (uint32_t i = 0; i < length; i++) {
      FlValue* child = Value(depth + 1);
      if (child == nullptr) {
        fl_value_unref(list);
        return nullptr;
      }
      Add(list->list, child, reserved);
    }
    return list;
  }

  FlValue* Map(int depth) {
    if (depth >= kMaxNestingDepth) {
      set_too_deep(error_);
      return nullptr;
    }
    uint32_t length = 0;
    if (!Size(&length)) return nullptr;
    FlValue* map = fl_value_new_with_room(FL_VALUE_TYPE_MAP, 0);
    const guint reserved = Reserve(length, 2);
    map->map.keys = g_ptr_array_new_full(reserved, (GDestroyNotify)fl_value_unref);
    map->map.values = g_ptr_array_new_full(reserved, (GDestroyNotify)fl_value_unref);
    bool all_text_keys = true;
    for (uint32_t i = 0; i < length; i++) {
      FlValue* key = Value(depth + 1);
      if (key == nullptr) {
        fl_value_unref(map);
        return nullptr;
      }
      FlValue* value = Value(depth + 1);
      if (value == nullptr) {
        fl_value_unref(key);
        fl_value_unref(map);
        return nullptr;
      }
      all_text_keys = all_text_keys && is_text(key);
      Add(map->map.keys, key, reserved);
      Add(map->map.values, value, reserved);
    }
    finish_map(map, all_text_keys);
    return map;
  }

  const uint8_t* const data_;
  const size_t size_;
  size_t pos_;
  GError** error_;
};

// Whether every value this codec writes or reads goes through this class's own code: then
// the whole message is written or read in one pass, without the slots.
bool writes_all(FlStandardMessageCodec* codec);
bool reads_all(FlStandardMessageCodec* codec);

// One child of a list or map in a codec whose slots are overridden, through the object's
// slot, as fl_standard_message_codec_write_value does it for the whole value.
gboolean write_child(FlStandardMessageCodec* codec, GByteArray* buffer, FlValue* value,
                     GError** error);
FlValue* read_child(FlStandardMessageCodec* codec, GBytes* buffer, size_t* offset,
                    GError** error);

// The class's write_value slot, which subclasses chain up to. The children of a list or
// map go through the object's slot, so that a subclass writes the custom values nested
// there; every other value is written in one step.
gboolean write_value_default(FlStandardMessageCodec* codec, GByteArray* buffer, FlValue* value,
                             GError** error) {
  // Subclasses call the slot directly, past the public function's checks.
  g_return_val_if_fail(buffer != nullptr, FALSE);
  const bool is_container = value != nullptr && (value->type == FL_VALUE_TYPE_LIST ||
                                                 value->type == FL_VALUE_TYPE_MAP);
  if (!is_container || writes_all(codec)) {
    Writer writer(buffer, error);
    const bool written = writer.Value(value, nesting_depth);
    writer.Finish();
    return written;
  }
  NestingScope scope;
  if (scope.too_deep()) {
    set_too_deep(error);
    return FALSE;
  }
  const bool is_map = value->type == FL_VALUE_TYPE_MAP;
  const size_t length = is_map ? value->map.keys->len : value->list->len;
  if (length > G_MAXUINT32) {
    set_too_large(error, length);
    return FALSE;
  }
  const uint8_t type = is_map ? kMap : kList;
  g_byte_array_append(buffer, &type, 1);
  fl_standard_message_codec_write_size(codec, buffer, static_cast<uint32_t>(length));
  for (size_t i = 0; i < length; i++) {
    if (is_map) {
      if (!write_child(codec, buffer, static_cast<FlValue*>(g_ptr_array_index(value->map.keys, i)),
                       error) ||
          !write_child(codec, buffer,
                       static_cast<FlValue*>(g_ptr_array_index(value->map.values, i)), error)) {
        return FALSE;
      }
    } else if (!write_child(codec, buffer, static_cast<FlValue*>(g_ptr_array_index(value->list, i)),
                            error)) {
      return FALSE;
    }
  }
  return TRUE;
}

// The class's read_value_of_type slot, which subclasses chain up to. As in the writer, the
// children of a list or map are read through the object's slot.
FlValue* read_value_of_type_default(FlStandardMessageCodec* codec, GBytes* buffer,
                                    size_t* offset, int type, GError** error) {
  gsize size = 0;
  const uint8_t* data = static_cast<const uint8_t*>(g_bytes_get_data(buffer, &size));
  if ((type != kList && type != kMap) || reads_all(codec)) {
    Reader reader(data, size, *offset, error);
    FlValue* value = reader.Body(type, nesting_depth);
    if (value != nullptr) *offset = reader.offset();
    return value;
  }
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
  bool all_text_keys = true;
  for (uint32_t i = 0; i < length; i++) {
    FlValue* child = read_child(codec, buffer, offset, error);
    if (child == nullptr) return nullptr;
    if (type == kList) {
      g_ptr_array_add(container->list, child);
      continue;
    }
    FlValue* child_value = read_child(codec, buffer, offset, error);
    if (child_value == nullptr) {
      fl_value_unref(child);
      return nullptr;
    }
    all_text_keys = all_text_keys && is_text(child);
    fl_value_map_append_take(container, child, child_value);
  }
  // One entry per key, the later value winning, as the framework's own decoder builds
  // the map: a plugin never sees two equal keys.
  if (type == kMap) finish_map(container, all_text_keys);
  return static_cast<FlValue*>(g_steal_pointer(&container));
}

bool writes_all(FlStandardMessageCodec* codec) {
  return FL_STANDARD_MESSAGE_CODEC_GET_CLASS(codec)->write_value == write_value_default;
}

bool reads_all(FlStandardMessageCodec* codec) {
  return FL_STANDARD_MESSAGE_CODEC_GET_CLASS(codec)->read_value_of_type ==
         read_value_of_type_default;
}

gboolean write_child(FlStandardMessageCodec* codec, GByteArray* buffer, FlValue* value,
                     GError** error) {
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

FlValue* read_child(FlStandardMessageCodec* codec, GBytes* buffer, size_t* offset,
                    GError** error) {
  const size_t start = *offset;
  gsize size = 0;
  const uint8_t* data = static_cast<const uint8_t*>(g_bytes_get_data(buffer, &size));
  g_autoptr(GError) local_error = nullptr;
  FlValue* value = nullptr;
  uint8_t type = 0;
  if (start < size) {
    type = data[start];
    *offset = start + 1;
    value = FL_STANDARD_MESSAGE_CODEC_GET_CLASS(codec)->read_value_of_type(codec, buffer, offset,
                                                                           type, &local_error);
  } else {
    set_out_of_data(&local_error, 1, 0);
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

}  // namespace

G_DEFINE_TYPE(FlStandardMessageCodec, fl_standard_message_codec, fl_message_codec_get_type())

static GBytes* fl_standard_message_codec_encode_message(FlMessageCodec* codec, FlValue* message,
                                                        GError** error) {
  FlStandardMessageCodec* self = FL_STANDARD_MESSAGE_CODEC(codec);
  if (writes_all(self)) {
    Writer writer(error);
    if (!writer.Value(message, nesting_depth)) return nullptr;
    return writer.TakeBytes();
  }
  g_autoptr(GByteArray) buffer = g_byte_array_new();
  if (!fl_standard_message_codec_write_value(self, buffer, message, error)) return nullptr;
  return g_byte_array_free_to_bytes(static_cast<GByteArray*>(g_steal_pointer(&buffer)));
}

static FlValue* fl_standard_message_codec_decode_message(FlMessageCodec* codec, GBytes* message,
                                                         GError** error) {
  // The framework sends nothing at all for a top-level null.
  gsize size = 0;
  const uint8_t* data = static_cast<const uint8_t*>(g_bytes_get_data(message, &size));
  if (size == 0) return fl_value_new_null();
  FlStandardMessageCodec* self = FL_STANDARD_MESSAGE_CODEC(codec);
  size_t offset = 0;
  g_autoptr(FlValue) value = nullptr;
  if (reads_all(self)) {
    Reader reader(data, size, 0, error);
    value = reader.Value(nesting_depth);
    offset = reader.offset();
  } else {
    value = fl_standard_message_codec_read_value(self, message, &offset, error);
  }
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
  uint8_t bytes[5];
  size_t length = 1;
  if (size < 254) {
    bytes[0] = static_cast<uint8_t>(size);
  } else if (size <= G_MAXUINT16) {
    bytes[0] = 254;
    const uint16_t middle = static_cast<uint16_t>(size);
    memcpy(bytes + 1, &middle, 2);
    length = 3;
  } else {
    bytes[0] = 255;
    memcpy(bytes + 1, &size, 4);
    length = 5;
  }
  g_byte_array_append(buffer, bytes, static_cast<guint>(length));
}

gboolean fl_standard_message_codec_read_size(FlStandardMessageCodec* codec, GBytes* buffer,
                                             size_t* offset, uint32_t* value, GError** error) {
  g_return_val_if_fail(FL_IS_STANDARD_MESSAGE_CODEC(codec), FALSE);
  g_return_val_if_fail(buffer != nullptr && offset != nullptr && value != nullptr, FALSE);
  gsize size = 0;
  const uint8_t* data = static_cast<const uint8_t*>(g_bytes_get_data(buffer, &size));
  Reader reader(data, size, *offset, error);
  if (!reader.Size(value)) return FALSE;
  *offset = reader.offset();
  return TRUE;
}

gboolean fl_standard_message_codec_write_value(FlStandardMessageCodec* codec, GByteArray* buffer,
                                               FlValue* value, GError** error) {
  g_return_val_if_fail(FL_IS_STANDARD_MESSAGE_CODEC(codec), FALSE);
  g_return_val_if_fail(buffer != nullptr, FALSE);
  if (writes_all(codec)) {
    const guint start = buffer->len;
    Writer writer(buffer, error);
    const bool written = writer.Value(value, nesting_depth);
    writer.Finish();
    if (!written) g_byte_array_set_size(buffer, start);
    return written;
  }
  return write_child(codec, buffer, value, error);
}

FlValue* fl_standard_message_codec_read_value(FlStandardMessageCodec* codec, GBytes* buffer,
                                              size_t* offset, GError** error) {
  g_return_val_if_fail(FL_IS_STANDARD_MESSAGE_CODEC(codec), nullptr);
  g_return_val_if_fail(buffer != nullptr && offset != nullptr, nullptr);
  if (reads_all(codec)) {
    gsize size = 0;
    const uint8_t* data = static_cast<const uint8_t*>(g_bytes_get_data(buffer, &size));
    Reader reader(data, size, *offset, error);
    FlValue* value = reader.Value(nesting_depth);
    if (value != nullptr) *offset = reader.offset();
    return value;
  }
  return read_child(codec, buffer, offset, error);
}
