// ImagePickerPlugin: lets the user pick an image or a video from the disk through the
// system's file dialog (file_dialog.h), for the application's image picker package on the
// channel "plugins.flutter.io/image_picker" (standard method codec). There is no camera and
// no resizing; a cancelled dialog answers null.
//
// Thread safety: InitPlugin runs once on the main thread during start-up; the record has no
// state. Each call runs on a thread of its own and blocks it while its dialog is open, so
// several dialogs may be open at once.
#pragma once

#include <string>

#include "plugin/channel_value.h"
#include "plugins/image_picker/file_dialog.h"
#include "src/startup/plugin_interfaces.h"

namespace ferrowind::image_picker {

inline constexpr const char* kChannelName = "plugins.flutter.io/image_picker";
inline constexpr const char* kLogPrefix = "ferrowind/plugins/image_picker";

class ImagePickerPlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*image_picker.ImagePickerPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
};

enum class MediaKind { image, video };

// The dialog filter of a kind: the macOS type lists and the extensions behind them.
DialogFilter mediaFilter(MediaKind kind);

// The handlers, any thread. Arguments of the wrong shape throw plugins::BadArguments.
internal::Expected<plugin::ChannelValue> handlePickImage(const plugin::ChannelValue& arguments);
internal::Expected<plugin::ChannelValue> handlePickVideo(const plugin::ChannelValue& arguments);
internal::Expected<plugin::ChannelValue> handleRetrieve(const plugin::ChannelValue& arguments);

}  // namespace ferrowind::image_picker
