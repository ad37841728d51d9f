// The path of the running executable on disk: the start-up path the kernel reported when the
// process was executed, made absolute against the working directory of that moment, with
// every symbolic link resolved. The asset directory, the ICU data file and the window icon
// are found beside it.
//
// The start-up path and working directory are captured before main runs, so a later chdir
// does not change the answer.
//
// Thread safety: every function may be called from any thread; ExecPath's cache is guarded
// by a mutex.
#pragma once

#include <string>

#include "internal/errors/failure.h"

namespace ferrowind::internal {

// Rule of the first resolution step, free of process state so it can be checked alone:
// empty -> "cannot find executable path"; absolute -> unchanged; otherwise the start-up
// working directory (or its error) + "/" + the path, without a leading "./" when the path is
// longer than two characters.
Expected<std::string> AbsoluteStartupPath(const std::string& startupPath,
                                          const Expected<std::string>& startupCwd);

// The process's start-up path made absolute (AbsoluteStartupPath with the captured values).
Expected<std::string> StartupPath();

// `path` with every symbolic link resolved.
Expected<std::string> EvalSymlinks(const std::string& path);

// The absolute, symbolic-link-free path of the executable; errors come without context.
// Cached after the first success.
Expected<std::string> ExecPath();

// Everything before the last "/" of `path` ("/" for a file in the root, "." without one).
std::string DirOf(const std::string& path);

}  // namespace ferrowind::internal
