/*
 * Appends the image picker's option, built from a static plugin that outlives the call.
 */
#include "cmd/options.h"
#include "plugins/image_picker/plugin.h"

namespace ferrowind::cmd {

void importImagePickerPlugin(std::vector<Option>& options) {
  static image_picker::ImagePickerPlugin plugin;
  options.push_back(AddPlugin(&plugin));
}

}  // namespace ferrowind::cmd
