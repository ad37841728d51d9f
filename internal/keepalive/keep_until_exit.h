// keepUntilExit: gives an object process lifetime. The host's messenger, engine record and
// texture registry are reached by reference from channels, plugins and handler threads that
// may still run after the run sequence has returned (until the process exits); they are
// handed here instead of being destroyed with the run.
//
// Thread safety: any thread; an internal lock guards the list, which is never destroyed.
#pragma once

#include <memory>

namespace ferrowind::internal {

void keepUntilExit(std::shared_ptr<const void> object);

}  // namespace ferrowind::internal
