/*
 * Turns a positional channel message into a typed chooser request, and that request into either
 * portal options or zenity arguments. Reading checks the shape and kind of the fields and stops at
 * the first error. Checking the texts for UTF-8 and NUL is a separate step that belongs between
 * reading and building, since GLib's string variants take only UTF-8 and end at a NUL. Both
 * outputs ask for several files only when not saving, and use the suggested name only when saving.
 */
#include "plugins/file_selector/file_chooser_request.h"

#include <gio/gio.h>

#include "internal/utf8/utf8.h"
#include "plugins/image_picker/file_linux.h"

namespace ferrowind::file_selector {
namespace {

using plugin::ChannelList;
using plugin::ChannelValue;

// The result has two layers: the outer one carries the error, the inner optional is empty for a
// field sent as null, which is valid. Callers must test the outer one before they read the inner.
internal::Expected<std::optional<std::string>> optionalText(const ChannelValue& v,
                                                            const std::string& what) {
  if (v.IsNull()) return std::nullopt;
  if (const auto* s = v.If<std::string>()) return *s;
  return internal::Fail(what + " is " + plugin::KindName(v) + ", not string");
}

internal::Expected<std::optional<bool>> optionalBool(const ChannelValue& v, const std::string& what) {
  if (v.IsNull()) return std::nullopt;
  if (const auto* b = v.If<bool>()) return *b;
  return internal::Fail(what + " is " + plugin::KindName(v) + ", not bool");
}

// Null is not accepted here, unlike in the optional readers: a missing list is an error, an empty
// one is not.
internal::Expected<std::vector<std::string>> texts(const ChannelValue& v, const std::string& what) {
  const auto* list = v.If<ChannelList>();
  if (list == nullptr) return internal::Fail(what + " is " + plugin::KindName(v) + ", not list");
  std::vector<std::string> out;
  for (const ChannelValue& item : *list) {
    const auto* s = item.If<std::string>();
    if (s == nullptr) return internal::Fail(what + " holds " + plugin::KindName(item));
    out.push_back(*s);
  }
  return out;
}

internal::Expected<TypeGroup> readGroup(const ChannelValue& v) {
  const auto* fields = v.If<ChannelList>();
  // The size is tested first because the fields are then taken by index.
  if (fields == nullptr || fields->size() != 3) {
    return internal::Fail("a type group is not a list of 3");
  }
  TypeGroup group;
  auto label = optionalText((*fields)[0], "a type group's label");
  if (!label) return std::unexpected(label.error());
  // A null label becomes an empty one, so later code need not tell them apart.
  group.label = label->value_or("");
  auto extensions = texts((*fields)[1], "a type group's extensions");
  if (!extensions) return std::unexpected(extensions.error());
  auto mimeTypes = texts((*fields)[2], "a type group's MIME types");
  if (!mimeTypes) return std::unexpected(mimeTypes.error());
  group.extensions = std::move(*extensions);
  group.mimeTypes = std::move(*mimeTypes);
  return group;
}

// A filter (sa(us)): 0 = glob pattern, 1 = MIME type.
GVariant* portalFilter(const TypeGroup& group) {
  GVariantBuilder patterns;
  // The builder lives on the stack, and g_variant_new below consumes its contents, so it needs no
  // clearing. Label "Images" with "*.png" and "image/png" gives ('Images', [(0, '*.png'), (1,
  // 'image/png')]).
  g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
  for (const std::string& p : group.extensions) g_variant_builder_add(&patterns, "(us)", 0u, p.c_str());
  for (const std::string& m : group.mimeTypes) g_variant_builder_add(&patterns, "(us)", 1u, m.c_str());
  // The variant returned is floating: the container it is added to takes it over, so each use
  // needs a new one.
  return g_variant_new("(sa(us))", group.label.c_str(), &patterns);
}

// The bytes of a path with a final 0, as the portal takes a folder.
GVariant* pathBytes(const std::string& path) {
  // A byte string is used because a path need not be UTF-8, while a string variant must be.
  return g_variant_new_bytestring(path.c_str());
}

}  // namespace

internal::Expected<ChooserRequest> readChooserRequest(const ChannelList& arguments) {
  if (arguments.size() != 2) return internal::Fail("showFileChooser takes [type, options]");
  ChooserRequest request;
  auto type = arguments[0].AsInteger();
  // The range is checked before the cast, which would otherwise make an action that no case
  // handles.
  if (!type || *type < 0 || *type > 2) {
    return internal::Fail("the chooser type is not 0, 1 or 2");
  }
  request.action = static_cast<ChooserAction>(*type);
  const auto* options = arguments[1].If<ChannelList>();
  if (options == nullptr || options->size() != 6) {
    return internal::Fail("the chooser options are not a list of 6");
  }
  const ChannelList& o = *options;
  // A null field leaves the groups empty, the same as an empty list.
  if (!o[0].IsNull()) {
    const auto* groups = o[0].If<ChannelList>();
    if (groups == nullptr) return internal::Fail("options field 0 is not a list");
    for (const ChannelValue& g : *groups) {
      auto group = readGroup(g);
      if (!group) return std::unexpected(group.error());
      request.groups.push_back(std::move(*group));
    }
  }
  auto folder = optionalText(o[1], "options field 1");
  if (!folder) return std::unexpected(folder.error());
  auto name = optionalText(o[2], "options field 2");
  if (!name) return std::unexpected(name.error());
  auto label = optionalText(o[3], "options field 3");
  if (!label) return std::unexpected(label.error());
  auto multiple = optionalBool(o[4], "options field 4");
  if (!multiple) return std::unexpected(multiple.error());
  auto create = optionalBool(o[5], "options field 5");
  if (!create) return std::unexpected(create.error());
  request.currentFolderPath = *folder;
  request.currentName = *name;
  request.acceptButtonLabel = *label;
  request.selectMultiple = *multiple;
  request.createFolders = *create;
  return request;
}

internal::Expected<void> checkChooserTexts(const ChooserRequest& request) {
  // A NUL would cut the text short where it becomes a C string (a command argument, a
  // variant): the dialog would get another name or folder than the one asked for.
  auto noNul = [](const std::string& text, const std::string& field) -> internal::Expected<void> {
    if (text.find('\0') == std::string::npos) return {};
    return internal::Fail(field + " holds a NUL character");
  };
  auto check = [&](const std::string& text, const std::string& field) -> internal::Expected<void> {
    // A NUL is valid UTF-8, so this test alone would let it pass; noNul must follow.
    if (!internal::IsValidUtf8(text)) return internal::Fail(field + " is not UTF-8");
    return noNul(text, field);
  };
  for (size_t g = 0; g < request.groups.size(); ++g) {
    const TypeGroup& group = request.groups[g];
    // Groups and items are counted from 0, so a bad first pattern in the second group reads
    // "options field 0 (type group 1)'s extension 0 is not UTF-8".
    const std::string name = "options field 0 (type group " + std::to_string(g) + ")";
    if (auto ok = check(group.label, name + "'s label"); !ok) return ok;
    for (size_t i = 0; i < group.extensions.size(); ++i) {
      if (auto ok = check(group.extensions[i], name + "'s extension " + std::to_string(i)); !ok) {
        return ok;
      }
    }
    for (size_t i = 0; i < group.mimeTypes.size(); ++i) {
      if (auto ok = check(group.mimeTypes[i], name + "'s MIME type " + std::to_string(i)); !ok) {
        return ok;
      }
    }
  }
  if (request.currentFolderPath) {
    if (auto ok = noNul(*request.currentFolderPath, "options field 1 (the current folder)"); !ok) {
      return ok;
    }
  }
  if (request.currentName) {
    if (auto ok = check(*request.currentName, "options field 2 (the current name)"); !ok) return ok;
  }
  if (request.acceptButtonLabel) {
    if (auto ok = check(*request.acceptButtonLabel, "options field 3 (the accept label)"); !ok) {
      return ok;
    }
  }
  return {};
}

std::string chooserTitle(ChooserAction action) {
  switch (action) {
    case ChooserAction::chooseDirectory:
      return "Choose Directory";
    case ChooserAction::save:
      return "Save File";
    case ChooserAction::open:
      break;
  }
  return "Open File";
}

std::string defaultAcceptLabel(ChooserAction action) {
  return action == ChooserAction::save ? "_Save" : "_Open";
}

// Opening files and choosing a directory share OpenFile; the `directory` option is what tells them
// apart.
const char* portalMethod(ChooserAction action) {
  return action == ChooserAction::save ? "SaveFile" : "OpenFile";
}

GVariantBuilder* portalOptions(const ChooserRequest& request, uint32_t version) {
  GVariantBuilder* options = g_variant_builder_new(G_VARIANT_TYPE_VARDICT);
  // An absent label gets the default; an empty one that was sent is kept.
  const std::string accept = request.acceptButtonLabel.value_or(defaultAcceptLabel(request.action));
  g_variant_builder_add(options, "{sv}", "accept_label", g_variant_new_string(accept.c_str()));
  g_variant_builder_add(options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  // The test is for presence, not for true: a false that was sent is passed on as false, and an
  // absent field leaves the option out.
  if (request.selectMultiple && request.action != ChooserAction::save) {
    g_variant_builder_add(options, "{sv}", "multiple", g_variant_new_boolean(*request.selectMultiple));
  }
  if (request.action == ChooserAction::chooseDirectory && version >= 3) {
    g_variant_builder_add(options, "{sv}", "directory", g_variant_new_boolean(TRUE));
  }
  if (!request.groups.empty()) {
    GVariantBuilder filters;
    g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
    for (const TypeGroup& group : request.groups) g_variant_builder_add_value(&filters, portalFilter(group));
    g_variant_builder_add(options, "{sv}", "filters", g_variant_builder_end(&filters));
    // The first group is the one in force, as a chooser of the toolkit has it.
    g_variant_builder_add(options, "{sv}", "current_filter", portalFilter(request.groups.front()));
  }
  if (request.currentName && request.action == ChooserAction::save) {
    g_variant_builder_add(options, "{sv}", "current_name",
                          g_variant_new_string(request.currentName->c_str()));
  }
  if (request.currentFolderPath) {
    g_variant_builder_add(options, "{sv}", "current_folder", pathBytes(*request.currentFolderPath));
  }
  return options;
}

std::vector<std::string> zenityChooserArguments(const ChooserRequest& request,
                                                unsigned long windowId) {
  std::vector<std::string> args{"--file-selection", "--title=" + chooserTitle(request.action)};
  // zenity gets the window id in decimal, unlike the portal's hexadecimal form.
  if (windowId != 0) args.push_back("--attach=" + std::to_string(windowId));
  if (request.action == ChooserAction::chooseDirectory) args.push_back("--directory");
  if (request.action == ChooserAction::save) args.push_back("--save");
  // Null and false come to the same here, as the flag is either given or not.
  if (request.selectMultiple.value_or(false) && request.action != ChooserAction::save) {
    args.push_back("--multiple");
    // Several paths come back as one text joined by this separator, so the code that reads the
    // output must split at the same constant.
    args.push_back("--separator=" + std::string(image_picker::kZenitySeparator));
  }
  if (request.currentFolderPath || request.currentName) {
    std::string start;
    if (request.currentFolderPath) {
      start = *request.currentFolderPath;
      // The final slash marks a folder to start in and lets the name be appended: "/home/u" and
      // "a.txt" give "/home/u/a.txt" when saving and "/home/u/" otherwise.
      if (!start.ends_with('/')) start += '/';
    }
    if (request.action == ChooserAction::save && request.currentName) start += *request.currentName;
    args.push_back("--filename=" + start);
  }
  for (const TypeGroup& group : request.groups) {
    std::string label = group.label;
    for (char& c : label) {
      if (c == '|') c = ' ';  // zenity splits the filter at it
    }
    std::string filter = "--file-filter=" + label + " |";
    bool any = false;
    for (const std::string& pattern : group.extensions) {
      if (pattern.empty() || pattern.find_first_of(" |") != std::string::npos) continue;
      filter += ' ' + pattern;
      any = true;
    }
    // A group left without patterns, such as one with MIME types alone, adds no filter. Label
    // "A|B" with "*.png" and "*.x y" gives "--file-filter=A B | *.png".
    if (any) args.push_back(std::move(filter));
  }
  return args;
}

}  // namespace ferrowind::file_selector
