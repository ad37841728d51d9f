// The typed errors of the channel layer.
//
// FlutterError  the contents of an error envelope; text "Error <code> in Flutter: <message>
//               (<details %v>)", "<nil>" for null details.
// MessageTypeError  a codec got a value of a kind it cannot carry; text
//               "invalid type provided to message codec: <hint>".
// Error         returned by a method handler that wants its error reply to carry `code`
//               instead of "error"; its text is `err`.
//
// Each converts to an internal::Failure that keeps the typed value through any wrapping, so
// callers can ask failure.As<FlutterError>() after context has been added.
//
// Thread safety: plain values.
#pragma once

#include <string>

#include "internal/errors/failure.h"
#include "plugin/channel_value.h"

namespace ferrowind::plugin {

using internal::Expected;
using internal::Failure;

struct FlutterError {
  std::string Code;
  std::string Message;
  ChannelValue Details;

  std::string Text() const;
  Failure AsFailure() const { return Failure::Typed(Text(), *this); }
};

struct MessageTypeError {
  std::string hint;

  std::string Text() const { return "invalid type provided to message codec: " + hint; }
  Failure AsFailure() const { return Failure::Typed(Text(), *this); }
};

struct Error {
  std::string err;
  std::string code;

  const std::string& Text() const { return err; }
  Failure AsFailure() const { return Failure::Typed(err, *this); }
};

}  // namespace ferrowind::plugin
