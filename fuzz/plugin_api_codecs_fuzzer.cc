// Fuzz target: the plugin API's codecs, the ones native plugins decode the application's
// bytes with. The first byte picks the codec (standard, JSON and string message codecs, the
// standard and JSON method codecs as calls and as responses); the rest is the message.
// Whatever decodes must encode again, and the encoding must decode to an equal value (floats
// by their bits, so NaN and -0.0 must survive); a decoded map never holds a key twice.
#include <flutter_linux/fl_json_message_codec.h>
#include <flutter_linux/fl_json_method_codec.h>
#include <flutter_linux/fl_method_response.h>
#include <flutter_linux/fl_standard_message_codec.h>
#include <flutter_linux/fl_standard_method_codec.h>
#include <flutter_linux/fl_string_codec.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "linux_plugin_api/src/fl_method_codec_private.h"

using ferrowind::fuzz::Require;

namespace {

// Compares the stored bytes, because == would call a NaN unequal to itself and would let 0.0 pass
// for -0.0.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Takes a null pointer because failure details are built for values that may be absent, such as
// the second decode of a round trip that failed.
std::string show(FlValue* value) {
  if (value == nullptr) return "(none)";
  // The text is allocated by the call and freed on return, so it is copied into a std::string
  // first.
  g_autofree gchar* text = fl_value_to_string(value);
  std::string out(text);
  return out.size() > 300 ? out.substr(0, 300) + "..." : out;
}

// The pointer test comes first, so the type is read only from a real value.
bool isNull(FlValue* v) { return v == nullptr || fl_value_get_type(v) == FL_VALUE_TYPE_NULL; }

// Equal kind and contents, in order. Unlike fl_value_equal, NaN equals the same NaN. No value
// (a JSON call without "args", a success without a result) equals the null value: both encode
// as null.
bool same(FlValue* a, FlValue* b) {
  // Past this line both pointers are real values, which the getters below rely on. A null pointer
  // matches a null value, but not the integer 0 or an empty list.
  if (a == nullptr || b == nullptr) return isNull(a) && isNull(b);
  const FlValueType type = fl_value_get_type(a);
  if (type != fl_value_get_type(b)) return false;
  // The length is asked only of lists and maps. The other kinds get 0 and are compared through
  // their own getters.
  const size_t n = type == FL_VALUE_TYPE_NULL || type == FL_VALUE_TYPE_BOOL ||
                           type == FL_VALUE_TYPE_INT || type == FL_VALUE_TYPE_FLOAT ||
                           type == FL_VALUE_TYPE_STRING || type == FL_VALUE_TYPE_CUSTOM
                       ? 0
                       : fl_value_get_length(a);
  // Lets an empty a through whatever the length of b, so the list and map cases compare lengths
  // again. With a empty and b holding three elements, n is 0, this test passes and the case itself
  // returns false.
  if (n != 0 && n != fl_value_get_length(b)) return false;
  switch (type) {
    case FL_VALUE_TYPE_NULL:
      return true;
    case FL_VALUE_TYPE_BOOL:
      return fl_value_get_bool(a) == fl_value_get_bool(b);
    case FL_VALUE_TYPE_INT:
      return fl_value_get_int(a) == fl_value_get_int(b);
    case FL_VALUE_TYPE_FLOAT:
      return sameBits(fl_value_get_float(a), fl_value_get_float(b));
    case FL_VALUE_TYPE_STRING:
      return std::strcmp(fl_value_get_string(a), fl_value_get_string(b)) == 0;
    case FL_VALUE_TYPE_UINT8_LIST:
      // The length comparison runs first, so memcmp reads only elements that both lists hold.
      return fl_value_get_length(a) == fl_value_get_length(b) &&
             std::memcmp(fl_value_get_uint8_list(a), fl_value_get_uint8_list(b), n) == 0;
    case FL_VALUE_TYPE_INT32_LIST:
      // n counts elements while memcmp counts bytes: three 32-bit integers are compared as 12
      // bytes.
      return fl_value_get_length(a) == fl_value_get_length(b) &&
             std::memcmp(fl_value_get_int32_list(a), fl_value_get_int32_list(b), n * 4) == 0;
    case FL_VALUE_TYPE_INT64_LIST:
      return fl_value_get_length(a) == fl_value_get_length(b) &&
             std::memcmp(fl_value_get_int64_list(a), fl_value_get_int64_list(b), n * 8) == 0;
    case FL_VALUE_TYPE_FLOAT32_LIST:
      // Comparing raw memory gives list elements the same rule as sameBits: a NaN matches the same
      // NaN, and -0.0 differs from 0.0.
      return fl_value_get_length(a) == fl_value_get_length(b) &&
             std::memcmp(fl_value_get_float32_list(a), fl_value_get_float32_list(b), n * 4) == 0;
    case FL_VALUE_TYPE_FLOAT_LIST:
      return fl_value_get_length(a) == fl_value_get_length(b) &&
             std::memcmp(fl_value_get_float_list(a), fl_value_get_float_list(b), n * 8) == 0;
    case FL_VALUE_TYPE_LIST:
      if (fl_value_get_length(a) != fl_value_get_length(b)) return false;
      for (size_t i = 0; i < n; ++i) {
        if (!same(fl_value_get_list_value(a, i), fl_value_get_list_value(b, i))) return false;
      }
      return true;
    case FL_VALUE_TYPE_MAP:
      if (fl_value_get_length(a) != fl_value_get_length(b)) return false;
      for (size_t i = 0; i < n; ++i) {
        // Pairs are matched by position, not looked up by key, so a map that came back with its
        // entries reordered counts as different.
        if (!same(fl_value_get_map_key(a, i), fl_value_get_map_key(b, i)) ||
            !same(fl_value_get_map_value(a, i), fl_value_get_map_value(b, i))) {
          return false;
        }
      }
      return true;
    case FL_VALUE_TYPE_CUSTOM:
      return false;  // no decoder of ours makes one
  }
  // Reached only by a type value outside the cases above, which counts as unequal.
  return false;
}

// No map anywhere in `value` holds two equal keys.
void checkKeys(FlValue* value) {
  // A call without arguments and a success without a result arrive here as null pointers and hold
  // no map.
  if (value == nullptr) return;
  const FlValueType type = fl_value_get_type(value);
  // Only general lists and maps can contain another map; scalars and typed number lists end the
  // recursion.
  if (type == FL_VALUE_TYPE_LIST) {
    for (size_t i = 0; i < fl_value_get_length(value); ++i) checkKeys(fl_value_get_list_value(value, i));
  } else if (type == FL_VALUE_TYPE_MAP) {
    const size_t n = fl_value_get_length(value);
    // Quadratic, but decoded inputs are small (libFuzzer's default length).
    for (size_t i = 0; i < n; ++i) {
      // Starting at i + 1 compares each pair once and no key with itself: three keys give (0,1),
      // (0,2) and (1,2).
      for (size_t j = i + 1; j < n; ++j) {
        // Uses fl_value_equal rather than same, so two NaN keys count as distinct keys and do not
        // break the property.
        Require(!fl_value_equal(fl_value_get_map_key(value, i), fl_value_get_map_key(value, j)),
                "a decoded map holds a key once", [&] { return show(value); });
      }
      // A key can itself be a list or map, so keys are searched as well as values.
      checkKeys(fl_value_get_map_key(value, i));
      checkKeys(fl_value_get_map_value(value, i));
    }
  }
}

// Compares decoded values, not bytes, since different bytes can mean the same value, as JSON texts
// that differ only in white space do.
void messageRoundTrip(FlMessageCodec* codec, GBytes* message) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(FlValue) first = fl_message_codec_decode_message(codec, message, &error);
  if (first == nullptr) {
    Require(error != nullptr, "a refused message says why");
    return;
  }
  checkKeys(first);
  g_autoptr(GError) encodeError = nullptr;
  g_autoptr(GBytes) encoded = fl_message_codec_encode_message(codec, first, &encodeError);
  Require(encoded != nullptr, "what decodes encodes again", [&] {
    return show(first) + ": " + (encodeError != nullptr ? encodeError->message : "");
  });
  // Each call gets its own GError starting at null, as GLib requires; one already set must not be
  // passed again.
  g_autoptr(GError) again = nullptr;
  g_autoptr(FlValue) second = fl_message_codec_decode_message(codec, encoded, &again);
  // The null test is needed beside same, which would accept a missing second value whenever the
  // first is the null value.
  Require(second != nullptr && same(first, second), "decode, encode, decode gives an equal value",
          [&] { return show(first) + " / " + show(second); });
}

void methodCallRoundTrip(FlMethodCodec* codec, GBytes* message) {
  g_autofree gchar* name = nullptr;
  g_autoptr(FlValue) args = nullptr;
  g_autoptr(GError) error = nullptr;
  // Success is told by the returned bool, not by args, which may stay null in a valid call.
  if (!fl_method_codec_decode_method_call(codec, message, &name, &args, &error)) {
    Require(error != nullptr, "a refused call says why");
    return;
  }
  checkKeys(args);
  g_autoptr(GError) encodeError = nullptr;
  g_autoptr(GBytes) encoded = fl_method_codec_encode_method_call(codec, name, args, &encodeError);
  Require(encoded != nullptr, "a decoded call encodes again", [&] {
    return std::string(name) + " " + show(args) + ": " +
           (encodeError != nullptr ? encodeError->message : "");
  });
  g_autofree gchar* name2 = nullptr;
  g_autoptr(FlValue) args2 = nullptr;
  g_autoptr(GError) again = nullptr;
  // The order matters: name2 and args2 are filled by the decode, and strcmp runs only if that
  // succeeded.
  Require(fl_method_codec_decode_method_call(codec, encoded, &name2, &args2, &again) &&
              std::strcmp(name, name2) == 0 && same(args, args2),
          "a call survives the round trip", [&] { return std::string(name) + " " + show(args); });
}

void responseRoundTrip(FlMethodCodec* codec, GBytes* message) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(FlMethodResponse) first = fl_method_codec_decode_response(codec, message, &error);
  if (first == nullptr) {
    Require(error != nullptr, "a refused response says why");
    return;
  }
  g_autoptr(GError) encodeError = nullptr;
  g_autoptr(GBytes) encoded = fl_method_codec_encode_response(codec, first, &encodeError);
  Require(encoded != nullptr, "a decoded response encodes again",
          [&] { return std::string(encodeError != nullptr ? encodeError->message : ""); });
  g_autoptr(GError) again = nullptr;
  g_autoptr(FlMethodResponse) second = fl_method_codec_decode_response(codec, encoded, &again);
  // Equal types also make the casts of second below valid, since only first is tested for its
  // kind. A response that is neither success nor error is checked by its type alone.
  Require(second != nullptr && G_OBJECT_TYPE(first) == G_OBJECT_TYPE(second),
          "a response keeps its kind");
  if (FL_IS_METHOD_SUCCESS_RESPONSE(first)) {
    // Both results still belong to their responses, so they are not released here.
    FlValue* a = fl_method_success_response_get_result(FL_METHOD_SUCCESS_RESPONSE(first));
    FlValue* b = fl_method_success_response_get_result(FL_METHOD_SUCCESS_RESPONSE(second));
    checkKeys(a);
    Require(same(a, b), "a success result survives the round trip",
            [&] { return show(a) + " / " + show(b); });
  } else if (FL_IS_METHOD_ERROR_RESPONSE(first)) {
    auto* x = FL_METHOD_ERROR_RESPONSE(first);
    auto* y = FL_METHOD_ERROR_RESPONSE(second);
    const gchar* mx = fl_method_error_response_get_message(x);
    const gchar* my = fl_method_error_response_get_message(y);
    // The message is optional: both must be absent or both present, and strcmp runs only when both
    // exist. An absent message and an empty one count as different.
    Require(std::strcmp(fl_method_error_response_get_code(x), fl_method_error_response_get_code(y)) == 0 &&
                (mx == nullptr) == (my == nullptr) && (mx == nullptr || std::strcmp(mx, my) == 0) &&
                same(fl_method_error_response_get_details(x), fl_method_error_response_get_details(y)),
            "an error response survives the round trip");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Copies the input after the selector byte. A one-byte input gives an empty message, which the
  // codecs must also handle.
  g_autoptr(GBytes) message = g_bytes_new(data + 1, size - 1);
  // The remainder picks the codec, so every byte value is usable: 23 % 7 is 2, the string codec.
  switch (data[0] % 7) {
    case 0: {
      g_autoptr(FlStandardMessageCodec) codec = fl_standard_message_codec_new();
      messageRoundTrip(FL_MESSAGE_CODEC(codec), message);
      break;
    }
    case 1: {
      g_autoptr(FlJsonMessageCodec) codec = fl_json_message_codec_new();
      messageRoundTrip(FL_MESSAGE_CODEC(codec), message);
      break;
    }
    case 2: {
      g_autoptr(FlStringCodec) codec = fl_string_codec_new();
      messageRoundTrip(FL_MESSAGE_CODEC(codec), message);
      break;
    }
    case 3:
    case 4: {
      g_autoptr(FlStandardMethodCodec) codec = fl_standard_method_codec_new();
      // Both cases share one codec object; the remainder is taken again to tell calls (3) from
      // responses (4).
      if (data[0] % 7 == 3) methodCallRoundTrip(FL_METHOD_CODEC(codec), message);
      else responseRoundTrip(FL_METHOD_CODEC(codec), message);
      break;
    }
    // Takes the remainders 5 and 6: a first byte of 12 tests JSON calls and 13 tests JSON
    // responses.
    default: {
      g_autoptr(FlJsonMethodCodec) codec = fl_json_method_codec_new();
      if (data[0] % 7 == 5) methodCallRoundTrip(FL_METHOD_CODEC(codec), message);
      else responseRoundTrip(FL_METHOD_CODEC(codec), message);
      break;
    }
  }
  return 0;
}
