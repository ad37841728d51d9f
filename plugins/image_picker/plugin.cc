#include "plugins/image_picker/plugin.h"

namespace ferrowind::image_picker {

internal::Expected<void> ImagePickerPlugin::InitPlugin(plugin::BinaryMessenger&) { return {}; }

}  // namespace ferrowind::image_picker
