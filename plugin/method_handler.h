// MethodHandler: what a method channel runs for one method call, and MethodHandlerFunc, the
// same as a plain function. A handler gets the call's arguments and gives the reply value or
// an error; an error whose typed cause is a plugin::Error sends that error's code to the
// application, any other error the code "error".
//
// Thread safety: a handler registered as asynchronous may run on many threads at once (one
// task per call, in no order), so it must tolerate concurrent calls; a synchronous one runs
// on the main thread, one call at a time.
#pragma once

#include <functional>
#include <memory>

#include "internal/errors/failure.h"
#include "plugin/channel_value.h"

namespace ferrowind::plugin {

class MethodHandler {
 public:
  virtual ~MethodHandler() = default;
  virtual internal::Expected<ChannelValue> HandleMethod(const ChannelValue& arguments) = 0;
};

// The function form of a handler.
using MethodHandlerFn = std::function<internal::Expected<ChannelValue>(const ChannelValue& arguments)>;

// A MethodHandler that calls its function.
class MethodHandlerFunc final : public MethodHandler {
 public:
  explicit MethodHandlerFunc(MethodHandlerFn fn) : fn(std::move(fn)) {}
  internal::Expected<ChannelValue> HandleMethod(const ChannelValue& arguments) override;

 private:
  const MethodHandlerFn fn;  // set once; never empty when called through a channel
};

}  // namespace ferrowind::plugin
