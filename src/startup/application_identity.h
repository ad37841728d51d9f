// The application's identity on the desktop. Its id (by default the form the Flutter tool
// gives new applications, "com.example." and the executable's name) names the main
// window's X class and a GLib application that is made the process's default one, so that
// code asking GLib for the default application's id (the pure-Dart path and preference
// plugins do) finds it and keeps its files where a GTK build of the same application does.
//
// The GLib application is never registered: registering would connect to the session bus,
// which the host avoids when it has nothing to say there.
//
// Thread safety: main thread, during the run.
#pragma once

#include <string>
#include <string_view>

typedef struct _GApplication GApplication;

namespace ferrowind {

// "com.example." + `executableName`, with every character GLib does not allow in an id
// element turned into "_" (and "_" in front of a leading digit).
std::string defaultApplicationID(std::string_view executableName);

// Makes the GLib application of `id` the default one for its lifetime.
class applicationIdentity {
 public:
  explicit applicationIdentity(const std::string& id);
  ~applicationIdentity();
  applicationIdentity(const applicationIdentity&) = delete;
  applicationIdentity& operator=(const applicationIdentity&) = delete;

 private:
  GApplication* application = nullptr;  // owned; null when the id is not valid
};

}  // namespace ferrowind
