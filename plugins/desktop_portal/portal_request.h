// The desktop portal (org.freedesktop.portal.Desktop on the session bus) as the plugins ask
// it: whether an interface of it runs (the name has an owner, and the interface answers its
// "version" property; the portal is never started for the asking), and a request, the
// portal's pattern for calls that wait for the user: the call returns a request object at
// once, and the answer comes later as that object's "Response" signal. The signal is
// subscribed to before the call, on the object path the portal will use (built from our
// unique name and the call's handle_token), so that no answer can slip past.
//
// Everything runs asynchronously on GLib's default main context, which the main loop
// iterates on the main thread: no call here blocks, and every callback runs on the main
// thread. Without a session bus nothing is asked (asking GIO would start a bus of its own)
// and the portal counts as not running.
//
// Thread safety: main thread only. `onMainContext` may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GVariant GVariant;
typedef struct _GVariantBuilder GVariantBuilder;

namespace ferrowind::desktop_portal {

inline constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kFileChooserInterface = "org.freedesktop.portal.FileChooser";
inline constexpr const char* kOpenUriInterface = "org.freedesktop.portal.OpenURI";

// The path of the request object for `token` asked by the connection `uniqueName` (":1.42"
// gives "1_42").
std::string requestPath(std::string_view uniqueName, std::string_view token);

// The portal's parent-window form of an X window: "x11:" and the id in hexadecimal; empty
// for no window.
std::string x11ParentWindow(unsigned long windowId);

// Calls `answer` with the interface's version, or none when no portal runs or the
// interface is not offered.
void interfaceVersion(const char* interfaceName, std::function<void(std::optional<uint32_t>)> answer);

// What came back from a request: the portal's response (0 success, 1 cancelled, 2 ended
// otherwise) and its results (a{sv}, borrowed for the callback's length), or the text of the
// error that kept the request from being made.
struct PortalAnswer {
  uint32_t response = 2;
  GVariant* results = nullptr;
  std::optional<std::string> error;
};

// Makes the request INTERFACE.METHOD(s first, s second, a{sv} options) and calls `answered`
// once with its answer. `options` (an a{sv} builder, taken) gets the handle_token added.
void request(const char* interfaceName, const char* method, const std::string& first,
             const std::string& second, GVariantBuilder* options,
             std::function<void(const PortalAnswer&)> answered);

// The local paths of a FileChooser answer's "uris" (file URIs; others are left out).
std::vector<std::string> chosenPaths(GVariant* results);

// Runs `job` on the main thread, inside the main loop's GLib turn.
void onMainContext(std::function<void()> job);

}  // namespace ferrowind::desktop_portal
