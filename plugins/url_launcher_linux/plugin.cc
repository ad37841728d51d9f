/*
 * Answers the URL launcher's two calls, one asking whether a URL could be opened and one opening
 * it. InitPlugin must run first: it keeps the messenger through which InitPluginGLFW registers
 * launchUrl, once there is a window to name as the portal dialog's parent. A launch goes to the
 * desktop portal when that reports a version, otherwise to the system's URL command. A failure to
 * open travels as text inside a successful reply; only malformed launch arguments produce an error
 * reply.
 */
#include "plugins/url_launcher_linux/plugin.h"

#include <gio/gio.h>

#include "internal/process/command.h"
#include "plugins/desktop_portal/portal_request.h"
#include "plugins/desktop_x11/glfw_native.h"
#include "plugins/pigeon/pigeon_channel.h"
#include "plugins/url_launcher/url_command.h"

namespace ferrowind::url_launcher_linux {
namespace {

using plugin::ChannelValue;

const std::string kPackage = "url_launcher_linux";
const std::string kApi = "UrlLauncherApi";

// The request's one text argument, or none.
const std::string* urlArgument(const plugin::ChannelList& arguments) {
  return arguments.empty() ? nullptr : arguments[0].If<std::string>();
}

void launchWithCommand(const std::string& url, const pigeon::PigeonReply& reply) {
  const auto command = url_launcher::defaultUrlCommand();
  auto started = internal::process::Start(command.name, url_launcher::urlArguments(command, url));
  // A null value means the command started. The reason for a failed start is sent as a value too,
  // in the form the portal path uses for its failures.
  reply.Success(started ? ChannelValue() : ChannelValue(started.error().text()));
}

// Main thread.
void launch(const std::string& url, const std::string& parent, const pigeon::PigeonReply& reply) {
  if (url.starts_with("file:")) {
    launchWithCommand(url, reply);
    return;
  }
  // The callbacks hold copies of url, parent and reply, because the references passed to launch
  // may be gone by the time the portal answers.
  desktop_portal::interfaceVersion(
      desktop_portal::kOpenUriInterface, [url, parent, reply](std::optional<uint32_t> version) {
        if (!version) {
          launchWithCommand(url, reply);
          return;
        }
        desktop_portal::request(
            desktop_portal::kOpenUriInterface, "OpenURI", parent, url,
            g_variant_builder_new(G_VARIANT_TYPE_VARDICT),
            [reply](const desktop_portal::PortalAnswer& answer) {
              // The error is tested first, since the response code only counts when the request
              // itself went through: 0 is success, 1 a cancelled dialog, anything else a failure.
              if (answer.error) {
                reply.Success(ChannelValue(*answer.error));
              } else if (answer.response != 0) {
                reply.Success(ChannelValue(answer.response == 1
                                               ? "the desktop portal's URI dialog was cancelled"
                                               : "the desktop portal could not open the URI"));
              } else {
                reply.Success(ChannelValue());
              }
            });
      });
}

}  // namespace

bool hasDefaultHandler(const std::string& url) {
  g_autofree gchar* scheme = g_uri_parse_scheme(url.c_str());
  // A text such as "readme.txt" has no scheme and ends here; "https:" and the like go on to the
  // lookup by scheme.
  if (scheme == nullptr) return false;
  if (g_autoptr(GAppInfo) app = g_app_info_get_default_for_uri_scheme(scheme)) return true;
  g_autoptr(GFile) file = g_file_new_for_uri(url.c_str());
  g_autoptr(GAppInfo) handler = g_file_query_default_handler(file, nullptr, nullptr);
  return handler != nullptr;
}

internal::Expected<void> UrlLauncherApiPlugin::InitPlugin(plugin::BinaryMessenger& m) {
  messenger = &m;
  pigeon::servePigeon(m, pigeon::pigeonChannelName(kPackage, kApi, "canLaunchUrl"), {},
                      [](const plugin::ChannelList& arguments, pigeon::PigeonReply reply) {
                        const std::string* url = urlArgument(arguments);
                        if (url == nullptr) {
                          reply.Success(ChannelValue(false));
                          return;
                        }
                        // GIO reads the desktop's application files (all of them, the first
                        // time) and, for a file, the file itself: off the main thread.
                        if (!pigeon::answerOffMainThread([url = *url, reply] {
                              reply.Success(ChannelValue(hasDefaultHandler(url)));
                            })) {
                          // Reached when the worker could not take the lookup: its lambda will not
                          // reply then, so the call is answered here.
                          reply.Success(ChannelValue(false));
                        }
                      });
  return {};
}

internal::Expected<void> UrlLauncherApiPlugin::InitPluginGLFW(GLFWwindow* window) {
  const std::string parent = desktop_portal::x11ParentWindow(glfwGetX11Window(window));
  pigeon::servePigeon(*messenger, pigeon::pigeonChannelName(kPackage, kApi, "launchUrl"), {},
                      [parent](const plugin::ChannelList& arguments, pigeon::PigeonReply reply) {
                        const std::string* url = urlArgument(arguments);
                        if (url == nullptr) {
                          reply.Error("bad-request", "launchUrl takes [url]");
                          return;
                        }
                        launch(*url, parent, reply);
                      });
  return {};
}

}  // namespace ferrowind::url_launcher_linux
