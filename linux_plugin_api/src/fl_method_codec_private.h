// Calls into a method codec's class slots, for the channels. A plugin may subclass
// FlMethodCodec, so channels always go through these and never assume one of our codecs.
// Each returns new data, or NULL / FALSE with `error` set. Not exported.
#pragma once

#include "flutter_linux/fl_method_codec.h"

GBytes* fl_method_codec_encode_method_call(FlMethodCodec* codec, const gchar* name,
                                           FlValue* args, GError** error);

gboolean fl_method_codec_decode_method_call(FlMethodCodec* codec, GBytes* message, gchar** name,
                                            FlValue** args, GError** error);

GBytes* fl_method_codec_encode_success_envelope(FlMethodCodec* codec, FlValue* result,
                                                GError** error);

GBytes* fl_method_codec_encode_error_envelope(FlMethodCodec* codec, const gchar* code,
                                              const gchar* message, FlValue* details,
                                              GError** error);

FlMethodResponse* fl_method_codec_decode_response(FlMethodCodec* codec, GBytes* message,
                                                  GError** error);

// The answer for `response`: a success or error envelope, or the empty answer for not
// implemented.
GBytes* fl_method_codec_encode_response(FlMethodCodec* codec, FlMethodResponse* response,
                                        GError** error);

// The error response of an error answer's three values: `code` must be a STRING, `message`
// a STRING or null; null `details` means none. NULL and FL_MESSAGE_CODEC_ERROR_FAILED
// otherwise.
FlMethodResponse* fl_method_codec_error_response_from_values(FlValue* code, FlValue* message,
                                                             FlValue* details, GError** error);
