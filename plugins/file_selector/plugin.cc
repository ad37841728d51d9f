/*
 * Answers each file-chooser call by trying the desktop portal first and zenity second. InitPlugin
 * keeps the messenger that InitPluginGLFW needs to register the channel, so it has to run first. A
 * request is read, its texts are checked, and choose then asks for the portal's version, which
 * decides between the portal and chooseWithZenity. The reply object is copied into the callbacks,
 * so whichever path ends the request can answer it after the handler has returned.
 */
#include "plugins/file_selector/plugin.h"

#include <gio/gio.h>

#include "internal/logline/log_line.h"
#include "internal/process/command.h"
#include "internal/process/dialog_children.h"
#include "internal/process/look_path.h"
#include "plugins/desktop_portal/portal_request.h"
#include "plugins/desktop_x11/glfw_native.h"
#include "plugins/file_selector/file_chooser_request.h"
#include "plugins/image_picker/file_linux.h"
#include "plugins/pigeon/pigeon_channel.h"

namespace ferrowind::file_selector {
namespace {

using plugin::ChannelList;
using plugin::ChannelValue;

// The custom types of the request: the action enum, a type group, the options.
constexpr pigeon::CustomTypes kTypes{.firstType = 129, .lastType = 131};

// Gives a list even when `paths` is empty, so a cancelled dialog is answered with [] and not with
// null.
ChannelValue pathList(const std::vector<std::string>& paths) {
  ChannelList list;
  for (const std::string& p : paths) list.emplace_back(p);
  return ChannelValue(std::move(list));
}

void chooseWithZenity(const ChooserRequest& request, unsigned long windowId,
                      const pigeon::PigeonReply& reply) {
  // Built before the hand-over, so the worker holds its own arguments and a copy of the reply, and
  // nothing refers to `request` once this function returns.
  auto args = zenityChooserArguments(request, windowId);
  // Zenity waits for the user: off the main thread.
  const bool started = pigeon::answerOffMainThread([args = std::move(args), reply] {
    auto path = internal::process::LookPath("zenity");
    if (!path) {
      reply.Error("Dialog Error", path.error().text());
      return;
    }
    auto exit = internal::process::Output(*path, args,
                                          &internal::process::DialogChildren::Instance());
    // Only a failure to start or wait for the command ends here; a zenity that ran and exited
    // unsuccessfully goes on to the reply below.
    if (!exit) {
      reply.Error("Dialog Error", exit.error().text());
      return;
    }
    // Cancelled, closed, or ended with the host: nothing chosen.
    reply.Success(pathList(exit->Success() ? image_picker::zenityPaths(exit->output)
                                           : std::vector<std::string>{}));
  });
  // On false the work has not run, so this is the one answer the request gets.
  if (!started) reply.Error("Dialog Error", "no thread could be started for the dialog");
}

// Main thread.
void choose(const ChooserRequest& request, unsigned long windowId, const pigeon::PigeonReply& reply) {
  desktop_portal::interfaceVersion(
      desktop_portal::kFileChooserInterface,
      [request, windowId, reply](std::optional<uint32_t> version) {
        // A portal before version 3 cannot choose a directory.
        if (!version || (request.action == ChooserAction::chooseDirectory && *version < 3)) {
          // Also taken when no version came back. With version 2, opening a file goes on to the
          // portal while choosing a directory ends here.
          chooseWithZenity(request, windowId, reply);
          return;
        }
        desktop_portal::request(
            desktop_portal::kFileChooserInterface, portalMethod(request.action),
            desktop_portal::x11ParentWindow(windowId), chooserTitle(request.action),
            portalOptions(request, *version),
            [request, windowId, reply](const desktop_portal::PortalAnswer& answer) {
              if (answer.error) {
                // The reply has not been used yet at this point, so zenity can still give the
                // request its one answer.
                chooseWithZenity(request, windowId, reply);
              } else if (answer.response != 0) {
                // Every non-zero response counts as nothing chosen, which is a success with an
                // empty list and not an error.
                reply.Success(pathList({}));
              } else {
                reply.Success(pathList(desktop_portal::chosenPaths(answer.results)));
              }
            });
      });
}

}  // namespace

internal::Expected<void> FileSelectorApiPlugin::InitPlugin(plugin::BinaryMessenger& m) {
  messenger = &m;
  return {};
}

internal::Expected<void> FileSelectorApiPlugin::InitPluginGLFW(GLFWwindow* window) {
  // Read once and captured by value, so each later dialog is attached to this window.
  const unsigned long windowId = glfwGetX11Window(window);
  pigeon::servePigeon(
      *messenger,
      pigeon::pigeonChannelName("file_selector_linux", "FileSelectorApi", "showFileChooser"),
      kTypes, [windowId](const ChannelList& arguments, pigeon::PigeonReply reply) {
        auto request = readChooserRequest(arguments);
        if (!request) {
          // The exact reason goes to the log only; the application gets the fixed text below.
          internal::logLine("ferrowind: file chooser request refused: " + request.error().text());
          reply.Error("Bad Arguments", "Unable to create dialog from arguments");
          return;
        }
        // GLib's text variants take UTF-8 only (anything else is a critical and a lost
        // request), so the texts are checked before anything is built from them.
        if (auto texts = checkChooserTexts(*request); !texts) {
          internal::logLine("ferrowind: file chooser request refused: " + texts.error().text());
          reply.Error("invalid-argument", texts.error().text());
          return;
        }
        choose(*request, windowId, reply);
      });
  return {};
}

}  // namespace ferrowind::file_selector
