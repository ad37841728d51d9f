// A host with one extra plugin that uses the texture registry from a handler thread: each
// call of "register" on the standard-codec channel "e2e/texture" registers an external
// texture whose frames are 2 x 2 opaque red pixels, marks a frame available and replies
// with the texture's id; "unregister" with an id lets that texture go. Both registry calls hand their engine call to the main thread and
// wait for it, so the reply comes only once the main loop has run those jobs.
#include <memory>
#include <string>

#include "internal/logline/log_line.h"
#include "plugin/method_channel.h"
#include "plugin/standard_method_codec.h"
#include "src/startup/application.h"
#include "src/startup/plugin_interfaces.h"
#include "src/services/texture_registry.h"

namespace {

using ferrowind::plugin::ChannelValue;
using ferrowind::internal::Expected;

class texturePlugin : public ferrowind::Plugin, public ferrowind::PluginTexture {
 public:
  std::string TypeName() const override { return "*e2e.texturePlugin"; }

  Expected<void> InitPlugin(ferrowind::plugin::BinaryMessenger& messenger) override {
    channel = std::make_unique<ferrowind::plugin::MethodChannel>(
        ferrowind::plugin::NewMethodChannel(messenger, "e2e/texture",
                                             ferrowind::plugin::StandardMethodCodec::GetInstance()));
    // An asynchronous handler: it runs on a thread of its own, never the main thread.
    channel->HandleFunc("register", [this](const ChannelValue&) -> Expected<ChannelValue> {
      auto frame = std::make_shared<ferrowind::PixelBuffer>();
      frame->Width = frame->Height = 2;
      for (int i = 0; i < 4; ++i) frame->Pix.insert(frame->Pix.end(), {0xff, 0, 0, 0xff});
      auto id = registry->NewTexture([frame](size_t, size_t) {
        return std::pair<bool, std::shared_ptr<const ferrowind::PixelBuffer>>{true, frame};
      });
      if (!id) return std::unexpected(id.error());
      if (auto marked = registry->MarkTextureFrameAvailable(*id); !marked) {
        return std::unexpected(marked.error());
      }
      return ChannelValue(*id);
    });
    // "unregister" with a texture id: lets the texture go, from a handler thread too.
    channel->HandleFunc("unregister", [this](const ChannelValue& id) -> Expected<ChannelValue> {
      const int64_t* texture = std::get_if<int64_t>(&id);
      const int32_t* small = std::get_if<int32_t>(&id);
      if (texture == nullptr && small == nullptr) {
        return ferrowind::internal::Fail("unregister needs a texture id");
      }
      if (auto gone = registry->UnregisterTexture(texture != nullptr ? *texture : *small); !gone) {
        return std::unexpected(gone.error());
      }
      return ChannelValue(true);
    });
    return {};
  }

  Expected<void> InitPluginTexture(ferrowind::TextureRegistry* r) override {
    registry = r;
    return {};
  }

 private:
  std::unique_ptr<ferrowind::plugin::MethodChannel> channel;
  ferrowind::TextureRegistry* registry = nullptr;
};

}  // namespace

int main() {
  // Never destroyed: a handler may still be returning when the process exits.
  auto* plugin = new texturePlugin;
  auto result = ferrowind::Run({ferrowind::AddPlugin(plugin)});
  if (!result) {
    ferrowind::internal::logLine(result.error().text());
    return 1;
  }
  return 0;
}
