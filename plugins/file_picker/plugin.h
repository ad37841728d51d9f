// FilePickerPlugin: lets the user pick one file or several files of a given kind through the
// system's file dialog, for the application's file picker package on the channel
// "miguelruivo.flutter.plugins.filepicker" (standard method codec). The kind is the method
// name; every method reaches the one catch-all handler.
//
// Thread safety: InitPlugin runs once on the main thread during start-up; the record has no
// state. Each call runs on a thread of its own and blocks it while its dialog is open.
#pragma once

#include <string>
#include <vector>

#include "plugin/channel_value.h"
#include "plugins/image_picker/file_dialog.h"
#include "src/startup/plugin_interfaces.h"

namespace ferrowind::file_picker {

inline constexpr const char* kChannelName = "miguelruivo.flutter.plugins.filepicker";
inline constexpr const char* kLogPrefix = "ferrowind/plugins/file_picker";

class FilePickerPlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*file_picker.FilePickerPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
};

// The filter of `kind` ("any", "audio", "image", "video", "media" or "custom", whose
// `extensions` it offers) for the single-file or, with `multiple`, the multiple-file dialog.
// Error: "unknown method".
internal::Expected<image_picker::DialogFilter> fileFilter(
    const std::string& kind, const std::vector<std::string>& extensions, bool multiple);

// The catch-all handler: `call` holds the whole MethodCall. Any thread. Arguments of the
// wrong shape throw plugins::BadArguments.
internal::Expected<plugin::ChannelValue> handleFilePicker(const plugin::ChannelValue& call);

}  // namespace ferrowind::file_picker
