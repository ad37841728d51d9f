// LookPath: finds a command by name the way a shell does before it runs it, in the
// directories of the PATH environment variable, so that the plugins can start a program
// directly (never through a shell) and report a missing program as an error of its own.
//
// Thread safety: callable from any thread; reads the environment, keeps no state.
#pragma once

#include <string>

#include "internal/errors/failure.h"

namespace ferrowind::internal::process {

// The path of the executable regular file `name` names. A name holding a "/" is taken as a
// path and only checked; otherwise each absolute directory of `searchPath` (entries
// separated by ":") is tried in order. Empty and relative entries are skipped: unlike a
// shell, the host never runs a program from its working directory by name. Error: "command
// \"NAME\" not found on PATH" (or, for a name with a "/", "command \"NAME\" is not an
// executable file").
Expected<std::string> LookPath(const std::string& name, const std::string& searchPath);

// LookPath with the process's PATH (an unset PATH finds nothing).
Expected<std::string> LookPath(const std::string& name);

}  // namespace ferrowind::internal::process
