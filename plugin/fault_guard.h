// The fault guard: runs a piece of handler code so that an exception escaping it does not
// end the host. The fault is reported with a caller-worded line on standard output and the
// failing thread's stack trace on standard error; the caller then carries on.
//
// Thread safety: callable from any thread; it keeps no state.
#pragma once

#include <functional>
#include <string>

namespace ferrowind::plugin {

// Runs `body`. When an exception escapes it, writes recoveryLine(description) to standard
// output (one write; the line must carry its own line break), then a stack trace of the
// calling thread to standard error, and returns false. Returns true when `body` finished.
// `description` is the exception's what() text, or names its type when it has none.
bool RunWithFaultGuard(const std::function<void()>& body,
                       const std::function<std::string(const std::string& description)>& recoveryLine);

}  // namespace ferrowind::plugin
