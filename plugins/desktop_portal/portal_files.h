// The desktop portal's file chooser for callers that wait on a thread of their own (the
// picker plugins' handlers, which block until the user has chosen): the portal's requests
// are made on GLib's main context, on the main thread, and the caller's thread waits for
// their answers. Never call these on the main thread: the answer could not arrive.
//
// Thread safety: any thread but the main thread.
#pragma once

#include <string>
#include <vector>

#include "internal/errors/failure.h"

namespace ferrowind::desktop_portal {

// Whether a portal with a FileChooser runs on the session bus.
bool fileChooserRuns();

// Asks the portal for one file (or, with `multiple`, several) titled `title`, offering the
// files with `extensions` under the filter `label` (every file when there are none). The
// chosen paths; none when the user cancelled. Error: the portal's, when it could not ask.
internal::Expected<std::vector<std::string>> chooseFilesThroughPortal(
    const std::string& title, const std::string& label, const std::vector<std::string>& extensions,
    bool multiple);

}  // namespace ferrowind::desktop_portal
