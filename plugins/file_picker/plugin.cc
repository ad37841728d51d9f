#include "plugins/file_picker/plugin.h"

namespace ferrowind::file_picker {

internal::Expected<void> FilePickerPlugin::InitPlugin(plugin::BinaryMessenger&) { return {}; }

}  // namespace ferrowind::file_picker
