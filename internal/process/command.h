// Starting operating-system commands directly, with an argument vector: no shell ever sees
// the arguments, so each reaches the program as exactly one argv entry whatever characters
// it holds. Commands are found on PATH (LookPath) and started with posix_spawnp.
//
// A started command gets an empty standard input (/dev/null) and the host's standard error.
// Its standard output goes to /dev/null when nobody reads it (Start) and is collected by
// Output. No other descriptor of the host reaches the command: the pipes made here are
// close-on-exec, and where the C library can (glibc 2.34 and later) every descriptor above
// the standard three is closed in the command.
//
// Thread safety: every function may be called from any number of threads at once; they
// share only the process-wide ChildReaper.
#pragma once

#include <string>
#include <vector>

#include "internal/errors/failure.h"

namespace ferrowind::internal::process {

// How a waited-for command ended.
struct Exit {
  std::string output;  // everything it wrote to its standard output
  int status = 0;      // its exit status, or -1 when a signal ended it

  bool Success() const { return status == 0; }
};

// Finds `name` on PATH and starts it with `args`, without waiting for it; the ChildReaper
// collects it when it ends. Errors: the lookup's error, or "start PATH: REASON".
Expected<void> Start(const std::string& name, const std::vector<std::string>& args);

class DialogChildren;

// Starts the executable at `path` (already looked up) with `args`, collects its standard
// output until it closes and waits for it to end. Errors: "start PATH: REASON", "read
// output of PATH: REASON", "wait for PATH: REASON"; an unsuccessful end is not an error but
// an Exit whose status says so.
//
// A command that shows a dialog is registered in `dialogs` while it runs, so that it ends
// with the host (dialog_children.h); once the host is ending it is not started and the
// answer is an Exit with status -1, as for a dialog ended by a signal.
Expected<Exit> Output(const std::string& path, const std::vector<std::string>& args,
                      DialogChildren* dialogs = nullptr);

}  // namespace ferrowind::internal::process
