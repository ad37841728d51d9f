#include "plugin/fault_guard.h"

#include <cxxabi.h>
#include <unistd.h>

#include <boost/core/demangle.hpp>
#include <boost/stacktrace.hpp>
#include <cerrno>
#include <exception>
#include <typeinfo>

#include "internal/logline/log_line.h"

namespace ferrowind::plugin {

namespace {

// Describes the exception being handled; only valid inside a catch block.
std::string currentFaultDescription() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr) return "unknown fault";
    return "exception of type " + boost::core::demangle(type->name());
  }
}

void writeStackTrace() {
  const std::string trace = boost::stacktrace::to_string(boost::stacktrace::stacktrace());
  const char* p = trace.data();
  size_t left = trace.size();
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

bool RunWithFaultGuard(
    const std::function<void()>& body,
    const std::function<std::string(const std::string& description)>& recoveryLine) {
  try {
    body();
    return true;
  } catch (...) {
    // The trace is taken here, in the failing thread: the frames between the throw and this
    // point have been unwound, the ones that led into the handler remain.
    internal::logText(recoveryLine(currentFaultDescription()));
    writeStackTrace();
    return false;
  }
}

}  // namespace ferrowind::plugin
