/*
 * Passes handler calls to a stored function, result unchanged.
 */
#include "plugin/method_handler.h"

namespace ferrowind::plugin {

internal::Expected<ChannelValue> MethodHandlerFunc::HandleMethod(const ChannelValue& arguments) {
  // An empty fn throws std::bad_function_call here.
  return fn(arguments);
}

}  // namespace ferrowind::plugin
