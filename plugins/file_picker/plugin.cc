/*
 * Answers the file picker's method calls by opening a system dialog. handleFilePicker receives
 * each call, checks its arguments, has fileFilter turn the method name into a filter, and then
 * opens the single-file or the multiple-file dialog. Arguments are checked before the method name,
 * so a call with bad arguments fails on those even if its method is unknown. The dialog runs
 * inside the handler, which returns once the dialog has ended.
 */
#include "plugins/file_picker/plugin.h"

#include <array>

#include "plugin/method_channel.h"
#include "plugin/standard_method_codec.h"
#include "plugins/call_arguments.h"
#include "plugins/file_picker/file_multi.h"
#include "plugins/image_picker/file_darwin.h"

namespace ferrowind::file_picker {
namespace {

// One row per built-in kind. The type list goes into the single-file script unchanged, so its
// entries carry their own double quotes; the extensions are bare because chooseFilesScript quotes
// them itself.
struct kindFilter {
  const char* kind;
  const char* typeList;    // single file, macOS type identifiers
  const char* extensions;  // multiple files; also what zenity offers
  const char* label;       // zenity's name of the filter
};

// Extensions must be separated by exactly a comma and one blank, since splitList cuts there. The
// empty label of "any" never reaches zenity: "*" becomes an empty extension list, for which
// zenityArguments adds no filter.
constexpr std::array<kindFilter, 5> kKinds{{
    {"any", R"("public.item")", "*", ""},
    {"audio", R"("public.audio")", "mp3, wav, midi, ogg, aac", "Audio"},
    {"image", R"("public.image")", "jpg, jpeg, bmp, gif, png", "Images"},
    {"video", R"("public.movie")", "webm, mpeg, mkv, mp4, avi, mov, flv", "Videos"},
    {"media", R"("public.audiovisual-content")",
     "webm, mpeg, mkv, mp4, avi, mov, flv, jpg, jpeg, bmp, gif, png", "Media"},
}};

// With `quoted`, png and pdf become "png", "pdf" as two string literals; without it, the plain
// text png, pdf.
std::string join(const std::vector<std::string>& pieces, bool quoted) {
  std::string text;
  for (const std::string& piece : pieces) {
    if (!text.empty()) text += ", ";
    text += quoted ? image_picker::appleScriptString(piece) : piece;
  }
  return text;
}

// "a, b, c" as the list a, b, c; "*" (any file) as no extensions at all.
std::vector<std::string> splitList(std::string_view list) {
  std::vector<std::string> pieces;
  if (list == "*") return pieces;
  while (true) {
    size_t comma = list.find(", ");
    pieces.emplace_back(list.substr(0, comma));
    if (comma == std::string_view::npos) return pieces;
    // Skips the comma and the blank: in "mp3, wav" the comma is at 3, so 5 characters go and "wav"
    // remains.
    list.remove_prefix(comma + 2);
  }
}

}  // namespace

internal::Expected<image_picker::DialogFilter> fileFilter(
    const std::string& kind, const std::vector<std::string>& extensions, bool multiple) {
  if (kind == "custom") {
    // The application's own text: as string literals in the script, never as script.
    return image_picker::DialogFilter{join(extensions, !multiple), "Files", extensions};
  }
  for (const kindFilter& k : kKinds) {
    if (kind == k.kind) {
      // The text follows the macOS dialog's needs, type identifiers for one file and extensions
      // for several, while zenity gets the same extension list in both cases.
      return image_picker::DialogFilter{multiple ? k.extensions : k.typeList, k.label,
                                        splitList(k.extensions)};
    }
  }
  return internal::Fail("unknown method");
}

internal::Expected<plugin::ChannelValue> handleFilePicker(const plugin::ChannelValue& call) {
  const auto* ref = call.If<plugin::MethodCallRef>();
  if (ref == nullptr || !ref->call)
    throw plugins::BadArguments("the catch-all handler got no method call");
  const plugin::ChannelMap& args = plugins::ArgumentMap(ref->call->Arguments);

  std::vector<std::string> extensions;
  // An absent key and an explicit null mean the same: no extensions. Only the "custom" kind uses
  // the list, but its shape is checked for the other kinds too.
  if (const plugin::ChannelValue* allowed = plugins::Member(args, "allowedExtensions");
      allowed != nullptr && !allowed->IsNull()) {
    const auto* list = allowed->If<plugin::ChannelList>();
    if (list == nullptr) {
      throw plugins::BadArguments(std::string("argument \"allowedExtensions\" is ") +
                                  plugin::KindName(*allowed) + ", not list");
    }
    for (const plugin::ChannelValue& entry : *list) {
      const auto* text = entry.If<std::string>();
      if (text == nullptr) {
        throw plugins::BadArguments(std::string("an allowed extension is ") +
                                    plugin::KindName(entry) + ", not string");
      }
      extensions.push_back(*text);
    }
  }

  const plugin::ChannelValue* multipleValue = plugins::Member(args, "allowMultipleSelection");
  const bool* multiple = multipleValue != nullptr ? multipleValue->If<bool>() : nullptr;
  // A missing value and one that is not a bool both end here, as a returned failure rather than a
  // thrown BadArguments.
  if (multiple == nullptr) return internal::Fail("invalid format for argument, not a bool");

  auto filter = fileFilter(ref->call->Method, extensions, *multiple);
  if (!filter) return internal::Wrapped("failed to get filter", filter.error());

  if (*multiple) {
    auto paths = FileMulti("Select one or more files", *filter);
    if (!paths) return internal::Wrapped("failed to open dialog picker", paths.error());
    // When nothing was chosen this stays an empty list, whereas the single-file branch below then
    // returns an empty string.
    plugin::ChannelList list;
    for (std::string& p : *paths) list.emplace_back(std::move(p));
    return plugin::ChannelValue(std::move(list));
  }
  auto path = image_picker::fileDialog("Select a file", *filter, kLogPrefix);
  if (!path) return internal::Wrapped("failed to open dialog picker", path.error());
  return plugin::ChannelValue(std::move(*path));
}

internal::Expected<void> FilePickerPlugin::InitPlugin(plugin::BinaryMessenger& messenger) {
  plugin::MethodChannel channel(messenger, kChannelName,
                                plugin::StandardMethodCodec::GetInstance());
  channel.CatchAllHandleFunc(handleFilePicker);
  return {};
}

}  // namespace ferrowind::file_picker
