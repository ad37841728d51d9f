// portalSettings: the desktop's appearance settings, read from the XDG desktop portal on the
// session bus and followed while the application runs: the colour scheme
// (org.freedesktop.appearance color-scheme), and where the desktop offers them the text size
// (org.gnome.desktop.interface text-scaling-factor) and the clock
// (org.gnome.desktop.interface clock-format). Each time they change the settings the
// application lays out with change, and `onChange` gets the whole new set.
//
// The portal is asked without blocking start-up (its activation can take long on a
// misconfigured desktop): the first settings message goes out with what the environment
// says, and a second follows once the portal has answered, if it says otherwise. Without a
// session bus or a portal nothing more is ever sent.
//
// Everything runs on GLib's default main context, which the main loop iterates on the main
// thread; the callbacks therefore run there too.
//
// Thread safety: create, use and destroy on the main thread only. No field needs a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "src/services/settings.h"

typedef struct _GVariant GVariant;

namespace ferrowind {

// What the portal has said so far; unset members fall back to the locale and environment.
struct portalAppearance {
  std::optional<uint32_t> colorScheme;     // 0 no preference, 1 prefers dark, 2 prefers light
  std::optional<double> textScalingFactor; // finite and above 0
  std::optional<std::string> clockFormat;  // "12h" or "24h"
  std::optional<uint32_t> contrast;        // 0 normal, 1 high
  std::optional<uint32_t> reducedMotion;   // 0 no preference, 1 reduced
};

// Takes one portal setting into `appearance`; true when it is one of those read here
// and its value has a usable type (a variant wrapped in further variants, as the portal's
// Read gives it, is unwrapped first). Values of another type leave the member as it was.
bool readPortalSetting(portalAppearance& appearance, std::string_view nameSpace,
                       std::string_view key, GVariant* value);

// `base` (locale and environment) overridden by what the portal has said: a colour scheme
// of 1 or 2 sets the brightness, 0 keeps the environment's; a clock format other than "12h"
// and "24h" keeps the locale's.
userSettings mergeSettings(const userSettings& base, const portalAppearance& appearance);

class portalSettings {
 public:
  // Starts connecting to the session bus on GLib's default main context. `base` is what has
  // already been sent; `onChange` is called with each different set afterwards, and
  // `onAppearance` (when given) with everything the portal has said, each time it says more.
  static std::unique_ptr<portalSettings> Start(
      userSettings base, std::function<void(const userSettings&)> onChange,
      std::function<void(const portalAppearance&)> onAppearance = {});
  // Stops following: pending calls are cancelled and the signal subscription is dropped.
  ~portalSettings();
  portalSettings(const portalSettings&) = delete;
  portalSettings& operator=(const portalSettings&) = delete;

  struct state;  // GLib objects and the callbacks' view of this record

 private:
  explicit portalSettings(std::shared_ptr<state> s);
  // Shared only with the GLib callbacks, which hold it weakly: once this record is gone a
  // late callback finds nothing and returns.
  std::shared_ptr<state> s;
};

}  // namespace ferrowind
