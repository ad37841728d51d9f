// The command that opens a URL in the system's default handler: `open` on macOS, `xdg-open`
// elsewhere. Both are described here on every system, so that both are tested everywhere;
// the build picks the default.
//
// The URL always travels as one argv entry. A URL that begins with "-" would read as an
// option: `open` is told where its options end with "--"; `xdg-open` has no "--" (it
// refuses it like any other unknown option) and itself refuses every argument that begins
// with "-" other than its three informational options, so nothing can be slipped into it as
// an option and it gets the URL alone.
//
// Thread safety: constants and pure functions.
#pragma once

#include <string>
#include <vector>

namespace ferrowind::url_launcher {

struct UrlCommand {
  const char* name;
  bool endOfOptions;  // the command takes "--" as the end of its options
};

inline constexpr UrlCommand kOpenCommand{"open", true};
inline constexpr UrlCommand kXdgOpenCommand{"xdg-open", false};

// The command of the system the host was built for.
inline constexpr UrlCommand defaultUrlCommand() {
#ifdef __APPLE__
  return kOpenCommand;
#else
  return kXdgOpenCommand;
#endif
}

// The arguments that open `url` with `command`: the URL alone, after "--" when it begins
// with "-" and the command understands "--".
std::vector<std::string> urlArguments(const UrlCommand& command, const std::string& url);

}  // namespace ferrowind::url_launcher
