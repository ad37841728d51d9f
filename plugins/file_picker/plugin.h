// FilePickerPlugin: lets the user pick one file or several files of a given kind through the
// system's file dialog.
//
// Thread safety: InitPlugin runs once on the main thread during start-up; the record is not
// changed afterwards.
#pragma once

#include <string>

#include "src/plugin_interfaces.h"

namespace ferrowind::file_picker {

class FilePickerPlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*file_picker.FilePickerPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
};

}  // namespace ferrowind::file_picker
