// What the file_selector package asks its Linux chooser for ("showFileChooser"), read from
// its generated message, and how each way of showing a chooser states it: the desktop
// portal's FileChooser options and the zenity command line.
//
// The request is [type, options]: type an enum (0 open, 1 chooseDirectory, 2 save), options
// a list of six nullable fields: allowedFileTypes (groups of label, glob patterns and MIME
// types), currentFolderPath, currentName, acceptButtonLabel, selectMultiple, createFolders.
//
// Thread safety: pure functions of their arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/errors/failure.h"
#include "plugin/channel_value.h"

typedef struct _GVariantBuilder GVariantBuilder;

namespace ferrowind::file_selector {

enum class ChooserAction : int64_t { open = 0, chooseDirectory = 1, save = 2 };

struct TypeGroup {
  std::string label;
  std::vector<std::string> extensions;  // glob patterns, "*.png" (the Dart side makes them)
  std::vector<std::string> mimeTypes;
};

struct ChooserRequest {
  ChooserAction action = ChooserAction::open;
  std::vector<TypeGroup> groups;
  std::optional<std::string> currentFolderPath;
  std::optional<std::string> currentName;
  std::optional<std::string> acceptButtonLabel;
  std::optional<bool> selectMultiple;
  std::optional<bool> createFolders;
};

// Errors name the field that has the wrong kind ("options field 2 is int32, not string").
internal::Expected<ChooserRequest> readChooserRequest(const plugin::ChannelList& arguments);

// The texts the dialogs take as UTF-8 (labels, patterns, MIME types, the name) are UTF-8;
// the folder is a path, any bytes; none holds a NUL. Errors name the field: "options field 3
// (the accept label) is not UTF-8", "options field 1 (the current folder) holds a NUL
// character".
internal::Expected<void> checkChooserTexts(const ChooserRequest& request);

// The chooser's title and default accept label ("Open File" / "_Open", "Choose Directory" /
// "_Open", "Save File" / "_Save").
std::string chooserTitle(ChooserAction action);
std::string defaultAcceptLabel(ChooserAction action);

// The FileChooser method ("OpenFile" or "SaveFile") and its a{sv} options (a new builder the
// caller owns) for the portal of interface version `version` (`directory` needs 3).
const char* portalMethod(ChooserAction action);
GVariantBuilder* portalOptions(const ChooserRequest& request, uint32_t version);

// zenity's arguments, the dialog attached to the X window `windowId` (none when 0). Patterns
// that zenity would read as more than one pattern (a blank, "|") are left out; MIME types
// cannot be given to zenity.
std::vector<std::string> zenityChooserArguments(const ChooserRequest& request,
                                                unsigned long windowId);

}  // namespace ferrowind::file_selector
