/*
 * Turns a pick request from the application into one file dialog and its answer into the reply.
 * InitPlugin registers free functions, so nothing refers back to the record afterwards. Both pick
 * handlers unpack the argument map and meet in pick, which refuses what it can't do before a
 * dialog opens and takes its filter from mediaFilter.
 */
#include "plugins/image_picker/plugin.h"

#include "plugin/method_channel.h"
#include "plugin/standard_method_codec.h"
#include "plugins/call_arguments.h"

namespace ferrowind::image_picker {
namespace {

constexpr int32_t kSourceCamera = 0;
constexpr int32_t kSourceGallery = 1;

// The shared steps of both pick methods.
internal::Expected<plugin::ChannelValue> pick(const plugin::ChannelMap& args, MediaKind kind) {
  const int32_t source = plugins::Required<int32_t>(args, "source", "int32");
  if (source == kSourceCamera) {
    return internal::Fail("source camera is not yet supported by image_picker desktop plugin");
  }
  // Any other number, 2 for instance, answers null without a dialog, the same reply as a cancelled
  // one.
  if (source != kSourceGallery) return plugin::ChannelValue();
  const bool image = kind == MediaKind::image;
  if (image) {
    // A limit sent as null counts as absent, so only a real value is refused. Videos skip the
    // check.
    for (const char* key : {"maxWidth", "maxHeight"}) {
      const plugin::ChannelValue* limit = plugins::Member(args, key);
      if (limit != nullptr && !limit->IsNull()) {
        return internal::Fail(
            "maxWidth and maxHeight are not yet supported by image_picker desktop plugin");
      }
    }
  }
  auto path =
      fileDialog(image ? "Select an image" : "Select a video", mediaFilter(kind), kLogPrefix);
  if (!path)
    return internal::Wrapped(image ? "failed to pick an image" : "failed to pick a video",
                             path.error());
  // An empty path is a dialog closed without a choice, not an error; errors have already returned
  // above.
  if (path->empty()) return plugin::ChannelValue();
  return plugin::ChannelValue(std::move(*path));
}

}  // namespace

// The same formats appear twice, as one quoted list and as bare extensions, so a new format must
// be added to both.
DialogFilter mediaFilter(MediaKind kind) {
  if (kind == MediaKind::image) {
    return {
        R"("PNG", "public.png", "JPEG", "jpg", "public.jpeg")", "Images", {"png", "jpg", "jpeg"}};
  }
  return {
      R"("MOV","mov","MP4","mp4","AVI","avi","MKV","mkv")", "Videos", {"mov", "mp4", "avi", "mkv"}};
}

internal::Expected<plugin::ChannelValue> handlePickImage(const plugin::ChannelValue& arguments) {
  return pick(plugins::ArgumentMap(arguments), MediaKind::image);
}

internal::Expected<plugin::ChannelValue> handlePickVideo(const plugin::ChannelValue& arguments) {
  return pick(plugins::ArgumentMap(arguments), MediaKind::video);
}

internal::Expected<plugin::ChannelValue> handleRetrieve(const plugin::ChannelValue&) {
  return internal::Fail("retrieve is not supported by desktop image_picker plugin");
}

internal::Expected<void> ImagePickerPlugin::InitPlugin(plugin::BinaryMessenger& messenger) {
  plugin::MethodChannel channel(messenger, kChannelName,
                                plugin::StandardMethodCodec::GetInstance());
  channel.HandleFunc("pickImage", handlePickImage);
  channel.HandleFunc("pickVideo", handlePickVideo);
  channel.HandleFunc("retrieve", handleRetrieve);
  return {};
}

}  // namespace ferrowind::image_picker
