// ImagePickerPlugin: lets the user pick an image or a video through the system's file dialog.
//
// Thread safety: InitPlugin runs once on the main thread during start-up; the record is not
// changed afterwards.
#pragma once

#include <string>

#include "src/plugin_interfaces.h"

namespace ferrowind::image_picker {

class ImagePickerPlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*image_picker.ImagePickerPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
};

}  // namespace ferrowind::image_picker
