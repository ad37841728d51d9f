// The window icon: assets/icon.png beside the resolved executable, decoded from PNG (the
// only format the host reads) into RGBA pixels. The icon is mandatory: every failure is an
// error that stops start-up.
//
// Thread safety: main thread during start-up; the functions keep no state.
#pragma once

#include <string>
#include <vector>

#include "internal/errors/failure.h"
#include "src/services/pixel_buffer.h"

namespace ferrowind::cmd {

// Resolves the executable (errors wrapped "failed to resolve executable path" and "failed to
// eval symlinks for executable path"), then loads the icon beside it.
internal::Expected<std::vector<Image>> iconProvider();

// assets/icon.png in the directory of `executable` (errors wrapped "failed to open
// assets/icon.png" and "failed to decode image").
internal::Expected<std::vector<Image>> iconBeside(const std::string& executable);

// Decodes PNG bytes into RGBA pixels. Refuses anything that is not a PNG, and images too
// large for an icon, so that a hostile file cannot exhaust memory.
internal::Expected<Image> decodePNG(const std::vector<uint8_t>& bytes);

}  // namespace ferrowind::cmd
